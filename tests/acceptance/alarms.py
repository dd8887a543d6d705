#!/usr/bin/python3
"""Alarms: a demo alarm's When set two minutes ahead with the keys in its
editor, OK. The profile arms it at once ("pendingalerts" holds the new
time); the upload leaves the fire time to the service, whose "nextFireTime"
is then the time armed here, and the copy served back keeps it armed there;
the program's own minute check fires it at that time (a row of
"activealerts"), not before."""

import datetime
import re
import time

import harness

ALARM = "Check in for the flight"
# The minute check runs once a minute: the alarm fires within a minute of
# its time; a loaded machine is given more.
FIRE_SLACK = 150


def ms(value):
    return int(re.match(r"/Date\((-?\d+)", value).group(1))


def armed(s, uuid):
    rows = s.db("SELECT value FROM pendingalerts WHERE name = ?", (harness.bare_uuid(uuid),))
    return rows[0][0] if rows else None


def alerts(s, uuid):
    return s.db("SELECT key, message FROM activealerts WHERE uuid = ?", (harness.bare_uuid(uuid),))


def scenario(s):
    frame = harness.authorise(s)
    harness.home_shows_notebooks(s, frame)
    served = harness.editable_items(s)
    item = next(i for i in served["Reminder"] if i["name"] == ALARM)
    uuid = harness.bare_uuid(item["uuid"])
    # The record names the When sub-item, which keeps its identifier.
    ids = {uuid, harness.bare_uuid(item["properties"]["date"]["uuid"])}
    labels = harness.all_my_stuff_by_title(s, frame)
    editor = harness.open_editor(s, frame, labels, item, [i["name"] for i in served["Reminder"]])

    # The picker's fields: its year clicked, then Right to the minute; "t"
    # and "n" write today and the present time, Up twice two minutes more.
    # Away from an hour's end, so that the minute does not carry. (The
    # picker's digits do not read: the year lies a fixed way right of the
    # "When:" label.)
    wanted = {}

    def set_when():
        s.wait("a minute away from the hour's end", lambda: datetime.datetime.now().minute < 57 and
               datetime.datetime.now().second < 50, 200)
        label = s.wait("the When: label", lambda: s.find_text("When:", editor), 20)
        harness.click_point(s, label[0] + 137, label[1] + label[3] // 2)
        now = datetime.datetime.now().replace(second=0, microsecond=0)
        s.key("Right", "Right", "Right", "Right", "t", "n", "Up", "Up")
        wanted["at"] = int((now + datetime.timedelta(minutes=2)).timestamp()) * 1000
    # What the keys made is read from the profile after OK: the picker's
    # digits and its button do not read.
    s.step("When: today, now, the minute two up (the keys in its picker)", "the editor still active",
           lambda: wanted and s.is_active(r"^Item Editor$"), action=set_when, timeout=30,
           seen=lambda: s.text(editor))
    mark = s.standin.mark()
    s.step("OK (Alt+O)", "the editor closed", lambda: not editor.shown(),
           action=lambda: s.key("alt+o", into=editor), timeout=20)
    s.step("armed with the store", "\"pendingalerts\" holds %d for the alarm" % wanted["at"],
           lambda: armed(s, uuid) == wanted["at"], timeout=10, seen=lambda: armed(s, uuid))

    def uploaded():
        return any(harness.bare_uuid(c[1]) in ids for c in harness.sent_commands(s, mark) if len(c) > 1)
    s.step("the change uploaded", "a record for the alarm posted", uploaded, timeout=60,
           seen=lambda: harness.sent_commands(s, mark))
    s.step("the record leaves the fire time to the service", "no command names \"nextFireTime\"",
           lambda: not any("nextFireTime" in c for c in harness.sent_commands(s, mark)), timeout=1,
           seen=lambda: harness.sent_commands(s, mark))

    def served_time():
        fire = harness.served_items(s)[uuid]["properties"].get("nextFireTime")
        return ms(fire["properties"]["date"]) if fire else None
    s.step("the stand-in's \"nextFireTime\" is the time armed here", "%d served" % wanted["at"],
           lambda: served_time() == wanted["at"] == armed(s, uuid), timeout=30,
           seen=lambda: "served %r, armed %r" % (served_time(), armed(s, uuid)))
    s.step("served back: the profile's copy carries it, still armed at it",
           "the stored copy's \"nextFireTime\" %d" % wanted["at"],
           lambda: (lambda b: b and b[0] and ms(b[0]["properties"]["nextFireTime"]["properties"]["date"]) ==
                    wanted["at"])(harness.stored_block(s, uuid)) and armed(s, uuid) == wanted["at"], timeout=60,
           seen=lambda: (harness.stored_block(s, uuid), armed(s, uuid)))

    fired = {}

    def fired_once():
        rows = alerts(s, uuid)
        if rows and "at" not in fired:
            fired["at"] = time.time() * 1000
        return len(rows) == 1 and armed(s, uuid) is None
    s.step("the minute check fires it", "one \"activealerts\" row for the alarm, its pending row gone",
           fired_once, timeout=FIRE_SLACK + 120, seen=lambda: (alerts(s, uuid), armed(s, uuid)))
    s.step("at its time, not before", "the alert seen between %d and %d ms" %
           (wanted["at"], wanted["at"] + FIRE_SLACK * 1000),
           lambda: wanted["at"] <= fired["at"] <= wanted["at"] + FIRE_SLACK * 1000, timeout=1, seen=lambda: fired)
    s.quit_checked("File > Exit from the keyboard (Alt+F, x)", lambda: s.menu(frame, "alt+f", "x"))


harness.main(scenario)
