#!/usr/bin/python3
"""Scenario 2, browse: a notebook opened from the home screen with the keys
and with the mouse, "app" typed key by key to search it, Escape, the sort
order changed, Alerts and All My Stuff by their keys and their menu entries,
and Page Down through a notebook of 2,000 items to its last one.

The stand-in serves the demo account with the notebook "Archive" of BULK
items besides; every expectation comes from the items as served."""

import time

import harness
from harness import failure_t

BULK = 2000
NOTEBOOK = "Home"
SEARCH = "app"
# The number the profile stores for a notebook listed by Title (its letters TITL).
BY_TITLE = 0x5449544C


def titles(items):
    """The titles the screen can be read for: a done task's is struck through."""
    return [i["name"] for i in items if i.get("name") and
            not (i["type"] == "/Type(Task)/" and i.get("properties", {}).get("complete"))]


def list_shows_exactly(s, frame, wanted, others):
    """A check: every title of `wanted` on the screen and none of `others`."""
    def check():
        shown = harness.titles_shown(s, wanted + others, frame)
        return set(wanted) <= shown and not shown & set(others)

    def seen():
        shown = harness.titles_shown(s, wanted + others, frame)
        return "missing %r, shown though not expected %r; the search box reads %r" % (
            sorted(set(wanted) - shown), sorted(shown & set(others)), harness.search_text(s, frame))
    return check, seen


def go_home(s, frame, name):
    tiles = ["All My Stuff"] + s.standin.notebooks()
    s.step(name, "the home screen: the tiles %r, no list" % tiles,
           lambda: not s.shows("Sort:", frame) and set(tiles) <= harness.titles_shown(s, tiles, frame),
           action=lambda: harness.pick_with_mouse(s, frame, "View", "Home Screen"),
           seen=lambda: s.text(frame))


def scenario(s):
    s.standin.relaunch("--bulk", str(BULK))
    frame = harness.authorise(s)
    harness.home_shows_notebooks(s, frame)

    served = harness.list_items(s, NOTEBOOK)
    newest = titles(harness.newest_first(served))
    if len(newest) < 8:
        raise failure_t("the notebook %r holds %d named items; the scenario needs a longer list"
                        % (NOTEBOOK, len(newest)))

    # -- a notebook from the home screen: keys, then the mouse
    opened = lambda: s.shows("Sort:", frame) and harness.heading_shows(s, frame, NOTEBOOK) and \
        set(newest[:3]) <= harness.titles_shown(s, newest[:3], frame)  # noqa: E731
    list_focused = lambda: harness.same_title(harness.focused_title(s, frame), newest[0])  # noqa: E731
    s.step("Home, Right to the tile, Return: the notebook opens", "the heading %r and its newest items %r"
           % (NOTEBOOK, newest[:3]), opened, action=lambda: harness.open_tile_by_keys(s, frame, NOTEBOOK),
           seen=lambda: s.text(frame))
    s.step("the list has the keyboard focus", "its first row %r shown as focused" % newest[0], list_focused,
           timeout=10, seen=lambda: "focused %r" % harness.focused_title(s, frame))
    go_home(s, frame, "View > Home Screen with the mouse")
    s.step("a click on the notebook's tile opens it", "the heading %r and its newest items %r"
           % (NOTEBOOK, newest[:3]), opened, action=lambda: s.click_text(NOTEBOOK, frame),
           seen=lambda: s.text(frame))
    s.step("the list has the keyboard focus again", "its first row %r shown as focused" % newest[0], list_focused,
           timeout=10, seen=lambda: "focused %r" % harness.focused_title(s, frame))

    # -- the quick search, key by key
    kept = [t for t in newest if harness.filter_keeps(t, SEARCH)]
    hidden = [t for t in newest if not harness.filter_keeps(t, SEARCH)]
    if not kept or not hidden:
        raise failure_t("the search %r must keep some of %r and hide others" % (SEARCH, newest))
    check, seen = list_shows_exactly(s, frame, kept, hidden)
    keys = []
    s.step("%r typed key by key into the list" % SEARCH, "each key handled by the list (the debug log)",
           lambda: harness.log_count(s.program, "contentlistwindow_t::onKeyDown") >= keys[0] + len(SEARCH),
           action=lambda: (keys.append(harness.log_count(s.program, "contentlistwindow_t::onKeyDown")),
                           s.type(SEARCH, into=frame)), timeout=20)
    s.step("the list shows the items that match %r" % SEARCH,
           "exactly the items whose titles hold %r: %r" % (SEARCH, kept), check, timeout=20, seen=seen)
    s.step("the hidden items stand behind a 'more...' row", "the row 'more...' below the matches",
           lambda: s.shows("more...", frame), timeout=20)

    # The rebuild keeps the focused row where it stood on the screen: the
    # rows coming back above it lie above the view until Home.
    focused = harness.focused_title(s, frame)
    s.step("Escape: the filter is gone, the focused match stays in place",
           "no 'more...' row, %r still focused" % focused,
           lambda: not s.shows("more...", frame) and harness.focused_title(s, frame) == focused,
           action=lambda: s.key("Escape", into=frame), timeout=20,
           seen=lambda: "focused %r; %s" % (harness.focused_title(s, frame), s.text(frame)))
    s.step("the emptied search box closes with it", "no quick-search box on the screen",
           lambda: harness.search_box(s, frame) is None, timeout=10)
    check, seen = list_shows_exactly(s, frame, newest[:6], [])
    s.step("Home: the whole notebook from its newest item", "the newest items %r" % newest[:6], check,
           action=lambda: s.key("Home", into=frame), timeout=20, seen=seen)

    # -- the sort order, through the list's "Sort:" choice
    by_title = titles(harness.title_order(served))
    stored = lambda: s.db("SELECT value FROM numericsettings WHERE name = ?",  # noqa: E731
                          ("sort-" + harness.notebook_id(s, NOTEBOOK),))

    def choose_title():
        before = set(s.popups())
        s.click_text("Date Created", frame)
        choices = s.wait("the sort choices", lambda: [p for p in set(s.popups()) - before if p.geometry()[2] > 20], 10)
        s.click_text("Title", choices[0])

    def in_title_order():
        first = by_title[:3]
        boxes = [s.find_text(t, frame) for t in first]
        return all(boxes) and [b[1] for b in boxes] == sorted(b[1] for b in boxes) and stored() == [(BY_TITLE,)]
    s.step("Sort: Title, with the mouse", "the list starts with %r in this order; the order stored for the notebook"
           % by_title[:3], in_title_order, action=choose_title, timeout=20,
           seen=lambda: "stored %r; the screen shows %s" % (stored(), s.text(frame)))

    # -- Alerts and All My Stuff: their keys, then their menu entries. All
    # My Stuff counts every item and lists the newest first, under its age
    # group; Alerts lists the items of the profile's active alerts alone.
    everything = harness.newest_first(harness.list_items(s))
    newest_age = time.time() - harness.served_time(everything[0]["created"]) / 1000
    first_label = "In the last 24 hours" if newest_age < 23 * 3600 else None
    counted = lambda: harness.number_beside(s, "Everything", frame)  # noqa: E731

    def all_shown():
        return harness.heading_shows(s, frame, "All My Stuff") and counted() == len(everything) and \
            (first_label is None or s.shows(first_label, frame))

    def alerts_check():
        alerting = {harness.bare_uuid(row[0]) for row in s.db("SELECT uuid FROM activealerts")}
        wanted = [i["name"] for i in everything if harness.bare_uuid(i["uuid"]) in alerting and i.get("name")]
        # The newest rows of All My Stuff stand for the rest.
        others = [t for t in titles(everything)[:40] if t not in wanted]
        check, seen = list_shows_exactly(s, frame, wanted, others)
        empty = lambda: wanted or first_label is None or not s.shows(first_label, frame)  # noqa: E731
        return (lambda: harness.heading_shows(s, frame, "All My Stuff") and check() and empty()), seen
    all_expected = "the heading 'All My Stuff', 'Everything' counting %d, the newest under %r" % (
        len(everything), first_label)
    all_seen = lambda: "counted %r; the screen shows %s" % (counted(), s.text(frame))  # noqa: E731

    check, seen = alerts_check()
    s.step("F3: Alerts", "the alerts' items alone (the profile's active alerts), under 'All My Stuff'", check,
           action=lambda: s.key("F3", into=frame), timeout=20, seen=seen)
    s.step("F2: All My Stuff", all_expected, all_shown, action=lambda: s.key("F2", into=frame), timeout=20,
           seen=all_seen)
    check, seen = alerts_check()
    s.step("View > Alerts with the mouse", "the alerts' items alone, under 'All My Stuff'", check,
           action=lambda: harness.pick_with_mouse(s, frame, "View", "Alerts"), timeout=20, seen=seen)
    s.step("View > All My Stuff with the mouse", all_expected, all_shown,
           action=lambda: harness.pick_with_mouse(s, frame, "View", "All My Stuff"), timeout=20, seen=all_seen)

    # -- Page Down through the long notebook
    archive = [i.get("name", "") for i in harness.newest_first(harness.list_items(s, "Archive"))]
    if len(archive) != BULK:
        raise failure_t("the stand-in serves %d named items in 'Archive', not %d" % (len(archive), BULK))
    go_home(s, frame, "View > Home Screen again")
    handled = []
    s.step("a key on the home screen at once", "Home handled by the home screen (the debug log)",
           lambda: harness.log_count(s.program, "homewindow_t::onKeyDownHome") > handled[0],
           action=lambda: (handled.append(harness.log_count(s.program, "homewindow_t::onKeyDownHome")),
                           s.key("Home", into=frame)), timeout=10)
    s.step("a click on the tile of 'Archive' opens it", "its heading and its newest item %r" % archive[0],
           lambda: harness.heading_shows(s, frame, "Archive") and
           archive[0] in harness.titles_shown(s, archive[:1], frame),
           action=lambda: s.click_text("Archive", frame), timeout=60, seen=lambda: s.text(frame))
    pages = []
    s.step("Page Down to the end", "each press handled and the view moved, up to the last item %r" % archive[-1],
           lambda: pages and harness.same_title(harness.focused_title(s, frame), archive[-1]),
           action=lambda: pages.append(harness.page_through(s, frame)), timeout=20,
           seen=lambda: "%r presses moved the view; focused %r" % (pages, harness.focused_title(s, frame)))
    print("Page Down moved the view %d times through %d items" % (pages[0], BULK), flush=True)
    # A page holds far fewer rows than the list: many presses, each a page.
    if pages[0] < BULK // 40:
        raise failure_t("only %d presses of Page Down from the first to the last of %d items" % (pages[0], BULK))
    s.step("Home: back to the first item", "the first item %r focused" % archive[0],
           lambda: harness.same_title(harness.focused_title(s, frame), archive[0]),
           action=lambda: s.key("Home", into=frame), timeout=30,
           seen=lambda: "focused %r" % harness.focused_title(s, frame))

    s.quit_checked("File > Exit with the mouse", lambda: harness.pick_with_mouse(s, frame, "File", "Exit"))


harness.main(scenario)
