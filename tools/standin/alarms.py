"""When the stand-in's alarms and events fire next: their "nextFireTime".

The client arms an alarm ("Reminder") or an event ("Appointment") at the
date of the item's "nextFireTime" sub-item and reads nothing else for it, so
the stand-in keeps that property as the service does. Its rule:

- An alarm whose "enabled" reads false (read as the client reads it: missing
  is true, null false) and an item without a date (no "date" sub-item, or a
  date of 0) have no "nextFireTime". Events are always enabled. Deleted
  items keep what they had.
- The occurrences are the item's date itself, then the later days that its
  repeat rule ("frequency" sub-item) names, each at the date's time of day
  in the stand-in's local time zone (the TZ it runs under: the user's on the
  demo road, UTC in the tests):
    daily       every N days (N is "repeatEvery"; absent, 0 or unreadable: 1)
    weekdays    every Monday to Friday (N plays no part, as the client shows)
    weekly      the chosen days ("repeatOnMo" ... "repeatOnSu") of every Nth
                week, weeks starting on Monday, counted from the date's week;
                all seven days count as daily, Monday to Friday exactly as
                weekdays and no day as no repetition, as the client shows
                such rules
    monthly     every Nth month on the date's day of the month (the last day
                of a shorter month), or with "repeatDayOfWeek" on the same
                week and weekday (the 2nd Tuesday; a date in the 5th week:
                the last such weekday)
    yearly      every Nth year on the same day (the 28th of February for
                the 29th in other years)
  The "repeat" text is compared without regard to case; any other text is no
  repetition.
- "nextFireTime" is the first occurrence that is not more than GRACE_MS
  (five minutes) before now. One that has just passed is kept that long,
  so that a client's once-a-minute alarm check fires it before a download
  could move the alarm on to its next time.
- It is worked out after every change record (for the items it changed)
  and, as time passes, at each sync request (for the items whose stored time
  lies more than GRACE in the past). A change keeps the sub-item and its
  uuid (only its "date" changes) and stamps the item's "modified" from the
  account's clock, so that a client's next download carries it.

The callers hold the account's lock, except for `tick`, which takes it.
"""

import calendar
import datetime
import threading
import time
import uuid as uuidlib
import weakref

GRACE_MS = 5 * 60 * 1000
ALERT_TYPES = ("/Type(Reminder)/", "/Type(Appointment)/")
DAY_KEYS = ("repeatOnMo", "repeatOnTu", "repeatOnWe", "repeatOnTh", "repeatOnFr", "repeatOnSa", "repeatOnSu")
MAX_STEPS = 4000

# Seconds added to the clock the rule reads (a control path moves time on
# in tests); the OAuth timestamp checks keep the real clock.
_offset = {"seconds": 0.0}
_offset_lock = threading.Lock()

# Per account, as of the last settle: identifier text -> the "modified" text
# then, the earliest stored fire time (None: none stored) and the clock.
_seen = weakref.WeakKeyDictionary()


def now_ms():
    with _offset_lock:
        offset = _offset["seconds"]
    return int((time.time() + offset) * 1000)


def advance(seconds):
    with _offset_lock:
        _offset["seconds"] += float(seconds)
        return _offset["seconds"]


# -- reading an item as the client reads it

def read_bool(value, fallback):
    if value is None:
        return False
    if isinstance(value, bool):
        return value
    if isinstance(value, (int, float)):
        return value != 0
    if isinstance(value, str):
        return value not in ("", "0")
    if isinstance(value, list):
        return read_bool(value[0], False) if value else False
    if isinstance(value, dict):
        return read_bool(next(iter(value.values())), False) if value else False
    return fallback


def read_date(value):
    """Milliseconds of a "/Date(n)/" text (or a bare number's text); 0 for anything else."""
    if isinstance(value, bool) or not isinstance(value, str):
        return 0
    text = value
    if len(text) >= 7 and text[:6].lower() == "/date(" and text.endswith(")/"):
        text = text[6:-2]
    try:
        return int(text.strip())
    except ValueError:
        return 0


def subitem_date(subitem):
    if not isinstance(subitem, dict) or not isinstance(subitem.get("properties"), dict):
        return 0
    return read_date(subitem["properties"].get("date"))


def read_rule(subitem):
    """(kind, every, days): kind one of None, "daily", "weekdays", "weekly",
    "monthly-day", "monthly-week", "yearly"; days a set of weekday numbers,
    Monday 0."""
    props = subitem.get("properties") if isinstance(subitem, dict) else None
    if not isinstance(props, dict):
        return None, 1, set()
    text = props.get("repeat")
    kind = text.lower() if isinstance(text, str) else ""
    every = props.get("repeatEvery", 1)
    if isinstance(every, str) and every.strip().isdigit():
        every = int(every)
    if isinstance(every, bool) or not isinstance(every, int) or every < 0 or every > 0xFFFFFFFF:
        every = 1
    every = max(every, 1)
    days = set()
    if kind == "weekly":
        days = {i for i, key in enumerate(DAY_KEYS) if key in props and read_bool(props[key], False)}
        if len(days) == 7:
            return "daily", 1, set()
        if days == {0, 1, 2, 3, 4}:
            return "weekdays", 1, set()
        if not days:
            return None, 1, set()
        return "weekly", every, days
    if kind == "monthly":
        return ("monthly-week" if read_bool(props.get("repeatDayOfWeek", False), False) else "monthly-day"), every, days
    if kind in ("daily", "weekdays", "yearly"):
        return kind, every, days
    return None, 1, set()


# -- calendar arithmetic in local time

def to_local(ms):
    seconds, rest = divmod(ms, 1000)
    return datetime.datetime.fromtimestamp(seconds) + datetime.timedelta(milliseconds=rest)


def to_ms(local):
    return int(time.mktime(local.replace(microsecond=0).timetuple())) * 1000 + local.microsecond // 1000


def at_day(base, day):
    return datetime.datetime.combine(day, base.time())


def month_day(year, month, day):
    return datetime.date(year, month, min(day, calendar.monthrange(year, month)[1]))


def nth_weekday(year, month, weekday, week):
    """The `week`th (1-4; 5: the last) `weekday` of the month."""
    first = datetime.date(year, month, 1)
    day = first + datetime.timedelta(days=(weekday - first.weekday()) % 7 + 7 * (week - 1))
    if week >= 5 or day.month != month:
        last = month_day(year, month, 31)
        day = last - datetime.timedelta(days=(last.weekday() - weekday) % 7)
    return day


def add_months(year, month, count):
    index = year * 12 + (month - 1) + count
    return index // 12, index % 12 + 1


def candidates(base, kind, every, days, start):
    """Occurrence days of the rule after the base day, in order, from about
    the day `start` on (never before the base day)."""
    bday = base.date()
    span = max(0, (start - bday).days)
    if kind == "daily":
        k = span // every
        while True:
            yield bday + datetime.timedelta(days=k * every)
            k += 1
    elif kind == "weekdays":
        day = bday + datetime.timedelta(days=span)
        while True:
            if day.weekday() < 5:
                yield day
            day += datetime.timedelta(days=1)
    elif kind == "weekly":
        monday = bday - datetime.timedelta(days=bday.weekday())
        k = span // (7 * every)
        while True:
            week = monday + datetime.timedelta(days=7 * every * k)
            for d in sorted(days):
                yield week + datetime.timedelta(days=d)
            k += 1
    elif kind in ("monthly-day", "monthly-week"):
        months = max(0, (start.year - bday.year) * 12 + start.month - bday.month - 1)
        k = months // every
        week = (bday.day - 1) // 7 + 1
        while True:
            year, month = add_months(bday.year, bday.month, k * every)
            if kind == "monthly-day":
                yield month_day(year, month, bday.day)
            else:
                yield nth_weekday(year, month, bday.weekday(), week)
            k += 1
    elif kind == "yearly":
        k = max(0, start.year - bday.year - 1) // every
        while True:
            yield month_day(bday.year + k * every, bday.month, bday.day)
            k += 1


def first_occurrence(date_ms, rule, threshold):
    """The first occurrence at or after `threshold` (ms), or None."""
    if date_ms >= threshold:
        return date_ms
    kind, every, days = rule
    if kind is None:
        return None
    try:
        base = to_local(date_ms)
        start = to_local(threshold).date() - datetime.timedelta(days=1)
        steps = 0
        for day in candidates(base, kind, every, days, start):
            steps += 1
            if steps > MAX_STEPS:
                return None
            if day <= base.date():
                continue
            ms = to_ms(at_day(base, day))
            if ms >= threshold:
                return ms
    except (OverflowError, ValueError, OSError):
        return None
    return None


def fire_time(item, now):
    """When the item fires next by the rule above, or None."""
    props = item.get("properties")
    if not isinstance(props, dict):
        return None
    if item.get("type") == "/Type(Reminder)/" and "enabled" in props and not read_bool(props["enabled"], True):
        return None
    date = subitem_date(props.get("date"))
    if date == 0:
        return None
    return first_occurrence(date, read_rule(props.get("frequency")), now - GRACE_MS)


# -- keeping the property

def _stored(item):
    props = item.get("properties")
    return subitem_date(props.get("nextFireTime")) if isinstance(props, dict) else 0


def _write(account, item, when, stamp):
    """Sets or drops the item's "nextFireTime"; True when it changed."""
    props = item.get("properties")
    if not isinstance(props, dict):
        return False
    current = props.get("nextFireTime")
    if when is None:
        if "nextFireTime" not in props:
            return False
        del props["nextFireTime"]
    elif isinstance(current, dict) and isinstance(current.get("properties"), dict):
        text = "/Date(%d)/" % when
        if current["properties"].get("date") == text:
            return False
        current["properties"]["date"] = text
    else:
        props["nextFireTime"] = {"uuid": "/UUID(%s)/" % uuidlib.uuid4(), "type": "/Type(DateTimeObject)/",
                                 "properties": {"date": "/Date(%d)/" % when}}
    if stamp:
        # The account's own step of its clock (the demo account's follows the
        # wall clock), as a command would stamp the item.
        step = getattr(account, "_tick", None)
        if step is not None:
            item["modified"] = step()
        else:
            account.clock += 1
            item["modified"] = "/Date(%d)/" % account.clock
        # The account's pages by time follow the new stamp.
        restamped = getattr(account, "restamped", None)
        if restamped is not None:
            restamped(item)
    return True


def settle(account, stamp=True, now=None):
    """Works out the fire time of every alarm and event changed since the
    last call (all of them at the first call) and of those whose stored time
    has passed. With `stamp` a change stamps "modified" (not for the account
    as generated or loaded, which no client has seen in another form).
    Returns the number of items changed."""
    now = now_ms() if now is None else now
    seen = _seen.get(account, ({}, None, None))[0]
    changed = 0
    earliest = None
    for text, item in account.items.items():
        if item.get("type") not in ALERT_TYPES or item.get("deleted"):
            continue
        stored = _stored(item)
        if seen.get(text) != item.get("modified") or (stored and stored < now - GRACE_MS):
            if _write(account, item, fire_time(item, now), stamp):
                changed += 1
            seen[text] = item.get("modified")
            stored = _stored(item)
        if stored and (earliest is None or stored < earliest):
            earliest = stored
    _seen[account] = (seen, earliest, account.clock)
    return changed


def tick(account):
    """At a sync request: moves on the fire times that have passed, and
    catches up with changes that no settle followed. Cheap while there are
    none."""
    now = now_ms()
    entry = _seen.get(account)
    if entry is not None and entry[2] == account.clock and (entry[1] is None or entry[1] >= now - GRACE_MS):
        return 0
    with account.lock:
        return settle(account, True, now)
