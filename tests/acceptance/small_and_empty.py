#!/usr/bin/python3
"""Keys in empty lists and windows at their smallest:

  Edit Tags on an item with no tag: Home, Page Down, End, Up and Down in
  its empty list do nothing (no assertion, the dialog still there); resized
  to 100x50 it logs nothing; Escape closes it. Edit Notebooks on an item
  another device made in no notebook: the same keys in its empty "Current
  Notebooks" list. The main frame resized to 100x50 through the window
  manager stays at its minimum: the home area keeps one tile whole, its
  name readable. A notebook and All My Stuff resized the same way: the
  toolkit logs nothing (no Gtk-CRITICAL) and the program lives. Back on the
  home screen at its smallest, once a notebook's panes exist: arrow keys
  scroll the selected tile into view, and Return opens its notebook, the
  frame growing to the notebook's minimum, with nothing logged."""

import time

from Xlib import X, protocol

import harness
from harness import failure_t

NOTEBOOK = "Home"
NAVIGATION = ("Home", "Next", "End", "Prior", "Up", "Down", "KP_Home", "KP_Next")
LOOSE_ID = "/UUID(1005e0e0-0000-4000-8000-00000000beef)/"
LOOSE_NAME = "Loose ends"


def critical_since(s, mark):
    return [line for line in s.program.stderr()[mark:].splitlines() if harness.DIRTY.search(line)]


def unmaximize(s, frame):
    """As the title bar's restore button does: a size of the frame's own."""
    x = s.x
    if x.maximized(frame):
        message = protocol.event.ClientMessage(window=frame.w, client_type=x.atom("_NET_WM_STATE"), data=(32, [
            0, x.atom("_NET_WM_STATE_MAXIMIZED_VERT"), x.atom("_NET_WM_STATE_MAXIMIZED_HORZ"), 2, 0]))
        x.root.send_event(message, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        x.d.flush()
        s.wait("the frame restored", lambda: not x.maximized(frame), 10)


def shrink(s, frame, what):
    """A step: the window manager asked to size the frame 100x50; the
    frame stays at least as large as its minimum and the toolkit logs
    nothing on standard error."""
    before = frame.geometry()
    unmaximize(s, frame)
    mark = len(s.program.stderr())

    def settled():
        bad = critical_since(s, mark)
        if bad:
            raise failure_t("standard error: %s" % "\n    ".join(bad[:5]))
        g = frame.geometry()
        return g[2] < before[2] and s.program.running() and g
    size = s.step("%s: the frame resized to 100x50 by the window manager" % what,
                  "a size above 100x50, the program running, nothing on standard error",
                  settled, action=lambda: s.xdotool("windowsize", str(frame.id), "100", "50"), timeout=15,
                  seen=lambda: "geometry %r (before %r)" % (frame.geometry(), before))
    # A second's grace for whatever the toolkit logs on the next layout.
    s.step("%s: after the resize" % what, "nothing on standard error, the program running",
           lambda: s.program.running() and not critical_since(s, mark), timeout=3,
           action=lambda: time.sleep(1),
           seen=lambda: "geometry %r; %r" % (frame.geometry(), critical_since(s, mark)[:5]))
    return size


def keys_do_nothing(s, dialog, where):
    """Steps: each navigation key into the dialog's focused empty list."""
    for key in NAVIGATION:
        s.step("%s in %s" % (key, where), "no assertion, the dialog still there",
               lambda: s.program.running() and dialog.shown(), action=lambda: s.key(key, into=dialog), timeout=3)


def grow(s, frame):
    s.maximize(frame)
    s.wait("the frame grown", lambda: frame.geometry()[2] >= 900, 10)


def scenario(s):
    frame = harness.authorise(s)
    harness.home_shows_notebooks(s, frame)

    # -- the home screen at its smallest: one tile whole, before any
    # notebook was opened (its panes have a minimum of their own). The
    # notebook's tile is measured by its colour (the look draws it in one
    # colour around its name) at the full size, then at the smallest,
    # selected.
    s.wait("the notebook's tile %r" % NOTEBOOK, lambda: s.find_text(NOTEBOOK, frame), 20)
    x, y, w, h = s.find_text(NOTEBOOK, frame)
    colour = s.image().convert("RGB").getpixel((x - 4, y + h // 2))
    tile = s.wait("the tile's colour", lambda: harness.colour_box(s, colour, frame, least=(20, 20)), 10)
    shrink(s, frame, "the home screen")
    s.step("Home, Right: the tile %r selected at the smallest size" % NOTEBOOK,
           "the tile whole: %d pixels high, as at the full size" % tile[3],
           lambda: (harness.colour_box(s, colour, frame) or (0, 0, 0, 0))[3] >= tile[3], timeout=10,
           action=lambda: s.key("Home", "Right", into=frame),
           seen=lambda: "frame %r, the tile's colour in %r" % (frame.geometry(), harness.colour_box(s, colour, frame)))
    grow(s, frame)

    # -- an item with no tag: Edit Tags, navigation keys in its empty list
    first = [i for i in harness.newest_first(harness.list_items(s, NOTEBOOK)) if i.get("name")][:8]
    untagged = [i for i in first if not i.get("properties", {}).get("tags") and i["type"] != "/Type(Task)/"]
    if not untagged:
        raise failure_t("the notebook %r shows no item without tags among %r"
                        % (NOTEBOOK, [i["name"] for i in first]))
    item = untagged[0]
    s.step("the notebook %r opened with the keys" % NOTEBOOK, "the row %r shown" % item["name"],
           lambda: item["name"] in harness.titles_shown(s, [item["name"]], frame),
           action=lambda: harness.open_tile_by_keys(s, frame, NOTEBOOK), timeout=30, seen=lambda: s.text(frame))
    s.step("a click on %r, then *" % item["name"], "a window 'Edit Tags'",
           lambda: s.windows("^Edit Tags$"),
           action=lambda: (harness.click_row(s, frame, item["name"]), s.key("asterisk", into=frame)), timeout=20,
           seen=lambda: [w.title() for w in s.windows()])
    tags = s.window("^Edit Tags$")
    keys_do_nothing(s, tags, "Edit Tags' empty list")
    mark = len(s.program.stderr())
    s.step("Edit Tags resized to 100x50 by the window manager", "nothing on standard error, the dialog still there",
           lambda: tags.shown() and not critical_since(s, mark), timeout=3,
           action=lambda: (s.xdotool("windowsize", str(tags.id), "100", "50"), time.sleep(1)),
           seen=lambda: "geometry %r; %r" % (tags.geometry(), critical_since(s, mark)[:5]))
    s.step("Escape closes Edit Tags", "the dialog gone", lambda: not tags.shown(),
           action=lambda: s.key("Escape", into=tags), timeout=15)

    # -- the notebook view at its smallest
    shrink(s, frame, "the notebook %r" % NOTEBOOK)
    grow(s, frame)

    # -- All My Stuff at its smallest
    s.step("View > Home Screen", "the notebook's tile %r" % NOTEBOOK, lambda: s.find_text(NOTEBOOK, frame),
           action=lambda: harness.pick_with_mouse(s, frame, "View", "Home Screen"), timeout=20,
           seen=lambda: s.text(frame))
    s.step("Home, Return: All My Stuff", "the heading 'All My Stuff'",
           lambda: harness.heading_shows(s, frame, "All My Stuff"),
           action=lambda: harness.keys_handled(s, frame, ["Home", "Return"], "homewindow_t::onKeyDownHome"),
           timeout=30, seen=lambda: s.text(frame))
    # -- an item in no notebook: Edit Notebooks, keys in its empty list
    s.standin.control("change", {"commands": [["create", "Note", LOOSE_ID], ["set", LOOSE_ID, "name", LOOSE_NAME]]})
    s.step("F5: a note another device made in no notebook", "%r listed" % LOOSE_NAME,
           lambda: s.find_text(LOOSE_NAME, frame), action=lambda: s.key("F5", into=frame), repeat=20, timeout=90,
           seen=lambda: s.text(frame))
    s.step("a click on %r, then [" % LOOSE_NAME, "a window 'Edit Notebooks'", lambda: s.windows("^Edit Notebooks$"),
           action=lambda: (harness.click_row(s, frame, LOOSE_NAME), s.key("bracketleft", into=frame)), timeout=20,
           seen=lambda: [w.title() for w in s.windows()])
    notebooks = s.window("^Edit Notebooks$")
    keys_do_nothing(s, notebooks, "Edit Notebooks' empty Current Notebooks")
    s.step("Escape closes Edit Notebooks", "the dialog gone", lambda: not notebooks.shown(),
           action=lambda: s.key("Escape", into=notebooks), timeout=15)

    shrink(s, frame, "All My Stuff")

    # -- the home screen at its smallest once a notebook's panes exist
    # (hidden in the home window): a scroll must not lay them out, and a
    # notebook opened there must not be laid out in a frame too small.
    s.step("Escape goes home", "All My Stuff's heading gone", lambda: not harness.heading_shows(s, frame, "All My Stuff"),
           action=lambda: s.key("Escape", into=frame), timeout=20)
    shrink(s, frame, "the home screen after the notebooks")
    mark = len(s.program.stderr())
    s.step("Home, Down, Down, Down, End on the smallest home screen: each selection scrolled into view",
           "nothing on standard error, the program running",
           lambda: s.program.running() and not critical_since(s, mark), timeout=3,
           action=lambda: (harness.keys_handled(s, frame, ["Home", "Down", "Down", "Down", "End"],
                                                "homewindow_t::onKeyDownHome"), time.sleep(1)),
           seen=lambda: critical_since(s, mark)[:5])
    small = frame.geometry()
    s.step("Home, Return opens All My Stuff from the smallest home screen",
           "the frame grown to the list's minimum, nothing on standard error",
           lambda: s.program.running() and not critical_since(s, mark) and frame.geometry()[3] > small[3],
           timeout=10, action=lambda: (harness.keys_handled(s, frame, ["Home", "Return"],
                                                            "homewindow_t::onKeyDownHome"), time.sleep(1)),
           seen=lambda: "geometry %r (before %r); %r" % (frame.geometry(), small, critical_since(s, mark)[:5]))

    s.quit_checked("Ctrl+Q", lambda: s.key("ctrl+q", into=frame), timeout=20)


harness.main(scenario)
