#!/usr/bin/python3
"""What the view panels show, as a peer of their rules: the stand-in's typed
account (tools/standin/account.py), each item's record read from its
properties the way the item types read them, and from it the panel's rows
(label and value, in order) or, for the panels with fixed controls, the texts
shown in order with their borders. Dates in the zone named on the command
line, by zoneinfo.

  viewpanels_model.py ZONE [COUNT SEED | demo]

With "demo" the account is the stand-in's demo account, whose fullest item
of each type is its "full" view.

Prints one JSON object: "items" (every item to store, tracking numbers
included), "views" (per item shown: "uuid", "type", "variant", "panel" and
"rows" or "shown"), "missing" (the cases the account ought to hold but does
not), "fullest" (per type, the item with the most properties).
"""

import datetime
import json
import os
import re
import sys
import zoneinfo

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "standin"))
import account  # noqa: E402  (the stand-in's generator)

COUNT = len(account.TYPES) * 14
SEED = 51
BORDER = 5  # the fixed-control panels' borders, in pixels

# -- JSON values as the records read them


def as_string(v):
    if isinstance(v, bool):
        return "1" if v else "0"
    if isinstance(v, int):
        return str(v)
    if isinstance(v, str):
        return v
    if isinstance(v, list):
        return as_string(v[0]) if v else ""
    if isinstance(v, dict):
        return as_string(next(iter(v.values()))) if v else ""
    if v is None:
        return ""
    raise ValueError("no text form in the model for %r" % (v,))


def as_bool(v, default):
    return v if isinstance(v, bool) else default


def as_int(v, default=0):
    return v if isinstance(v, int) and not isinstance(v, bool) else default


def as_real(v):
    return float(v) if isinstance(v, (int, float)) and not isinstance(v, bool) else 0.0


def as_list(v):
    return list(v) if isinstance(v, list) else []


def millis(text):
    m = re.match(r"/date\((-?\d+)", text or "", re.IGNORECASE)
    return int(m.group(1)) if m else 0


def date_of(sub):
    return millis(sub.get("properties", {}).get("date")) if isinstance(sub, dict) else 0


# -- dates and rules in words


class words_t:
    def __init__(self, zone):
        self.zone = zoneinfo.ZoneInfo(zone)

    def date(self, ms, with_time):
        seconds = int(ms / 1000)  # truncated, as the C library's division
        d = datetime.datetime.fromtimestamp(seconds, self.zone)
        text = d.strftime("%Y-%m-%d")
        if not with_time:
            return text
        clock = str(d.hour % 12 or 12)
        if d.minute or d.second:
            clock += ":%02d" % d.minute
        if d.second:
            clock += ":%02d" % d.second
        return text + " " + clock + ("am" if d.hour < 12 else "pm")


NEVER, DAILY, WEEKDAYS, WEEKLY, MONTHLY_DAY, MONTHLY_WEEK, YEARLY = range(7)
DAY_NAMES = ["Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"]
DAY_KEYS = ["repeatOn" + d for d in ("Mo", "Tu", "We", "Th", "Fr", "Sa", "Su")]


def rule_of(sub):
    """(kind, interval, day bits) of a Frequency sub-item."""
    p = sub.get("properties", {}) if isinstance(sub, dict) else {}
    kind = as_string(p.get("repeat")).lower()
    days = 0
    if kind == "yearly":
        k = YEARLY
    elif kind == "monthly":
        k = MONTHLY_WEEK if as_bool(p.get("repeatDayOfWeek"), False) else MONTHLY_DAY
    elif kind == "weekly":
        k = WEEKLY
        days = sum(1 << i for i, key in enumerate(DAY_KEYS) if as_bool(p.get(key), False))
    elif kind == "weekdays":
        k = WEEKDAYS
    elif kind == "daily":
        k = DAILY
    else:
        k = NEVER
    return k, 0 if k == NEVER else as_int(p.get("repeatEvery"), 1), days


def rule_words(rule):
    kind, interval, days = rule
    if kind == WEEKLY:
        if days == 0x7F:
            kind, interval = DAILY, 1
        elif days == 0x1F:
            kind, interval = WEEKDAYS, 1
        elif days == 0:
            kind = NEVER
    many = interval > 1
    if kind == YEARLY:
        return "every %d years" % interval if many else "yearly"
    if kind in (MONTHLY_DAY, MONTHLY_WEEK):
        return ("every %d months" % interval if many else "monthly") + (
            " on the same day of the month" if kind == MONTHLY_DAY else " on the same week and weekday of the month")
    if kind == WEEKDAYS:
        return "every weekday"
    if kind == WEEKLY:
        names = [DAY_NAMES[i] for i in range(7) if days & (1 << i)]
        if len(names) == 1:
            listed = names[0]
        elif len(names) == 2:
            listed = names[0] + " and " + names[1]
        else:
            listed = ", ".join(names[:-1]) + ", and " + names[-1]
        return ("every %d weeks on " % interval if many else "weekly on ") + listed
    if kind == DAILY:
        return "every %d days" % interval if many else "daily"
    return "never"


# -- the records' contact entries


def contacts_of(p):
    """(label, value) of each entry the client knows, None for another kind."""
    out = []
    for e in as_list(p.get("contactInfo")):
        kind = e.get("type") if isinstance(e, dict) else None
        q = e.get("properties", {}) if isinstance(e, dict) else {}
        if kind == "/Type(Phone)/":
            entry, table = (as_string(q.get("type")), as_string(q.get("number"))), True
        elif kind == "/Type(Address)/":
            entry, table = (as_string(e.get("name")), as_string(q.get("text"))), True
        elif kind == "/Type(Account)/":
            entry = (as_string(q.get("label")), as_string(q.get("username")))
            table = as_string(q.get("type")) in ("IM", "Email", "Website")
        else:
            out.append(None)
            continue
        if not entry[0] and table:
            raise ValueError("the model has no default labels: give every such entry a label")
        out.append(entry)
    return out


def neighborhood(p):
    text = as_string(p.get("neighborhood"))
    return "" if text == "[]" else text


def joined(values, separator):
    return separator.join(as_string(v) for v in values)


# -- the panels


class model_t:
    def __init__(self, zone, items):
        self.words = words_t(zone)
        self.items = items
        self.covered = set()

    def note(self, *cases):
        self.covered.update(cases)

    def rows(self, pairs):
        """The rows the family's `_add` makes: a row for a value that is not empty."""
        out = [[label, value] for label, value in pairs if value]
        if any("&" in value for _, value in out):
            self.note("a value with &")
        return out

    def time_row(self, label, count, period):
        hours = as_string(period) != "min"
        if count < 0:
            self.note("a negative count")
        if count == 1 and hours:
            self.note("1 hours")
        return label, "%d %s" % (count, "hours" if hours else "minutes") if count else ""

    def list_row(self, label, values, separator):
        if len(values) == 1 and not as_string(values[0]):
            self.note("a list of one empty element")
        if any(not as_string(v) for v in values[1:-1]):
            self.note("an empty element between two others")
        return label, joined(values, separator)

    def contact_rows(self, p, every):
        out = []
        for entry in contacts_of(p):
            if entry is None:
                self.note("an entry of another kind")
                continue
            if not entry[1]:
                self.note("a contact entry without a value")
            if not entry[0]:
                self.note("a contact entry without a label")
            if every or entry[1]:
                out.append(list(entry))
        return out

    def recipe(self, p):
        return self.rows([
            ("Servings", as_string(p.get("servings"))), ("Cuisine", as_string(p.get("cuisine"))),
            ("Course", as_string(p.get("course"))),
            self.time_row("Prep Time", as_int(p.get("prepTime")), p.get("prepPeriod")),
            self.time_row("Cook Time", as_int(p.get("cookTime")), p.get("cookPeriod")),
            self.time_row("Total Time", as_int(p.get("totalTime")), p.get("totalPeriod")),
            ("Ingredients", as_string(p.get("ingredientsText"))), ("Directions", as_string(p.get("preparationText"))),
            ("Main Ingredient", as_string(p.get("mainIngredient"))),
            ("Adapted", "Yes" if as_bool(p.get("sourceAdapted"), False) else "")])

    def book(self, p):
        pages = as_int(p.get("pages"))
        return self.rows([(label, as_string(p.get(key))) for label, key in (
            ("Description", "description"), ("Author", "author"), ("Price", "price"),
            ("Publication Date", "publicationDate"), ("Cover", "cover"), ("Level", "level"))] + [
            ("Pages", str(pages) if pages else ""), self.list_row("Genres", as_list(p.get("genres")), ", "),
            ("Format", as_string(p.get("format")))])

    def wine(self, p):
        price = as_real(p.get("price"))
        if "price" not in p:
            self.note("a wine without a price")
        if round(price, 2) != price:
            self.note("a wine price rounded")
        return self.rows([(label, as_string(p.get(key))) for label, key in (
            ("Vineyard", "vineyard"), ("Label", "label"), ("Varietal", "varietal"), ("Vintage", "vintage"))] + [
            ("Price", "%.2f" % price), ("Type", as_string(p.get("wineType"))), ("Region", as_string(p.get("region")))])

    def titles(self, p, first):
        return self.rows([first] + [self.list_row(label, as_list(p.get(key)), "; ") for label, key in (
            ("Cast Members", "cast"), ("Directors", "directors"), ("Producers", "producers"),
            ("Writers", "writers"))] + [("Plot", as_string(p.get("plot"))), ("Rating", as_string(p.get("rating"))),
                                        self.list_row("Awards", as_list(p.get("awards")), "; ")])

    def movie(self, p):
        text = as_string(p.get("releaseDate"))
        if len(text) > 6 and text[:6].lower() == "/date(" and millis(text):
            text = self.words.date(millis(text), False)
            self.note("a release date read as a date")
        elif text:
            self.note("a release text shown as stored")
        return self.titles(p, ("Release Date", text))

    def tvshow(self, p):
        return self.titles(p, ("Season", as_string(p.get("season"))))

    def restaurant(self, p):
        if as_bool(p.get("hasNewMenuFile"), False) and not as_string(p.get("menuUrl")):
            self.note("a new menu file without a menu address")
        cuisines = as_list(p.get("cuisines"))
        return self.rows([("Neighborhood", neighborhood(p)), ("Price", as_string(p.get("price"))),
                          self.list_row("Cuisine", cuisines, ", "), ("Menu URL", as_string(p.get("menuUrl")))] +
                         [tuple(e) for e in self.contact_rows(p, False)])

    def business(self, p):
        own = self.rows([("Neighborhood", neighborhood(p))])
        return own + self.contact_rows(p, True)

    def person(self, p):
        own = self.rows([("Title", as_string(p.get("title"))), ("Company", as_string(p.get("company")))])
        return own + self.contact_rows(p, True)

    def alarm(self, p):
        when = self.words.date(date_of(p.get("date")), True)
        clock = when.split(" ")[1]
        self.note("a time of " + ("12am" if clock == "12am" else "12pm" if clock == "12pm" else
                                  "h:mm:ss" if clock.count(":") == 2 else "h:mm" if ":" in clock else "h"))
        rule = rule_of(p.get("frequency"))
        notes = as_string(p.get("notes"))
        enabled = as_bool(p.get("enabled"), True)
        self.note("an alarm " + ("on" if enabled else "off"), "an alarm " + ("with" if notes else "without") +
                  " a message")
        shown = ["When:", when, "Repeat:", rule_words(rule)]
        if notes:
            shown += ["Message:", notes]
        return [[t, BORDER] for t in shown + ["Alarm is ON" if enabled else "Alarm is OFF"]]

    def event(self, p):
        all_day = as_bool(p.get("allDay"), False)
        start, end = date_of(p.get("date")), date_of(p.get("toDate"))
        shown = ["Starts:", self.words.date(start, not all_day)]
        if all_day:
            self.note("all day, equal ends" if start == end else "all day, ends differ")
        # No end (absent, or a stored 0) is shown as none.
        if end == 0:
            self.note("an event without an end")
        elif end != start:
            shown += ["Ends:", self.words.date(end, not all_day)]
        rule = rule_of(p.get("frequency"))
        # A rule repeats unless it is of kind never, whatever its interval.
        if rule[0] != NEVER:
            shown += ["Repeat:", rule_words(rule)]
            if rule[1] == 0:
                self.note("repeating with interval 0, " + ("weekdays" if rule[0] == WEEKDAYS else "daily"
                                                           if rule[0] == DAILY else "another kind"))
        elif isinstance(p.get("frequency"), dict):
            self.note("a rule that never repeats")
        where, note = as_string(p.get("where")), as_string(p.get("note"))
        if where:
            shown += ["Location:", where]
        described = as_bool(p.get("hasDescription"), False)
        if described and note:
            shown += ["Description:", note]
        elif note:
            self.note("a note without the description flag")
        elif described:
            self.note("the description flag without a note")
        if len(shown) == 2:
            self.note("an event with only its start")
        return [[t, BORDER] for t in shown]

    def task(self, p):
        due = self.words.date(date_of(p.get("date")), False) if as_bool(p.get("hasDueDate"), False) else "no date"
        complete = as_bool(p.get("complete"), False)
        description = as_string(p.get("description"))
        self.note("a task " + ("done" if complete else "not done"), "a task " + (
            "without a due date" if due == "no date" else "with a due date"))
        if not description:
            self.note("a task without a description")
        shown = ["Due:", due] + (["[x] Complete"] if complete else []) + ["Description:", description]
        return [[t, BORDER] for t in shown]

    def product(self, p):
        number = ""
        name = as_string(p.get("trackingNumber"))
        if name:
            tracked = self.items.get(name[6:-2] if name.startswith("/UUID(") else name)
            if tracked is None:
                self.note("a tracking number of an item not stored")
            else:
                number = as_string(tracked["properties"].get("number"))
        shown = []
        for label, value in (("Category", as_string(p.get("category"))), ("Price", as_string(p.get("price"))),
                             ("Description", as_string(p.get("description"))),
                             ("Brand", as_string(p.get("manufacturer"))), ("Model", as_string(p.get("model"))),
                             ("Tracking Number", number)):
            shown += [[label, BORDER], [value, BORDER]]
        return shown


# Item type -> (model method, panel class, rows or fixed controls)
PANELS = {"Recipe": ("recipe", "viewrecipe_t", "rows"), "Book": ("book", "viewbook_t", "rows"),
          "Wine": ("wine", "viewwine_t", "rows"), "Movie": ("movie", "viewmovie_t", "rows"),
          "TVShow": ("tvshow", "viewtvshow_t", "rows"), "Restaurant": ("restaurant", "viewrestaurant_t", "rows"),
          "Business": ("business", "viewbusiness_t", "rows"), "Person": ("person", "viewperson_t", "rows"),
          "Reminder": ("alarm", "viewalarm_t", "shown"), "Appointment": ("event", "viewevent_t", "shown"),
          "Task": ("task", "viewtask_t", "shown"), "Product": ("product", "viewproduct_t", "shown")}

REQUIRED = {
    "a value with &", "a negative count", "1 hours", "a list of one empty element",
    "an empty element between two others", "an entry of another kind", "a contact entry without a value",
    "a contact entry without a label", "a wine without a price", "a wine price rounded",
    "a release date read as a date", "a release text shown as stored", "a new menu file without a menu address",
    "a time of 12am", "a time of 12pm", "a time of h:mm:ss", "a time of h:mm", "a time of h", "an alarm on",
    "an alarm off", "an alarm with a message", "an alarm without a message", "all day, equal ends",
    "all day, ends differ", "repeating with interval 0, weekdays", "repeating with interval 0, daily",
    "a rule that never repeats", "a note without the description flag", "the description flag without a note",
    "an event with only its start", "a task done", "a task not done", "a task without a due date",
    "a task with a due date", "a task without a description", "a tracking number of an item not stored",
} | {"%s %s" % (kind, variant) for kind in PANELS for variant in ("full", "empty")}


def _checks():
    # Known date texts, checked before the model is used.
    w = words_t("UTC")
    stamp = lambda *t: int(datetime.datetime(*t, tzinfo=datetime.timezone.utc).timestamp() * 1000)
    assert w.date(stamp(2012, 3, 5, 9, 30), True) == "2012-03-05 9:30am"
    assert w.date(stamp(2012, 3, 5, 14, 5, 9), True) == "2012-03-05 2:05:09pm"
    assert w.date(stamp(2012, 3, 5, 0, 0), True) == "2012-03-05 12am"
    assert w.date(stamp(2012, 3, 5, 23, 0, 30), True) == "2012-03-05 11:00:30pm"
    assert rule_words((WEEKLY, 2, 0x01 | 0x04 | 0x10)) == "every 2 weeks on Monday, Wednesday, and Friday"
    assert rule_words((WEEKLY, 1, 0x7F)) == "daily" and rule_words((WEEKLY, 1, 0x1F)) == "every weekday"


def main():
    _checks()
    zone = sys.argv[1]
    demo = len(sys.argv) > 2 and sys.argv[2] == "demo"
    count, seed = (int(sys.argv[2]), int(sys.argv[3])) if len(sys.argv) > 3 else (COUNT, SEED)
    if demo:
        generated = account.account_t(0, 1, demo=True).items
    else:
        generated = account.account_t(count, seed, typed=True).items
    # The demo account's item of each type with the most properties.
    fullest = {}
    for text, item in generated.items():
        kind = item["type"][6:-2]
        if not item["deleted"] and len(item["properties"]) > len(fullest.get(kind, {"properties": {}})["properties"]):
            fullest[kind] = item
    model = model_t(zone, generated)
    views = []
    seen = {}
    for text, item in generated.items():
        kind = item["type"][6:-2]
        if kind not in PANELS or item["deleted"]:
            continue
        method, panel, form = PANELS[kind]
        n = seen[kind] = seen.get(kind, -1) + 1
        variant = {0: "full", 1: "empty"}.get(n, "drawn")
        if demo:
            variant = "full" if item is fullest[kind] else "drawn"
        if variant != "drawn":
            model.note("%s %s" % (kind, variant))
        views.append({"uuid": item["uuid"], "type": kind, "variant": variant, "panel": panel,
                      form: getattr(model, method)(item["properties"])})
    print(json.dumps({"items": [i for i in generated.values() if not i["deleted"]], "views": views,
                      "missing": sorted(REQUIRED - model.covered),
                      "fullest": {k: i["uuid"] for k, i in fullest.items()}}, ensure_ascii=False))


if __name__ == "__main__":
    main()
