"""The properties of each user type for the stand-in's generated account, in
the shapes the service sends (an empty text is left out, account.py's
service_form): texts, counts, lists, flags, date and Frequency sub-items
(DateObject for tasks and events, DateTimeObject for alarms), contact entries
(Phone, Account, Address and an "Email" sub-item of a kind the client keeps
as it came) and the TrackingNumber items that products name.

The n-th item of a type that is not deleted gets variant n: 0 has every
field, 1 none of the type's own (a dated item keeps its date), and the later
ones go through the cases worth showing (empty list elements, counts of 0 and
below, all-day events, rules that never repeat, ...) up to VARIANTS, their
values drawn from the stream; deleted items and those after get drawn ones.
"""

import uuid as uuidlib

VARIANTS = 12
DAY = 86400000
# The first day of the account and the clock times of its dates (UTC) with
# the days they fall on: whole hours, minutes and seconds, so that every form
# of a time shows in zones that differ from UTC by whole hours, and the hours
# that are midnight and noon in New York in summer (days 0 to 40, September
# and October 2020) and in winter (days 60 to 170).
FIRST_DAY = 1600000000000 // DAY * DAY
CLOCKS = [(9, 30, 0, 0, 240), (0, 0, 0, 0, 240), (12, 0, 0, 0, 240), (14, 5, 9, 0, 240), (23, 0, 30, 0, 240),
          (4, 0, 0, 0, 40), (5, 0, 0, 60, 170), (16, 0, 0, 0, 40), (17, 0, 0, 60, 170), (10, 45, 0, 0, 240)]
TEXTS = ["Salt & Pepper", "Crème brûlée", "Zoë's", "A&B", "Rhône", "Old Town", "Café & Bar", "Smörgåsbord",
         "plain", "&&", "x"]
DAYS = ["Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"]
# Frequency properties: every kind, and what a rule may hold beside it.
RULES = [{"repeat": "Daily", "repeatEvery": 1}, {"repeat": "daily", "repeatEvery": 3},
         {"repeat": "Weekdays"}, {"repeat": "Weekly", "repeatEvery": 2, "repeatOnMo": True, "repeatOnWe": True,
                                  "repeatOnFr": True},
         {"repeat": "Weekly", "repeatOnTu": True}, {"repeat": "Weekly", "repeatOnSa": True, "repeatOnSu": True},
         {"repeat": "Weekly", "repeatEvery": 3}, {"repeat": "Monthly", "repeatEvery": 1},
         {"repeat": "Monthly", "repeatEvery": 4, "repeatDayOfWeek": True}, {"repeat": "Yearly"},
         {"repeat": "Yearly", "repeatEvery": 2}, {"repeat": "fortnightly", "repeatEvery": 3}]


def wrap_id(text):
    return "/UUID(%s)/" % text


def wrap_date(ms):
    return "/Date(%d)/" % ms


class fields_t:
    def __init__(self, rng):
        self.rng = rng
        # (identifier, number) of each TrackingNumber item that a product names.
        self.tracking = []
        self.counts = {}

    # -- values

    def ident(self):
        return str(uuidlib.UUID(int=self.rng.getrandbits(128), version=4))

    def text(self, chance=1.0):
        return self.rng.choice(TEXTS) if self.rng.random() < chance else ""

    def texts(self, most=3):
        return [self.text() for _ in range(self.rng.randint(0, most))]

    def when(self, n):
        hour, minute, second, first, last = CLOCKS[n % len(CLOCKS)]
        return FIRST_DAY + self.rng.randint(first, last) * DAY + ((hour * 60 + minute) * 60 + second) * 1000

    def sub(self, kind, props, **top):
        return dict({"uuid": wrap_id(self.ident()), "type": "/Type(%s)/" % kind, "properties": props}, **top)

    def date(self, ms, kind="DateTimeObject"):
        return self.sub(kind, {"date": wrap_date(ms)})

    def rule(self, props):
        return self.sub("Frequency", dict(props))

    def phone(self, label, number):
        return self.sub("Phone", {"type": label, "number": number})

    def account(self, kind, label, username):
        props = {"label": label, "username": username, "type": kind}
        if kind == "IM":
            props["provider"] = "ICQ"
        return self.sub("Account", props)

    def address(self, label, text):
        return self.sub("Address", {"text": text}, name=label)

    def unknown(self):
        # A kind the client keeps as it came and does not show.
        return self.sub("Email", {"address": "someone@example.org"})

    def contacts(self, n):
        if n == 0:
            # Every kind interleaved, an empty value, an empty label (an
            # account of a type without labels), one of another kind, and a
            # label that is also one of the panels' own.
            return [self.phone("Work Phone", "+1 555 %04d" % self.rng.randint(0, 9999)),
                    self.address("Home & Office", "1 Rue Zoë\nParis"), self.phone("Mobile", ""),
                    self.account("Other", "", "me@example.com"), self.unknown(),
                    self.account("IM", "ICQ IM", "icq%d" % self.rng.randint(0, 99)),
                    self.account("Website", "Neighborhood", "https://example.org/?a=1&b=2")]
        made = []
        for _ in range(self.rng.randint(0, 4)):
            pick = self.rng.randrange(5)
            if pick == 0:
                made.append(self.phone(self.rng.choice(["Work Phone", "Mobile", "Fax"]),
                                       self.rng.choice(["", "+1 555 0101", "555 & 1"])))
            elif pick == 1:
                made.append(self.address(self.rng.choice(["Home Address", "Work Address"]), self.text(0.7)))
            elif pick == 2:
                made.append(self.account("Email", self.rng.choice(["Home Email", "Work Email"]),
                                         self.rng.choice(["", "a&b@example.org"])))
            elif pick == 3:
                made.append(self.account("Other", "", self.text(0.8)))
            else:
                made.append(self.unknown())
        return made

    # -- the types

    def fill(self, kind, props, deleted):
        """Adds the type's own properties to `props`, of the next variant of
        the kind."""
        make = getattr(self, "_" + kind.lower(), None)
        if make is None:
            return
        n = VARIANTS
        if not deleted:
            n = self.counts.get(kind, 0)
            self.counts[kind] = n + 1
        for key in ("contactInfo", "trackingNumber") if n != 1 else ():
            # The contact entries and the tracking number are the variant's
            # own (variant 1 keeps the plain account's).
            props.pop(key, None)
        make(n, props)

    def _recipe(self, n, p):
        if n == 1:
            return
        full = n == 0
        for key in ("servings", "cuisine", "course", "mainIngredient", "preparationText"):
            p[key] = self.text(1 if full else 0.5)
        if full:
            p["servings"] = "4-6"
        p["ingredientsText"] = "eggs\nflour & milk" if full or self.rng.random() < 0.5 else ""
        counts = {0: (2, 45, 1), 2: (0, -5, 90), 3: (1, 1, 1)}.get(n)
        periods = {0: ("hour", "min", "hour"), 2: ("hour", "min", "min"), 3: (None, None, None)}.get(n)
        for k, key in enumerate(("prep", "cook", "total")):
            p[key + "Time"] = counts[k] if counts else self.rng.choice([0, 1, 15, 90])
            period = periods[k] if periods else self.rng.choice(["min", "hour", None])
            if period:
                p[key + "Period"] = period
        p["sourceAdapted"] = full or self.rng.random() < 0.5

    def _book(self, n, p):
        if n == 1:
            return
        full = n == 0
        for key in ("description", "author", "price", "publicationDate", "format", "cover", "level"):
            p[key] = self.text(1 if full else 0.5)
        if full:
            p.update({"price": "$12 or so", "publicationDate": "spring 1999"})
        p["pages"] = {0: 320, 2: 0, 3: 1}.get(n, self.rng.choice([0, 12, 320]))
        genres = {0: ["fiction", "mystery"], 2: [""], 3: ["poetry"], 4: ["a", "", "b"], 5: [7, {"name": "x"}], 6: []}
        p["genres"] = genres[n] if n in genres else self.texts()

    def _wine(self, n, p):
        if n == 1:
            return
        full = n == 0
        for key in ("vineyard", "label", "varietal", "vintage", "wineType", "region"):
            p[key] = self.text(1 if full else 0.4)
        if full:
            p["vintage"] = "about 2001"
        price = {0: 9, 2: 12.5, 3: 7, 4: 19.999, 5: -3.5}.get(n, self.rng.choice([None, 0, 14.25]))
        if price is not None:
            p["price"] = price

    def _titles(self, n, p):
        full = n == 0
        p["plot"] = "Things happen." if full or n == 4 else self.text(0.5)
        p["rating"] = "PG" if full else self.text(0.5) if n != 4 else ""
        for key in ("cast", "directors", "producers", "writers"):
            p[key] = {0: {"cast": ["Ann & Bob", "Cé"], "directors": ["D1"], "producers": ["a", "", "b"],
                          "writers": [""]}[key], 4: []}.get(n) if n in (0, 4) else self.texts()
        p["awards"] = ["x", "y", "z"] if full else ["Best"] if n == 4 else self.texts()

    def _movie(self, n, p):
        if n == 1:
            return
        self._titles(n, p)
        release = {0: wrap_date(self.when(n)), 2: "soon", 3: "/Date(0)/", 4: ""}
        p["releaseDate"] = release.get(n, self.rng.choice(["", "1999", wrap_date(self.when(n))]))

    def _tvshow(self, n, p):
        if n == 1:
            return
        self._titles(n, p)
        p["season"] = {0: "3", 2: 4, 4: ""}.get(n, self.text(0.5))

    def _restaurant(self, n, p):
        if n == 1:
            return
        full = n == 0
        p["neighborhood"] = "Old Town" if full else "[]" if n == 2 else self.text(0.5)
        p["price"] = "$$" if full else self.text(0.5)
        p["cuisines"] = ["Thai", "Café & Bar"] if full else [""] if n == 3 else self.texts()
        p["menuUrl"] = "https://example.com/menu?a=1&b=2" if full else "" if n == 2 else self.text(0.5)
        p["hasNewMenuFile"] = n in (0, 2)
        p["contactInfo"] = self.contacts(n)

    def _business(self, n, p):
        if n == 1:
            return
        p["neighborhood"] = "Docks" if n == 0 else "[]" if n == 2 else self.text(0.5)
        p["contactInfo"] = self.contacts(n)

    def _person(self, n, p):
        if n == 1:
            return
        p["title"] = "Chef & Owner" if n == 0 else "" if n == 2 else self.text(0.5)
        p["company"] = "Zoë's" if n in (0, 2) else self.text(0.5)
        p["contactInfo"] = self.contacts(n)

    def _reminder(self, n, p):
        p["date"] = self.date(self.when(n))
        p.pop("frequency", None)
        if n == 1:
            return
        p["notes"] = "Tea & toast, café" if n == 0 else self.text(0.6)
        if n != 3:
            p["frequency"] = self.rule(RULES[3] if n == 0 else self.rng.choice(RULES))
        if n == 2 or (n > 3 and self.rng.random() < 0.3):
            p["enabled"] = False
        elif n == 0:
            p["enabled"] = True

    def _appointment(self, n, p):
        start = self.when(n)
        p["date"] = self.date(start, "DateObject")
        p.pop("frequency", None)
        ends = {1: start, 2: start, 3: start + 2 * 3600000, 4: start, 5: start, 7: start}
        p["toDate"] = self.date(ends.get(n, start + 90 * 60000), "DateObject")
        if n == 1:
            return
        p["allDay"] = n in (2, 3)
        rules = {0: RULES[3], 4: {"repeat": "Daily", "repeatEvery": 0}, 5: {"repeat": "Weekdays", "repeatEvery": 0},
                 6: RULES[-1], 8: dict({"repeat": "Weekly"}, **{"repeatOn" + d: True for d in DAYS}),
                 9: dict({"repeat": "Weekly"}, **{"repeatOn" + d: True for d in DAYS[:5]})}
        rule = rules.get(n, None if n in (2, 3, 7) else self.rng.choice(RULES))
        if rule:
            p["frequency"] = self.rule(rule)
        p["where"] = "Café & Co" if n == 0 else self.text(0.5)
        p["hasDescription"] = n in (0, 7) or (n != 6 and self.rng.random() < 0.5)
        p["note"] = "Bring cake & tea" if n in (0, 6) else "" if n == 7 else self.text(0.6)

    def _task(self, n, p):
        p["date"] = self.date(self.when(n), "DateObject")
        p.pop("frequency", None)
        if n == 1:
            return
        p["hasDueDate"] = n != 3
        p["complete"] = n == 0 or (n > 3 and self.rng.random() < 0.5)
        p["description"] = "Buy salt & pepper, crème" if n == 0 else "" if n == 2 else self.text(0.6)

    def _product(self, n, p):
        if n == 1:
            return
        full = n == 0
        for key in ("category", "description", "manufacturer", "model"):
            p[key] = self.text(1 if full else 0.5)
        p["price"] = "about ten euros" if full else self.text(0.5)
        if full or (n > 2 and self.rng.random() < 0.6):
            number = "1Z&%d" % self.rng.randint(0, 99)
            text = self.ident()
            self.tracking.append((text, number))
            p["trackingNumber"] = wrap_id(text)
        elif n == 2:
            # An item that is not stored: no number.
            p["trackingNumber"] = wrap_id(self.ident())
