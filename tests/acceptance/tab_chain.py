#!/usr/bin/python3
"""The keyboard's way through the main frame, as a person meets it:

  Tab on the home screen leaves the keys with the tiles. In a notebook and
  in All My Stuff, Tab from a list row goes to the summary pane, then to
  the "Sort:" choice, marked in the selection colour, then back to the
  list; Shift+Tab from the list to the choice. No Tab lands on the status
  bar's alert indicator, which shows nothing and takes no key.
  A filter typed into a notebook's summary pane ends with the view: F2
  shows All My Stuff's pane whole, with no search box, and so it stays
  after the home screen and back; the list's own filter does the same.
  A press on a tile that opens nothing leaves it selected, marked in the
  selection colour, with the keys: Right moves the mark to the next tile,
  Return opens that one.

Where the keys go is read from the debug log (each window's key handler
logs every key it gets; Shift is the probe, which no window acts on) and
from the screen."""

import time

import harness
from harness import failure_t

NOTEBOOK = "Home"
# Typed into the summary pane: it keeps "Note" and hides the count lines.
PANE_FILTER = "no"
# Typed into the list: it keeps some of the notebook's rows.
LIST_FILTER = "app"
HANDLERS = {
    "home": "homewindow_t::onKeyDownHome",
    "pane": "summarywindow_t::onKeyDown",
    "list": "contentlistwindow_t::onKeyDown",
}


def readable(items):
    # A done task's title is struck through: the screen cannot be read for it.
    return [i["name"] for i in items if i.get("name") and
            not (i["type"] == "/Type(Task)/" and i.get("properties", {}).get("complete"))]


def probe(s, frame, where, keys):
    """An action and its check: `keys`, then Shift, which must reach the
    window `where` names (its key handler's line in the debug log)."""
    count = []

    def action():
        for key in keys:
            s.key(key, into=frame)
            time.sleep(0.3)
        count[:] = [harness.log_count(s.program, HANDLERS[where])]
        s.key("shift", into=frame)

    def reached():
        return count and harness.log_count(s.program, HANDLERS[where]) > count[0]
    return action, reached


def keys_seen(s, since):
    """The key handlers' lines since a log length, for reports."""
    return [line.strip() for line in s.program.log()[since:] if "::onKeyDown" in line]


def pane_region(s, frame):
    left, top, _, h = frame.geometry()
    return harness.region_t((left + 60, top + 90, 200, h - 130))


def sort_mark(s, frame):
    """The selection colour's bar under the "Sort:" choice (at the top right
    of the view, above the list's rows), or None."""
    left, top, w, _ = frame.geometry()
    return harness.colour_box(s, harness.HIGHLIGHT, harness.region_t((left + w * 6 // 10, top + 60, w * 4 // 10, 75)),
                              least=(60, 3))


def at_home(s, frame):
    """Whether the screen shows the home screen's tiles."""
    tiles = ["All My Stuff"] + s.standin.notebooks()
    return set(tiles) <= harness.titles_shown(s, tiles, frame)


def go_home(s, frame):
    """View > Home Screen, then the tiles: a notebook's heading names it too,
    so a click on its name before the tiles show would land on the heading."""
    harness.pick_with_mouse(s, frame, "View", "Home Screen")
    s.wait("the home screen", lambda: at_home(s, frame), 30)


def tile_mark(s, frame, name):
    """The selection colour's ring around the tile named `name`, or None."""
    box = s.find_text(name, frame)
    if box is None:
        return None
    x, y, w, h = box
    middle = x + w // 2
    return harness.colour_box(s, harness.HIGHLIGHT, harness.region_t((middle - 46, y - 70, 92, h + 140)),
                              least=(60, 60))


def tab_chain(s, frame, view, row):
    """Steps: from a click on the list's row, Tab by Tab round the view."""
    s.step("%s: a click on the row %r" % (view, row), "the row focused, no search box",
           lambda: harness.same_title(harness.focused_title(s, frame), row) and harness.search_box(s, frame) is None,
           action=lambda: harness.click_row(s, frame, row), timeout=20,
           seen=lambda: "focused %r" % harness.focused_title(s, frame))
    mark = [0]

    def chain_step(name, expect, where, keys, check=None):
        action, reached = probe(s, frame, where, keys)
        s.step("%s: %s" % (view, name), expect, (lambda: reached() and check()) if check else reached,
               action=lambda: (mark.__setitem__(0, len(s.program.log())), action()), timeout=15,
               seen=lambda: "keys reached %r; mark under Sort: %r" % (keys_seen(s, mark[0]), sort_mark(s, frame)))

    chain_step("Tab from the list", "the keys in the summary pane (not the alert indicator)", "pane", ["Tab"])
    s.step("%s: Tab from the summary pane" % view, "the Sort choice marked in the selection colour",
           lambda: sort_mark(s, frame), action=lambda: s.key("Tab", into=frame), timeout=10,
           seen=lambda: "mark under Sort: %r" % (sort_mark(s, frame),))
    chain_step("Tab from the Sort choice", "the keys in the list, its row focused again", "list", ["Tab"],
               check=lambda: harness.same_title(harness.focused_title(s, frame), row) and not sort_mark(s, frame))
    s.step("%s: Shift+Tab from the list" % view, "the Sort choice marked again",
           lambda: sort_mark(s, frame), action=lambda: s.key("shift+Tab", into=frame), timeout=10)
    chain_step("Shift+Tab from the Sort choice", "the keys in the summary pane", "pane", ["shift+Tab"],
               check=lambda: not sort_mark(s, frame))
    chain_step("Shift+Tab from the summary pane", "the keys in the list again", "list", ["shift+Tab"])


def scenario(s):
    frame = harness.authorise(s)
    harness.home_shows_notebooks(s, frame)

    # -- the home screen: its tiles are its one control
    mark = [0]
    action, reached = probe(s, frame, "home", ["Tab"])
    s.step("home screen: Tab", "the keys still with the tiles (not the alert indicator)", reached,
           action=lambda: (mark.__setitem__(0, len(s.program.log())), action()), timeout=15,
           seen=lambda: "keys reached %r" % keys_seen(s, mark[0]))

    # -- a notebook and All My Stuff, Tab by Tab
    inside = readable(harness.newest_first(harness.list_items(s, NOTEBOOK)))
    everything = readable(harness.newest_first(harness.list_items(s)))
    harness.open_notebook(s, frame, NOTEBOOK)
    tab_chain(s, frame, NOTEBOOK, inside[1])
    s.step("F2 opens All My Stuff", "its heading", lambda: harness.heading_shows(s, frame, "All My Stuff"),
           action=lambda: s.key("F2", into=frame), timeout=30)
    tab_chain(s, frame, "All My Stuff", everything[1])

    # -- the summary pane's filter ends with its view
    go_home(s, frame)
    harness.open_notebook(s, frame, NOTEBOOK)
    pane = pane_region(s, frame)
    s.step("%r typed into the summary pane" % PANE_FILTER, "only its matches: 'Note' and 'more...', no 'Everything'",
           lambda: s.shows("more...", pane) and s.shows("Note", pane) and not s.shows("Everything", pane),
           action=lambda: (s.click_text("Flagged/Liked", pane), time.sleep(0.5), s.type(PANE_FILTER, into=frame)),
           timeout=20, seen=lambda: s.text(pane))
    s.step("Tab closes the pane's search box", "no search box", lambda: harness.search_box(s, frame) is None,
           action=lambda: s.key("Tab", into=frame), timeout=10)

    def pane_whole():
        words = s.words(pane)
        return (s.find_text("Everything", words=words) and s.find_text("Flagged/Liked", words=words) and
                not s.find_text("more...", words=words) and harness.search_box(s, frame) is None)
    s.step("F2: All My Stuff's summary pane", "every line ('Everything', 'Flagged/Liked'), no 'more...', no box",
           pane_whole, action=lambda: s.key("F2", into=frame), timeout=30,
           seen=lambda: "search box %r; the pane: %s" % (harness.search_box(s, frame), s.text(pane)))
    s.step("the home screen and F2 again", "All My Stuff's summary pane still whole", pane_whole,
           action=lambda: (harness.pick_with_mouse(s, frame, "View", "Home Screen"),
                           s.wait("the home screen", lambda: at_home(s, frame), 20),
                           s.key("F2", into=frame)),
           timeout=30, seen=lambda: "search box %r; the pane: %s" % (harness.search_box(s, frame), s.text(pane)))

    # -- the list's filter ends with its view too, back in the same notebook
    kept = [t for t in inside if harness.filter_keeps(t, LIST_FILTER)]
    hidden = [t for t in inside[:6] if not harness.filter_keeps(t, LIST_FILTER)]
    if not kept or not hidden:
        raise failure_t("the filter %r must keep some of %r and hide others" % (LIST_FILTER, inside))
    go_home(s, frame)
    harness.open_notebook(s, frame, NOTEBOOK)
    s.step("%r typed into the list" % LIST_FILTER, "the 'more...' row below its matches",
           lambda: s.shows("more...", frame),
           action=lambda: (harness.click_row(s, frame, inside[0]), s.type(LIST_FILTER, into=frame)), timeout=20)
    go_home(s, frame)
    s.step("the notebook opened again", "its rows %r, no 'more...', no search box" % hidden[:2],
           lambda: set(hidden[:2]) <= harness.titles_shown(s, hidden[:2], frame) and not s.shows("more...", frame)
           and harness.search_box(s, frame) is None,
           action=lambda: s.click_text(NOTEBOOK, frame), timeout=30,
           seen=lambda: "search box %r; %s" % (harness.search_box(s, frame), s.text(frame)))

    # -- a press on a tile that opens nothing: the tile selected, with the keys
    go_home(s, frame)
    books = [n for _, n in harness.notebook_order(s)]
    first, second = books[1], books[2]

    def long_press():
        s.wait("the home screen", lambda: at_home(s, frame), 20)
        x, y, w, h = s.wait("the tile %r" % first, lambda: s.find_text(first, frame), 20)
        s.pointer_to(x + w // 2, y + h // 2)
        s.xdotool("mousedown", "1")
        time.sleep(2.5)
        s.xdotool("mouseup", "1")
    s.step("a press held on the tile %r" % first, "the tile ringed in the selection colour, still the home screen",
           lambda: tile_mark(s, frame, first) and at_home(s, frame), action=long_press, timeout=10,
           seen=lambda: "rings: %r %r" % (tile_mark(s, frame, first), tile_mark(s, frame, second)))
    action, reached = probe(s, frame, "home", ["Right"])
    s.step("Right", "the ring on the next tile %r" % second,
           lambda: reached() and tile_mark(s, frame, second) and not tile_mark(s, frame, first),
           action=action, timeout=10,
           seen=lambda: "rings: %r %r" % (tile_mark(s, frame, first), tile_mark(s, frame, second)))
    s.step("Return", "the notebook %r open" % second, lambda: harness.heading_shows(s, frame, second),
           action=lambda: s.key("Return", into=frame), timeout=30)

    harness.exit_from_home(s, frame)


harness.main(scenario)
