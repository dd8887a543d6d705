#!/usr/bin/python3
"""Scenario 5, untouched editors: every item of the demo account as served
(not deleted, of every type with an editor), opened with Items > Edit from
the keyboard in All My Stuff's view of its type (sorted by title: Home, Down
to its row, F10 and the Items menu), OK pressed without touching anything:
no change record ("changequeue" stays empty) and no POST to
users/me/commands. Then each opened again and Cancel pressed: no question.
The editor's title box (read on the screen) shows which item opened."""

import time

import harness

QUESTION_TITLE = r"^Confirm\?$"
SYNC_DELAY = 5  # seconds from a change record to its round


def open_each(s, frame, labels, label, items, after):
    """Opens each of `items` (in the view's title order) in turn from the
    type's view; `after(item, editor)` presses a button and judges it. The
    rows are walked from Home, so a list that redraws under the walk still
    opens the wanted row."""
    s.step("the %s view" % label, "the %r items listed, the first, %r, shown" % (label, items[0]["name"]),
           lambda: s.find_text(items[0]["name"], frame),
           action=lambda: harness.click_point(s, *labels[label]), timeout=30, seen=lambda: s.text(frame))
    # A click on the first row gives the list the keyboard focus.
    s.step("the first %s row clicked" % label, "the list focused on its row", lambda: True,
           action=lambda: harness.press_button(s, frame, items[0]["name"]))
    for row, item in enumerate(items):
        holder = {}

        def open_row(row=row):
            s.key("Home", *(["Down"] * row), into=frame)
            holder["editor"] = harness.edit_from_menu_bar(s, frame)

        def opened(item=item):
            editor = holder.get("editor")
            others = [i["name"] for i in items]
            return editor is not None and harness.editor_shows(s, editor, item["name"], others) and editor
        editor = s.step("%s row %d: Home, Down x%d, Items > Edit" % (label, row + 1, row),
                        "the editor of %r" % item["name"], opened, action=open_row, timeout=20,
                        seen=lambda: "the editor's title box reads %r" % (
                            harness.editor_name(s, holder["editor"]) if holder.get("editor") else None))
        after(item, editor)


def scenario(s):
    frame = harness.authorise(s)
    harness.home_shows_notebooks(s, frame)
    served = harness.editable_items(s)
    everything = [i for items in served.values() for i in items]
    order = sorted(served, key=lambda k: harness.TYPE_LABELS[k])

    labels = harness.all_my_stuff_by_title(s, frame)
    mark = s.standin.mark()
    started = time.monotonic()

    # -- OK on each, untouched
    def ok_untouched(item, editor):
        s.step("OK on %r untouched" % item["name"], "the editor closes",
               lambda: not editor.shown(), action=lambda: harness.press_button(s, editor, "OK"), timeout=20)
    for kind in order:
        open_each(s, frame, labels, harness.TYPE_LABELS[kind], served[kind], ok_untouched)
    print("OK on %d items in %.0f s" % (len(everything), time.monotonic() - started), flush=True)

    # A record queued by the last OK goes out one sync delay later; the
    # queue must be empty and stay so past that delay.
    settled = {}

    def quiet():
        if harness.changequeue(s):
            settled.pop("since", None)
            return False
        settled.setdefault("since", time.monotonic())
        return time.monotonic() - settled["since"] > SYNC_DELAY * 3
    s.step("the change queue settles", "no row waiting in \"changequeue\" for %d s" % (SYNC_DELAY * 3), quiet,
           timeout=120, seen=lambda: "%d rows waiting" % len(harness.changequeue(s)))
    posted = harness.posted_records(s, mark)
    # A product's tracking number is an item of its own: a record that
    # creates one counts as the product editor's.
    made_tracking = [r for r in posted if any(c[:2] == ["create", "TrackingNumber"] for c in r)]
    for kind in order:
        label = harness.TYPE_LABELS[kind]

        def nothing(kind=kind):
            if kind == "Product" and made_tracking:
                return False
            return not [i["name"] for i in served[kind]
                        if harness.records_of(posted, i) or harness.records_of(harness.queued_records(s), i)]

        def which(kind=kind):
            return "; ".join(["%s: %s" % (i["name"], sorted(set().union(
                *[harness.record_fields(r, i) for r in harness.records_of(posted, i)])))
                for i in served[kind] if harness.records_of(posted, i)] +
                (["%d new tracking numbers" % len(made_tracking)] if kind == "Product" and made_tracking else []))
        s.step("untouched OK on every %s records nothing" % label,
               "no change record and no POST for the %d %s items" % (len(served[kind]), label), nothing,
               timeout=1, seen=which)
    s.step("no other change record posted", "every POST to users/me/commands is one of those items'",
           lambda: all(r in made_tracking or any(harness.records_of([r], i) for i in everything) for r in posted),
           timeout=1, seen=lambda: [r for r in posted if r not in made_tracking and
                                    not any(harness.records_of([r], i) for i in everything)])

    # -- Cancel on each, untouched: no question
    started = time.monotonic()
    asked = {}

    def cancel_untouched(item, editor):
        def closed():
            question = s.windows(QUESTION_TITLE)
            if question:
                asked.setdefault(item["name"], True)
                # Discarded, so that the walk goes on; the type's step fails.
                s.click_text("Yes", question[-1])
                return False
            return not editor.shown()
        s.step("Cancel on %r untouched" % item["name"], "the editor closes without a question", closed,
               action=lambda: harness.press_button(s, editor, "Cancel"), timeout=20)
    for kind in order:
        label = harness.TYPE_LABELS[kind]
        open_each(s, frame, labels, label, served[kind], cancel_untouched)
        s.step("Cancel asks nothing on any %s" % label, "no 'Confirm?' question",
               lambda kind=kind: not [i for i in served[kind] if i["name"] in asked], timeout=1,
               seen=lambda kind=kind: "asked on %r" % [i["name"] for i in served[kind] if i["name"] in asked])
    print("Cancel on %d items in %.0f s" % (len(everything), time.monotonic() - started), flush=True)
    harness.exit_from_home(s, frame)


harness.main(scenario)
