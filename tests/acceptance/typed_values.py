#!/usr/bin/python3
"""Scenario: what is typed is what is stored. Items of the demo account as
served, each opened with Items > Edit from the keyboard in All My Stuff's
view of its type and typed into with real keys:

  every number field of every type (a recipe's Prep, Cook and Total Time,
    a book's Number of Pages): its text selected, a text that is no count
    typed ("x", "4a", "1.5"), Tab: the field shows its number again; then
    a count typed into one of them, OK: the record holds that count alone;
  a wine's price left as no number ("1e", "-", "+", "."): the price shown
    before comes back; then 9.5 typed, OK: the record holds 9.50 alone;
  Weekly in Repeat Frequency for an event and an alarm whose dates fall on
    another weekday than today's: their own weekday is the one stored;
  the product's Description doubled by copy and paste past 32767
    characters, and an alarm's Message typed past 255: each stops there;
  a person's contact information: New... > Email and an address typed
    goes into the new row's value under the label "Email"; New... >
    Phone/Fax, a number typed, Shift+Tab to its label, "Mobile Phone"
    typed, Tab back to the value, the number's end typed.
"""

import datetime
import json
import re

import harness

DAY_PROPS = ["Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"]
DAY_NAMES = ["Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"]
# Each type's number fields: the label, the property; the last gets a count.
COUNT_FIELDS = {
    "Recipe": [("Prep Time:", "prepTime"), ("Cook Time:", "cookTime"), ("Total Time:", "totalTime")],
    "Book": [("Number of Pages:", "pages")],
}
NO_COUNTS = ["x", "4a", "1.5"]
NO_PRICES = ["1e", "-", "+", "."]


def served_item(s, item):
    return harness.served_items(s)[harness.bare_uuid(item["uuid"])]


def weekday_of(item):
    ms = int(re.match(r"/Date\((-?\d+)", item["properties"]["date"]["properties"]["date"]).group(1))
    return datetime.datetime.fromtimestamp(ms / 1000, datetime.timezone.utc).weekday()


def shows_exactly(s, window, text):
    return [w for w in s.words(window) if w["text"] == text] or \
        [w for w in s.words(window, ink="any") if w["text"] == text]


def number_right_of(s, window, label):
    """The count the window shows right of `label` on its row, and where:
    (number, box), or (None, None)."""
    box = s.find_text(label, window)
    if box is None:
        return None, None
    x, y, w, h = box
    for ink in ("dark", "any"):
        for word in s.words(harness.region_t((x + w, y - 8, 160, h + 16)), ink):
            if re.fullmatch(r"\d+", word["text"]):
                return int(word["text"]), word["box"]
    return None, None


def click_right_of(s, window, label, dx=60):
    """A click into the control right of a row's label."""
    x, y, w, h = s.wait("the label %r" % label, lambda: s.find_text(label, window), 20)
    harness.click_point(s, x + w + dx, y + h // 2)


class typing_t:
    def __init__(self, s, frame, labels, served):
        self.s, self.frame, self.labels, self.served = s, frame, labels, served

    def open(self, item):
        others = [i["name"] for i in self.served[harness.kind_of(item)]]
        return harness.open_editor(self.s, self.frame, self.labels, item, others)

    def ok(self, editor, item, what, holds, fields=None):
        """OK; the stand-in's item then `holds`; with `fields`, the record
        that reached it holds exactly those."""
        s = self.s
        mark = s.standin.mark()
        s.step("OK on %r" % item["name"], "the editor closes", lambda: not editor.shown(),
               action=lambda: harness.press_button(s, editor, "OK"), timeout=20)
        record = s.step("the change to %r reaches the stand-in" % item["name"],
                        "a POST to users/me/commands with its record, the change queue empty",
                        lambda: not harness.changequeue(s) and
                        (harness.records_of(harness.posted_records(s, mark), item) or [None])[0], timeout=60,
                        seen=lambda: "queued %r; posted %r" % (harness.queued_records(s),
                                                               harness.posted_records(s, mark)))
        if fields is not None:
            s.step("the record of %r holds %s alone" % (item["name"], what), "the fields %r" % sorted(fields),
                   lambda: harness.record_fields(record, item) == set(fields), timeout=1,
                   seen=lambda: json.dumps(record))
        s.step("the stand-in's %r has %s" % (item["name"], what), "the values served",
               lambda: holds(served_item(s, item)), timeout=10, seen=lambda: json.dumps(served_item(s, item))[:600])

    # -- the number fields, a table over the types

    def counts(self, kind):
        s = self.s
        item = next(i for i in self.served[kind]
                    if all(i["properties"].get(p) for _, p in COUNT_FIELDS[kind]))
        editor = self.open(item)
        for label, prop in COUNT_FIELDS[kind]:
            stored = item["properties"][prop]
            for text in NO_COUNTS:
                def typed(label=label, text=text):
                    box = s.wait("the number right of %r" % label, lambda: number_right_of(s, editor, label)[1], 20)
                    harness.click_point(s, box[0] + box[2] // 2, box[1] + box[3] // 2)
                    s.key("ctrl+a")
                    s.type(text)
                    s.key("Tab")
                s.step("%s %s %r typed over %d, Tab" % (kind, label, text, stored),
                       "the field shows %d again" % stored,
                       lambda label=label: number_right_of(s, editor, label)[0] == stored, action=typed,
                       timeout=10, seen=lambda label=label: "%r read right of %r; the window reads %s" % (
                           number_right_of(s, editor, label)[0], label, s.text(editor)))
        label, prop = COUNT_FIELDS[kind][-1]
        count = item["properties"][prop] + 1

        def typed_count():
            box = s.wait("the number right of %r" % label, lambda: number_right_of(s, editor, label)[1], 20)
            harness.click_point(s, box[0] + box[2] // 2, box[1] + box[3] // 2)
            s.key("ctrl+a")
            s.type(str(count))
            s.key("Tab")
        s.step("%s %s %d typed, Tab" % (kind, label, count), "the field shows %d" % count,
               lambda: number_right_of(s, editor, label)[0] == count, action=typed_count, timeout=10,
               seen=lambda: s.text(editor))
        self.ok(editor, item, "%s %d" % (prop, count), lambda now: now["properties"].get(prop) == count, {prop})

    # -- the wine's price

    def price(self):
        s = self.s
        item = next(i for i in self.served["Wine"] if i["properties"].get("price"))
        shown = "%.2f" % item["properties"]["price"]
        editor = self.open(item)

        def typed(text):
            box = s.wait("the price %s" % shown, lambda: (shows_exactly(s, editor, shown) or [None])[0], 20)["box"]
            harness.click_point(s, box[0] + box[2] // 2, box[1] + box[3] // 2)
            s.key("ctrl+a")
            s.type(text)
            s.key("Tab")
        for text in NO_PRICES:
            s.step("the price: %r typed over %s, Tab" % (text, shown), "the Price box shows %s again" % shown,
                   lambda: shows_exactly(s, editor, shown), action=lambda text=text: typed(text), timeout=10,
                   seen=lambda: s.text(editor))
        s.step("the price: 9.5 typed, Tab", "the Price box shows 9.50", lambda: shows_exactly(s, editor, "9.50"),
               action=lambda: typed("9.5"), timeout=10, seen=lambda: s.text(editor))
        self.ok(editor, item, "the price 9.50", lambda now: now["properties"].get("price") == 9.5, {"price"})

    # -- Weekly on the item's own weekday

    def weekly(self, kind, from_label, message=None):
        """Repeat Frequency from the Repeat row's button (Shift+Tab from the
        box right of `from_label`), Weekly, OK; `message` typed into the
        alarm's Message box first."""
        s = self.s
        today = datetime.datetime.now(datetime.timezone.utc).weekday()
        item = next(i for i in self.served[kind]
                    if weekday_of(i) != today and i["properties"].get("frequency", {})
                    .get("properties", {}).get("repeat") in (None, "Never"))
        day = weekday_of(item)
        editor = self.open(item)
        if message is not None:
            # The box shows the end of what it holds: read once it is stored.
            s.step("%d characters typed into the Message" % len(message), "the editor still open",
                   lambda: editor.shown(),
                   action=lambda: (click_right_of(s, editor, "Message:"), s.key("ctrl+a"), s.type(message)),
                   timeout=20, seen=lambda: s.text(editor))
        def repeat_button():
            # The typed message keeps the focus in its box.
            if message is None:
                click_right_of(s, editor, from_label)
            s.key("shift+Tab", "space")
        dialog = s.step("the Repeat row's button, from the keyboard", "the 'Repeat Frequency' dialog",
                        lambda: (s.windows("^Repeat Frequency$") or [None])[-1], action=repeat_button, timeout=20)
        s.step("Weekly for %r (a %s; today is a %s)" % (item["name"], DAY_NAMES[day], DAY_NAMES[today]),
               "the dialog's weekly row", lambda: s.find_text("weeks on", dialog),
               action=lambda: harness.press_button(s, dialog, "Weekly"))
        s.step("OK in Repeat Frequency", "the dialog gone, the editor's Repeat row reads weekly on %s" % DAY_NAMES[day],
               lambda: not dialog.shown() and s.find_text("weekly on %s" % DAY_NAMES[day], editor),
               action=lambda: harness.press_button(s, dialog, "OK"), timeout=20, seen=lambda: s.text(editor))

        def holds(now):
            rule = now["properties"].get("frequency", {}).get("properties", {})
            on = [d for d in DAY_PROPS if rule.get("repeatOn" + d) is True]
            return rule.get("repeat") == "Weekly" and on == [DAY_PROPS[day]] and \
                (message is None or now["properties"].get("notes") == message[:255])
        self.ok(editor, item, "a weekly repeat on %s%s" % (
            DAY_NAMES[day], "" if message is None else " and the message's first 255 characters"), holds)

    # -- the product's Description, doubled past its limit

    def description(self):
        s = self.s
        item = next(i for i in self.served["Product"] if i["properties"].get("description"))
        editor = self.open(item)
        seed = "abcdefgh"

        def doubled():
            click_right_of(s, editor, "Description:")
            s.key("ctrl+a")
            s.type(seed)
            # 8 characters doubled 12 times: 32768, one more than fits.
            for _ in range(12):
                s.key("ctrl+a", "ctrl+c", "ctrl+End", "ctrl+v")
        s.step("the Description: %r, then select all, copy, paste at the end, 12 times" % seed,
               "the editor still open", lambda: editor.shown(), action=doubled, timeout=60,
               seen=lambda: s.text(editor))
        whole = (seed * 4096)[:32767]
        self.ok(editor, item, "a description of 32767 characters",
                lambda now: now["properties"].get("description") == whole)

    # -- a person's new contact-information rows

    def contact(self):
        s = self.s
        item = next(i for i in self.served["Person"] if i["name"] == "Grandma")
        before = [(e["type"], e["properties"]) for e in item["properties"]["contactInfo"]]
        editor = self.open(item)

        def new_row(key):
            popups = set(s.popups())
            harness.press_button(s, editor, "New...")
            s.wait("the New... menu", lambda: set(s.popups()) - popups, 10)
            s.key(key)
        s.step("New... > Email, an address typed", "the new row's label box still reads 'Email'",
               lambda: shows_exactly(s, editor, "Email"),
               action=lambda: (new_row("e"), s.type("grandma@mail.example")), timeout=20,
               seen=lambda: s.text(editor))
        s.step("New... > Phone/Fax, a number typed, Shift+Tab, 'Mobile Phone' typed into the label, Tab, "
               "End, the number's end typed", "the editor still open", lambda: editor.shown(),
               action=lambda: (new_row("p"), s.type("+44 1632 960"), s.key("shift+Tab"), s.type("Mobile Phone"),
                               s.key("Tab", "End"), s.type("222")), timeout=30, seen=lambda: s.text(editor))

        added = [("/Type(Account)/", {"label": "Email", "username": "grandma@mail.example", "type": "Email"}),
                 ("/Type(Phone)/", {"type": "Mobile Phone", "number": "+44 1632 960222"})]

        def holds(now):
            rows = [(e["type"], e.get("properties", {})) for e in now["properties"].get("contactInfo", [])]
            return len(rows) == len(before) + len(added) and rows[:len(before)] == before and all(
                kind == want_kind and all(props.get(k) == v for k, v in want.items())
                for (kind, props), (want_kind, want) in zip(rows[len(before):], added))
        self.ok(editor, item, "its entry, then the address under 'Email' and the number under 'Mobile Phone'",
                holds)


def scenario(s):
    frame = harness.authorise(s)
    harness.home_shows_notebooks(s, frame)
    served = harness.editable_items(s)
    labels = harness.all_my_stuff_by_title(s, frame)
    t = typing_t(s, frame, labels, served)
    for kind in COUNT_FIELDS:
        t.counts(kind)
    t.price()
    t.weekly("Appointment", "Location:")
    t.weekly("Reminder", "Message:", message="Passport and boarding pass " + "x" * 240)
    t.description()
    t.contact()
    harness.exit_from_home(s, frame)


harness.main(scenario)
