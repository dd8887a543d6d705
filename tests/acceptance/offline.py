#!/usr/bin/python3
"""Scenario 7, offline: File > Work Offline from the keyboard, a note
renamed in its editor; nothing goes out and the change waits in the
profile's "changequeue". File > Work Online: the change goes out within the
sync delay (a few seconds after a change, as the AutoSync page promises);
then it is served back with the new name."""

import time

import harness

NEW_NAME = "Renamed while offline"
# A change goes out five seconds after it is made; a loaded machine is
# given more.
SYNC_DELAY = 30
# How long nothing may go out while offline: well past the sync delay.
QUIET = 15


def a_note(s):
    """A note the stand-in serves in a notebook: (its id, name, notebook's name)."""
    items = harness.served_items(s)
    books = {k: i["name"] for k, i in items.items() if i["type"] == "/Type(Workbook)/" and not i.get("deleted")}
    for uuid, item in sorted(items.items(), key=lambda kv: kv[1].get("name", "")):
        if item["type"] != "/Type(Note)/" or item.get("deleted") or not item.get("name"):
            continue
        for book in item.get("properties", {}).get("workbooks") or []:
            if isinstance(book, str) and harness.bare_uuid(book) in books:
                return uuid, item["name"], books[harness.bare_uuid(book)]
    raise harness.failure_t("the stand-in serves no note in a notebook")


def scenario(s):
    frame = harness.authorise(s)
    harness.home_shows_notebooks(s, frame)
    uuid, name, notebook = a_note(s)

    s.step("File > Work Offline from the keyboard (Alt+F, o)", "the title says offline",
           lambda: "(offline)" in frame.title(), action=lambda: s.menu(frame, "alt+f", "o"), timeout=20,
           seen=lambda: frame.title())
    mark = s.standin.mark()
    queued_before = len(harness.changequeue(s))

    harness.open_notebook(s, frame, notebook)
    editor = s.step("Items > Edit on %r (the row's pop-up menu)" % name, "the 'Item Editor' with the note",
                    lambda: s.is_active(r"^Item Editor$"),
                    action=lambda: harness.context_menu(s, name, frame, "e"), timeout=30)

    def rename():
        s.click_text(name, editor)
        s.key("ctrl+a")
        s.type(NEW_NAME)
    s.step("the title replaced with keys", "the new title on the editor", lambda: s.shows(NEW_NAME, editor),
           action=rename, timeout=20, seen=lambda: s.text(editor))
    s.step("OK (Alt+O)", "the editor closed", lambda: not editor.shown(),
           action=lambda: s.key("alt+o", into=editor), timeout=20)
    s.step("the change waits in \"changequeue\"", "a change record with the new name",
           lambda: any(NEW_NAME in record for record in harness.changequeue(s)[queued_before:]), timeout=30,
           seen=lambda: harness.changequeue(s))

    started = time.monotonic()

    def quiet():
        sent = s.standin.requests(mark)
        if sent:
            raise harness.failure_t("requests went out while offline: %r" % [(r["method"], r["path"]) for r in sent])
        return time.monotonic() - started > QUIET
    s.step("no request goes out while offline", "no request in %d s" % QUIET, quiet, timeout=QUIET + 10)
    # The edited row keeps the focus, light on the highlight, which OCR reads
    # poorly: Home moves the focus to the first row.
    s.step("the list shows the new name (Home: the focus on the first row)", "the renamed note listed",
           lambda: s.shows(NEW_NAME, frame), action=lambda: s.key("Home", into=frame), timeout=30,
           seen=lambda: s.text(frame))

    def renamed_sent():
        return any(c[:3] == ["set", c[1], "name"] and len(c) > 3 and c[3] == NEW_NAME and
                   harness.bare_uuid(c[1]) == uuid for c in harness.sent_commands(s, mark))
    s.key("Escape", into=frame)
    harness.home_shows_notebooks(s, frame, "Escape: back on the home screen")
    s.step("File > Work Online from the keyboard (Alt+F, o)", "the title no longer says offline",
           lambda: "(offline)" not in frame.title(), action=lambda: s.menu(frame, "alt+f", "o"), timeout=20,
           seen=lambda: frame.title())
    s.step("the change goes out within the sync delay", "the rename posted within %d s" % SYNC_DELAY,
           renamed_sent, timeout=SYNC_DELAY, seen=lambda: harness.sent_commands(s, mark))
    s.step("served back renamed, the queue empty", "the stand-in's note named %r, no change waiting" % NEW_NAME,
           lambda: harness.served_items(s)[uuid].get("name") == NEW_NAME and
           not harness.changequeue(s)[queued_before:], timeout=60,
           seen=lambda: (harness.served_items(s)[uuid].get("name"), harness.changequeue(s)))
    s.quit_checked("File > Exit from the keyboard (Alt+F, x)", lambda: s.menu(frame, "alt+f", "x"))


harness.main(scenario)
