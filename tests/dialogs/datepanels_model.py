# Instants for the date panels' tests in the zone of TZ, as python's zoneinfo
# sees them: stored instants (milliseconds since 1970, UTC) and what a typed
# date must store. Prints one JSON object.
import json
import os
from datetime import datetime, timezone
from zoneinfo import ZoneInfo

zone = ZoneInfo(os.environ.get("TZ", "UTC"))


def ms(*parts, micro=0):
    return round(datetime(*parts, microsecond=micro, tzinfo=zone).timestamp() * 1000)


def utc(*parts):
    return round(datetime(*parts, tzinfo=timezone.utc).timestamp() * 1000)


print(json.dumps({
    # Untouched: milliseconds and seconds, local midnight, the hours of both
    # daylight-saving changes, before 1800 and after 9999, 29 February in
    # years the picker clamps to one without it.
    "untouched": [ms(2021, 6, 15, 8, 30, 45, micro=123000), ms(2024, 6, 15), ms(2024, 3, 10, 3, 15, 7),
                  ms(2024, 11, 3, 1, 30, 59), utc(1779, 7, 4, 12, 0, 0), 300000000000000,
                  utc(1796, 2, 29, 12, 0, 0), 253407441600000],  # the last is noon UTC, 29 February 10000,
    "alarmStored": ms(2021, 6, 15, 8, 30, 45, micro=123000),
    "alarmTyped": ms(2024, 3, 10, 8, 30),
    "eventStored": ms(2021, 6, 15, 12, 0, 0, micro=123000),
    "eventTyped": ms(2024, 11, 3, 12, 0, 0),
    "taskStored": ms(2021, 6, 15, 18, 30),
    "taskTyped": ms(2024, 3, 10),
}))
