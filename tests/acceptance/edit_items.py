#!/usr/bin/python3
"""Scenario 4, editing: items of the demo account as served, each opened
with Items > Edit from the keyboard in All My Stuff's view of its type and
changed in the real editor windows with keys and the mouse, then OK:

  a note: a sentence typed, a word of it made bold (Ctrl+B on a selection),
    a bulleted list (Ctrl+8) of two lines;
  a checklist: an entry ticked, one moved up twice (Ctrl+Up), one deleted
    (its trash button, confirmed), one added (New Item, typed);
  a task's due date: a day later (a click on its day, Up);
  a wine's price: "12.5" typed key by key gives 12.50;
  an event: Weekly in the Repeat Frequency dialog, on its own weekday;
  tags and notebooks through their pickers: a filter typed in the other
    list, Return on the match, Escape to clear the filter, OK.

Each change reaches the stand-in once: one POST to users/me/commands whose
record names the item, holding exactly the changed properties (commands on
its sub-items count as "entry.<property>"), and the stand-in's item then
has the new values. Each item is the one of its type that has the most
properties: nothing is absent whose default an editor might write."""

import datetime
import json
import re
import time

import harness

DAY = 86400000
WEEKDAYS = ["Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"]
DAY_BOXES = ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"]
SEP = re.compile(r"[^a-z0-9]")


def shows_exactly(s, window, text):
    """The words of the window that read exactly `text` (OCR, in dark ink,
    then in any shade: a selected row is light on dark)."""
    return [w for w in s.words(window) if w["text"] == text] or \
        [w for w in s.words(window, ink="any") if w["text"] == text]


def fullest(items):
    return max(items, key=lambda i: len(json.dumps(i.get("properties", {}))))


def served_item(s, item):
    return harness.served_items(s)[harness.bare_uuid(item["uuid"])]


def ms(value):
    return int(re.match(r"/Date\((-?\d+)", value).group(1))


class editing_t:
    def __init__(self, s, frame, labels, served):
        self.s, self.frame, self.labels, self.served = s, frame, labels, served
        self.edited = []

    def open(self, item):
        others = [i["name"] for i in self.served[harness.kind_of(item)]]
        return harness.open_editor(self.s, self.frame, self.labels, item, others)

    def ok(self, editor, item, fields, holds, what, fields_fault=None, value_fault=None):
        """OK, then: one record for the item reaches the stand-in, with
        exactly `fields`; `holds(served item)` tells the new values."""
        s = self.s
        mark = s.standin.mark()
        s.step("OK on %r" % item["name"], "the editor closes", lambda: not editor.shown(),
               action=lambda: harness.press_button(s, editor, "OK"), timeout=20)
        self.edited.append(item)
        record = s.step("the change to %r reaches the stand-in" % item["name"],
                        "a POST to users/me/commands with its record, the change queue empty",
                        lambda: not harness.changequeue(s) and
                        (harness.records_of(harness.posted_records(s, mark), item) or [None])[0], timeout=60,
                        seen=lambda: "queued %r; posted %r" % (harness.queued_records(s),
                                                               harness.posted_records(s, mark)))
        s.step("the record of %r holds exactly %s" % (item["name"], what), "the fields %r" % sorted(fields),
               lambda: harness.record_fields(record, item) == set(fields), timeout=1,
               seen=lambda: "fields %r of the record %s" % (sorted(harness.record_fields(record, item)),
                                                            json.dumps(record)), known_fault=fields_fault)
        s.step("the stand-in's %r has %s" % (item["name"], what), "the new values served",
               lambda: holds(served_item(s, item)), timeout=10,
               seen=lambda: json.dumps(served_item(s, item)), known_fault=value_fault)

    # -- the edits

    def note(self):
        s = self.s
        item = fullest(self.served["Note"])
        editor = self.open(item)
        s.step("type a sentence at the end of the body", "the sentence shown in the editor",
               lambda: s.find_text("Bring the blue umbrella", editor),
               action=lambda: (s.key("ctrl+End", "Return", into=editor), s.type("Bring the blue umbrella")))
        # The caret to the word's end, then the word selected from the keys.
        # The selection reads light on dark: its neighbours tell the sentence is whole.
        s.step("select 'blue' with the keys, Ctrl+B", "the sentence around the selected word still shown",
               lambda: s.find_text("Bring the", editor) and s.find_text("umbrella", editor),
               action=lambda: s.key("ctrl+Left", "Left", "ctrl+shift+Left", "ctrl+b", into=editor))
        s.step("a bulleted list (Ctrl+8) of two lines", "both lines shown",
               lambda: s.find_text("Pack snacks", editor) and s.find_text("Charge the phone", editor),
               action=lambda: (s.key("End", "Return", "ctrl+8", into=editor), s.type("Pack snacks"),
                               s.key("Return"), s.type("Charge the phone")))
        fields = {"text"} | (set() if item["properties"].get("rich") else {"rich"})

        def holds(now):
            text = re.sub(r"\s+", " ", now["properties"].get("text", ""))
            return (now["properties"].get("rich") is True and "Bring the <b>blue</b> umbrella" in text and
                    re.search(r"<ul><li>Pack snacks</li><li>Charge the phone</li></ul>", text) is not None and
                    all(w in text for w in re.findall(r"\w{6,}", item["properties"].get("text", ""))[:5]))
        self.ok(editor, item, fields, holds, "the note's new text (a bold word, a bulleted list)")

    def checklist(self):
        s = self.s
        item = max(self.served["GeneralList"], key=lambda i: len(i["properties"].get("items", [])))
        entries = [(e.get("name", ""), bool(e.get("properties", {}).get("complete")))
                   for e in item["properties"]["items"]]
        names = [n for n, _ in entries]
        undone = [n for n, done in entries if not done]
        tick = undone[0]
        mover = next(n for n in reversed(undone) if n != tick and names.index(n) >= 2)
        gone = next(n for n in undone + names if n not in (tick, mover))
        added = "Sun hat"
        order = list(names)
        at = order.index(mover)
        order.insert(at - 2, order.pop(at))
        order.remove(gone)
        editor = self.open(item)

        def click_left_of(name, dx):
            box = s.wait("the entry %r" % name, lambda: s.find_text(name, editor), 20)
            harness.click_point(s, box[0] + dx, box[1] + box[3] // 2)
        s.step("tick %r with a click on its box" % tick, "the entry still shown", lambda: s.find_text(tick, editor),
               action=lambda: click_left_of(tick, -23))
        s.step("move %r up twice with Ctrl+Up" % mover, "the entry shown", lambda: s.find_text(mover, editor),
               action=lambda: (click_left_of(mover, 10), s.key("ctrl+Up", "ctrl+Up")))

        def delete():
            left, _, width, _ = editor.geometry()
            box = s.wait("the entry %r" % gone, lambda: s.find_text(gone, editor), 20)
            harness.click_point(s, left + width - 62, box[1] + box[3] // 2)
        question = s.step("the trash button of %r" % gone, "the 'Confirm delete' question",
                          lambda: (s.windows("^Confirm delete$") or [None])[-1], action=delete, timeout=20)
        s.step("Yes: %r deleted" % gone, "the question gone, the entry no longer shown",
               lambda: not question.shown() and not s.find_text(gone, editor),
               action=lambda: harness.press_button(s, question, "Yes"), timeout=20)
        s.step("New Item, %r typed" % added, "the new entry shown", lambda: s.find_text(added, editor),
               action=lambda: (harness.press_button(s, editor, "New Item"), s.type(added)))

        def holds(now):
            got = [(e.get("name"), bool(e.get("properties", {}).get("complete")))
                   for e in now["properties"].get("items", [])]
            return ([n for n, _ in got if n != added] == order and (added, False) in got and (tick, True) in got)
        self.ok(editor, item, {"entry.complete", "delete", "create CheckListItem", "entry.name", "items"}, holds,
                "the entries ticked, moved, deleted and added")

    def task(self):
        s = self.s
        item = fullest([i for i in self.served["Task"] if i["properties"].get("hasDueDate")])
        due = ms(item["properties"]["date"]["properties"]["date"])
        shown = lambda when: datetime.datetime.fromtimestamp(when / 1000, datetime.timezone.utc).strftime("%Y-%m-%d")
        editor = self.open(item)

        def later():
            box = s.wait("the due date %s" % shown(due), lambda: s.find_text(shown(due), editor), 20)
            harness.click_point(s, box[0] + box[2] - 6, box[1] + box[3] // 2)
            s.key("Up")
        # The day field stays selected (light on dark): its weekday button tells the new date.
        weekday = DAY_BOXES[datetime.datetime.fromtimestamp((due + DAY) / 1000, datetime.timezone.utc).weekday()]
        s.step("a click on the due date's day, Up", "the picker's weekday button shows %s" % weekday,
               lambda: shows_exactly(s, editor, weekday), action=later, timeout=20,
               seen=lambda: s.text(editor))
        self.ok(editor, item, {"entry.date"},
                lambda now: ms(now["properties"]["date"]["properties"]["date"]) == due + DAY,
                "the due date a day later")

    def wine(self):
        s = self.s
        item = fullest(self.served["Wine"])
        editor = self.open(item)

        def typed():
            box = s.wait("the price", lambda: s.find_text("%.2f" % item["properties"]["price"], editor), 20)
            harness.click_point(s, box[0] + box[2] // 2, box[1] + box[3] // 2)
            s.key("ctrl+a")
            s.type("12.5")
        # Read once the field is left: the focused box, caret and frame, reads
        # poorly. A price reformatted at each key would read "521.00" here.
        s.step("the price typed key by key: 12.5, then Tab", "the Price box shows 12.50",
               lambda: shows_exactly(s, editor, "12.50"), action=lambda: (typed(), s.key("Tab")),
               timeout=10, seen=lambda: s.text(editor))
        self.ok(editor, item, {"price"}, lambda now: now["properties"].get("price") == 12.5, "the price 12.50")

    def event(self):
        s = self.s
        item = fullest(self.served["Appointment"])
        start = ms(item["properties"]["date"]["properties"]["date"])
        day = datetime.datetime.fromtimestamp(start / 1000, datetime.timezone.utc).weekday()
        editor = self.open(item)

        def repeat_button():
            # From the Location box, Shift+Tab reaches the Repeat row's button.
            where = " ".join(item["properties"]["where"].split()[-2:])
            box = s.wait("the location", lambda: s.find_text(where, editor), 20)
            harness.click_point(s, box[0] + box[2] // 2, box[1] + box[3] // 2)
            s.key("shift+Tab", "space")
        dialog = s.step("the Repeat row's button, from the keyboard", "the 'Repeat Frequency' dialog",
                        lambda: (s.windows("^Repeat Frequency$") or [None])[-1], action=repeat_button, timeout=20)
        # Weekly ticks the event's own weekday, whatever today is.
        days = {day}
        s.step("Weekly, on %s alone" % DAY_BOXES[day], "the dialog's weekly row",
               lambda: s.find_text("weeks on", dialog), action=lambda: harness.press_button(s, dialog, "Weekly"))
        s.step("OK in Repeat Frequency", "the dialog gone, the editor's Repeat row says weekly",
               lambda: not dialog.shown() and [w for w in s.words(editor) if "week" in w["text"].lower()],
               action=lambda: harness.press_button(s, dialog, "OK"), timeout=20, seen=lambda: s.text(editor))

        def holds(now):
            rule = now["properties"].get("frequency", {}).get("properties", {})
            return rule.get("repeat") == "Weekly" and all(rule.get("repeatOn" + WEEKDAYS[d]) is True for d in days)
        fields = {"entry.repeat"} | {"entry.repeatOn" + WEEKDAYS[d] for d in days}
        self.ok(editor, item, fields, holds, "a weekly repeat")

    def picker(self, kind, entry, title, prop, choices, current, expect_value):
        """Through the editor's properties button, the picker `entry` of
        the menu; in its other list a filter typed, Return on the match,
        Escape; OK. `choices`: what the other list holds (sorted as shown);
        the one chosen is the first that the filter's text and its last
        letter alone both find first."""
        s = self.s
        item = fullest(self.served[kind])
        other = [c for c in sorted(choices, key=str.lower) if c not in current]

        def first_with(text):
            return next((c for c in other if text.lower() in c.lower()), None)
        # Typed: the start of the name, never the whole of it (the filter box
        # must read apart from the list's rows).
        part = lambda c: c[:min(4, len(c) - 1)]
        chosen = next(c for c in other if first_with(part(c)) == c and first_with(part(c)[-1]) == c)
        typed = part(chosen)
        editor = self.open(item)

        def open_picker():
            left, top, width, _ = editor.geometry()
            before = set(s.popups())
            harness.click_point(s, left + width - 28, top + 27)
            # The button's tooltip may pop up too: the menu is the pop-up that shows the entry.
            box = s.wait("the properties menu's %r" % entry, lambda: next(
                (b for b in (s.find_text(entry, p) for p in set(s.popups()) - before) if b), None), 20)
            harness.click_point(s, box[0] + box[2] // 2, box[1] + box[3] // 2)

        def opened(note=""):
            return s.step("the properties button, %s%s" % (entry, note), "the %r dialog" % title,
                          lambda: (s.windows("^%s$" % title) or [None])[-1], action=open_picker, timeout=20)

        # The rows that its last letter alone would leave beside the chosen one.
        last_only = [c for c in other if typed[-1].lower() in c.lower() and typed.lower() not in c.lower()]

        def narrowed(dialog):
            """The other list narrowed by the whole text: filtered ("(more...)"
            shown) and none of the rows its last letter alone keeps (read on
            plain rows; the filter box and the selected row read poorly); or
            the box reads as holding it."""
            words = s.words(dialog)
            if [w for w in words if SEP.sub("", w["text"].lower()) == typed.lower()]:
                return True
            left = dialog.geometry()[0] + dialog.geometry()[2] // 2
            right = {SEP.sub("", w["text"].lower()) for w in words if w["box"][0] > left}
            return "(more...)" in {w["text"] for w in words} and \
                not any(SEP.sub("", c.lower()) in right for c in last_only)

        def filtered(dialog, note=""):
            s.step("Tab to the other list, %r typed%s" % (typed, note),
                   "the other list narrowed by %r (not by its last letter: %r gone)" % (typed, last_only),
                   lambda: narrowed(dialog),
                   action=lambda: (s.key("Tab", "Tab", into=dialog), s.type(typed)), timeout=10,
                   seen=lambda: s.text(dialog))
            left = dialog.geometry()[0] + dialog.geometry()[2] // 2

            def highlight():
                return harness.colour_box(s, harness.HIGHLIGHT, dialog)
            s.step("only the list with the focus shows a chosen row%s" % note,
                   "the selection colour in the other list alone", lambda: highlight() and highlight()[0] > left,
                   timeout=10, seen=lambda: "the selection colour at %r; the lists part at x=%d" % (highlight(), left))
            s.step("Return on the match%s" % note, "%r in the current list" % chosen,
                   lambda: [w for w in shows_exactly(s, dialog, chosen) if w["box"][0] < left],
                   action=lambda: s.key("Return"), timeout=10, seen=lambda: s.text(dialog))
        dialog = opened()
        filtered(dialog)
        rest = [c for c in other if c != chosen][:1]
        left = dialog.geometry()[0] + dialog.geometry()[2] // 2
        s.step("Escape clears the filter", "the dialog still open, the other list whole again (%r shown)" % rest,
               lambda: dialog.shown() and all(w["box"][0] > left for r in rest
                                              for w in shows_exactly(s, dialog, r)) and
               all(shows_exactly(s, dialog, r) for r in rest),
               action=lambda: s.key("Escape"), timeout=5)
        if not dialog.shown():
            # As a person would: the dialog again, the choice again.
            dialog = opened(", again")
            filtered(dialog, ", again")
        s.step("OK in %s" % title, "the dialog gone", lambda: not dialog.shown(),
               action=lambda: harness.press_button(s, dialog, "OK"), timeout=20)
        self.ok(editor, item, {prop}, lambda now: expect_value(now, chosen), "%s with %r" % (prop, chosen))

    def tags(self):
        everyone = {t for i in harness.served_items(self.s).values() if not i.get("deleted")
                    for t in i.get("properties", {}).get("tags", []) or []}
        item = fullest(self.served["Business"])
        current = set(item["properties"].get("tags", []))
        self.picker("Business", "Tags...", "Edit Tags", "tags", everyone, current,
                    lambda now, chosen: set(now["properties"].get("tags", [])) == current | {chosen})

    def notebooks(self):
        books = {harness.bare_uuid(i["uuid"]): i["name"] for i in harness.served_items(self.s).values()
                 if i["type"] == "/Type(Workbook)/" and not i.get("deleted")}
        item = fullest(self.served["Person"])
        current = {harness.bare_uuid(w) for w in item["properties"].get("workbooks", [])}

        def holds(now, chosen):
            ids = {harness.bare_uuid(w) for w in now["properties"].get("workbooks", [])}
            return {books.get(w) for w in ids} == {books[w] for w in current} | {chosen}
        self.picker("Person", "Notebooks...", "Edit Notebooks", "workbooks", books.values(),
                    {books[w] for w in current if w in books}, holds)


def scenario(s):
    frame = harness.authorise(s)
    harness.home_shows_notebooks(s, frame)
    served = harness.editable_items(s)
    labels = harness.all_my_stuff_by_title(s, frame)
    start = s.standin.mark()
    began = time.monotonic()
    e = editing_t(s, frame, labels, served)
    for edit in (e.note, e.checklist, e.task, e.wine, e.event, e.tags, e.notebooks):
        edit()
    print("the edits took %.0f s" % (time.monotonic() - began), flush=True)

    # One more round (F5): nothing goes out twice.
    after = len(s.program.log())
    s.step("F5 synchronises again", "the round's end in the log", lambda: harness.sync_round_done(s.program, after),
           action=lambda: s.key("F5", into=frame), timeout=60)

    def once():
        posted = harness.posted_records(s, start)
        return all(len(harness.records_of(posted, i)) == 1 for i in e.edited) and \
            len(posted) == len(e.edited) and not harness.changequeue(s)
    s.step("each change reached the stand-in once", "one record per edited item, %d in all" % len(e.edited),
           once, timeout=5, seen=lambda: json.dumps(harness.posted_records(s, start)))
    harness.exit_from_home(s, frame)


harness.main(scenario)
