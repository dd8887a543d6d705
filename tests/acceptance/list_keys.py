#!/usr/bin/python3
"""Scenario 3, the Items menu's keys in the list: with a row of a notebook's
content list focused (a click on it), each key does what its menu entry
does: Return views the item, Shift+Return edits it, "," toggles its
flagged state, "[" "*" "&" open its notebooks, tags and attachments, Delete
and Shift+Delete ask before removing it from the notebook and shredding it;
Alt+F opens the File menu, F10 the menu bar, Ctrl+Q quits.

Before each key the row is clicked again (a filter that a swallowed key
typed is first cleared with Escape), so that each key meets the list as a
person leaves it; every window a key opens is closed the way a person
backs out of it."""

import json
import re

import harness
from harness import failure_t

NOTEBOOK = "Home"
EDITABLE = {"/Type(%s)/" % t for t in ("Note", "GeneralList", "Task", "Appointment", "Reminder", "Recipe", "Movie",
                                       "TVShow", "Book", "Wine", "Restaurant", "Business", "Product", "Person",
                                       "Bookmark", "File", "Photo", "Video")}


def readable(item):
    # A done task's title is struck through: the screen cannot be read for it.
    return item.get("name") and not (item["type"] == "/Type(Task)/" and item.get("properties", {}).get("complete"))


def new_windows(s, before):
    return [w for w in s.windows() if w not in before]


def new_popups(s, before):
    return [p for p in set(s.popups()) - before if p.geometry()[2] > 20]


def scenario(s):
    frame = harness.authorise(s)
    harness.home_shows_notebooks(s, frame)

    # Rows of the first screen: the newest items of the notebook.
    first = [i for i in harness.newest_first(harness.list_items(s, NOTEBOOK)) if readable(i)][:8]
    rich = [i for i in first if i["type"] in EDITABLE and i["properties"].get("tags") and
            i["properties"].get("attachments")]
    if not rich or len(first) < 2:
        raise failure_t("the notebook %r shows no item with tags and attachments among %r"
                        % (NOTEBOOK, [i["name"] for i in first]))
    item = rich[0]
    # Delete and Shift+Delete act on another row, so that a removal would leave the first one be.
    other = [i for i in first if i is not item][0]
    ident = harness.bare_uuid(item["uuid"])

    s.step("the notebook %r opened with the keys" % NOTEBOOK, "its newest items on the screen",
           lambda: {i["name"] for i in first[:3]} <= harness.titles_shown(s, [i["name"] for i in first[:3]], frame),
           action=lambda: harness.open_tile_by_keys(s, frame, NOTEBOOK), seen=lambda: s.text(frame))

    def focus(row, why):
        """A step: the row clicked, as a person puts the list back in hand."""
        def action():
            for popup in new_popups(s, set()):
                s.key("Escape")
                s.wait("the menu closed", lambda: popup not in s.popups(), 10)
            # A filter that a swallowed key typed: Escape clears it.
            if harness.search_box(s, frame) and s.shows("more...", frame):
                s.key("Escape", into=frame)
                s.wait("the filter cleared", lambda: not s.shows("more...", frame), 20)
            harness.click_row(s, frame, row["name"])
        s.step("%s: a click on %r" % (why, row["name"]), "the row shown, no search box, no other window",
               lambda: harness.search_box(s, frame) is None and s.windows() == [frame] and
               row["name"] in harness.titles_shown(s, [row["name"]], frame),
               action=action, timeout=20,
               seen=lambda: "search box %r, windows %r" % (harness.search_box(s, frame), s.windows()))

    def window_step(key, entry, title, fault=None, shows=None, close=("Escape",), answer=None, label=None):
        """A step: the key opens the entry's window (titled `title`, showing
        `shows`); then it is closed by `close` keys or a click on `answer`."""
        before = set(s.windows())

        def opened():
            found = [w for w in new_windows(s, before) if re.search(title, w.title())]
            return found and (shows is None or s.shows(shows, found[-1])) and found[-1]
        box = s.step("%s: %s" % (label or key, entry),
                     "a window %r%s" % (title, " showing %r" % shows if shows else ""),
                     opened, action=lambda: s.key(key, into=frame), timeout=15, known_fault=fault,
                     seen=lambda: "windows %r; search box %r reads %r" % (
                         [w.title() for w in s.windows()], harness.search_box(s, frame), harness.search_text(s, frame)))
        if box:
            how = "a click on %r" % answer if answer else "+".join(close)
            s.step("%s closed with %s" % (title.strip("^$"), how), "the window gone", lambda: not box.shown(),
                   action=lambda: s.click_text(answer, box) if answer else s.key(*close, into=box), timeout=20)
        else:
            # Whatever the swallowed key did stays for the next click to mend.
            for w in new_windows(s, before):
                raise failure_t("the key opened %r, not %r" % (w.title(), title))

    # -- Return and Shift+Return: View and Edit
    focus(item, "Return")
    window_step("Return", "Items > View", "^Item Viewer$", shows=item["name"])
    focus(item, "Shift+Return")
    window_step("shift+Return", "Items > Edit", "^Item Editor$", label="Shift+Return")

    # -- ",": Toggle Flagged/Liked, judged by the change it records
    flagged = bool(item["properties"].get("flagged"))
    focus(item, "Comma")

    def flag_recorded():
        commands = harness.sent_commands(s, mark[0])
        for text in harness.changequeue(s):
            try:
                commands += json.loads(text)
            except ValueError:
                pass
        return [c for c in commands if len(c) >= 4 and c[0] == "set" and harness.bare_uuid(c[1]) == ident and
                c[2] == "flagged" and c[3] is (not flagged)]
    mark = [s.standin.mark()]
    s.step(", : Items > Toggle Flagged/Liked", "a change record setting %r's \"flagged\" to %r (the profile's queue "
           "or the stand-in's requests)" % (item["name"], not flagged), flag_recorded,
           action=lambda: s.key("comma", into=frame), timeout=15,
           seen=lambda: "queue %r; search box reads %r" % (harness.changequeue(s), harness.search_text(s, frame)))

    # -- "[", "*", "&": the editors of the item's notebooks, tags and attachments
    for key, entry, title in (("bracketleft", "Items > Notebooks", "^Edit Notebooks$"),
                              ("asterisk", "Items > Tags", "^Edit Tags$"),
                              ("ampersand", "Items > Attachments", "^Edit Attachments$")):
        sign = {"bracketleft": "[", "asterisk": "*", "ampersand": "&"}[key]
        focus(item, sign)
        window_step(key, entry, title, label=sign)

    # -- Delete and Shift+Delete: they ask first; backed out with No
    focus(other, "Delete")
    window_step("Delete", "Items > Remove from Notebook", "^Confirm$", shows="Remove this item from this notebook",
                answer="No")
    focus(other, "Shift+Delete")
    window_step("shift+Delete", "Items > Shred", "^Confirm$", shows="Delete this item", answer="No",
                label="Shift+Delete")

    # -- the menu bar from the list: Alt+F and F10 open the File menu
    for key, how, fault in (("alt+f", "Alt+F", None), ("F10", "F10", None)):
        focus(item, how)
        before = set(s.popups())
        s.step("%s: the File menu opens" % how, "a menu showing 'Authorize...' and 'Exit'",
               lambda: [p for p in new_popups(s, before) if s.shows("Authorize", p)],
               action=lambda: s.key(key, into=frame), timeout=15, known_fault=fault,
               seen=lambda: "menus %r; search box reads %r" % (new_popups(s, before), harness.search_text(s, frame)))
        s.step("Escape closes any menu", "no menu shown", lambda: not new_popups(s, before),
               action=lambda: new_popups(s, before) and s.key("Escape"), timeout=10)

    # -- Ctrl+Q: File > Exit
    focus(item, "Ctrl+Q")
    s.quit_checked("Ctrl+Q: File > Exit", lambda: s.key("ctrl+q", into=frame), timeout=15)
    if s.program.running():
        s.quit_checked("File > Exit with the mouse", lambda: harness.pick_with_mouse(s, frame, "File", "Exit"))


harness.main(scenario)
