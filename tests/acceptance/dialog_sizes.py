#!/usr/bin/python3
"""Dialogs that fit the screen: every other top-level window opens with its
frame (the window manager's decorations included) inside the work area,
sized to its content there, and can be made smaller.

Another device made, before the first sync, 40 notebooks with long names
and a note with 80 long tags and 40 attachments (notes of many words,
links with long names), filed in 20 of the notebooks. From the home
screen: Ctrl+O (Options), Notebook > New Notebook (Notebook Settings) and
F12 (the log window); from All My Stuff's list, on that note's row: "*"
(Edit Tags), "[" (Edit Notebooks), "&" (Edit Attachments). Each: inside the
work area, its OK (the log window: its text) in view, then made smaller
by the window manager, and closed."""

import uuid

import harness
from harness import describe_frame, fits_step

NOTE = "AA many tags and attachments"
NOTEBOOKS = 40
TAGS = 80
ATTACHMENTS = 40


def wrap(text):
    return "/UUID(%s)/" % text


def long_words(start, count):
    return start + "".join(" word%d" % n for n in range(count))


def attachment(n):
    ident = wrap(str(uuid.uuid4()))
    if n % 2:
        return {"uuid": ident, "type": "/Type(Hyperlink)/", "name": long_words("Link %d" % n, 30),
                "properties": {"isAttachment": True, "url": "https://links.example/%d" % n,
                               "description": long_words("About link %d" % n, 20)}}
    text = "<p>%s</p>" % long_words("Attached note %d" % n, 60)
    return {"uuid": ident, "type": "/Type(Note)/",
            "properties": {"isAttachment": True, "rich": True, "text": text, "metadata": {"size": len(text)}}}


def make_items(s):
    """As another device makes them: one change record each."""
    books = []
    for n in range(NOTEBOOKS):
        ident = wrap(str(uuid.uuid4()))
        books.append(ident)
        s.standin.control("change", {"commands": [
            ["create", "Workbook", ident], ["set", ident, "name", long_words("Notebook %02d" % n, 6)],
            ["set", ident, "theme", "plain"], ["set", ident, "accent", "red"]]})
    ident = wrap(str(uuid.uuid4()))
    s.standin.control("change", {"commands": [
        ["create", "Note", ident], ["set", ident, "name", NOTE],
        ["set", ident, "rich", False], ["set", ident, "text", "Tagged all over."],
        ["set", ident, "tags", [long_words("tag%02d" % n, 5) for n in range(TAGS)]],
        ["set", ident, "workbooks", books[::2]],
        ["set", ident, "attachments", [attachment(n) for n in range(ATTACHMENTS)]]]})


def smaller_step(s, window, what, known_fault=None):
    """A step: made 50 px narrower and lower by the window manager, it gets
    lower by a few rows of its lists (its texts may hold its width)."""
    before = {}

    def resize():
        before["size"] = window.geometry()[2:]
        w, h = before["size"]
        s.x.resize(window, w - 50, h - 50)

    def smaller():
        w, h = window.geometry()[2:]
        return w <= before["size"][0] and h <= before["size"][1] - 45
    s.step("%s made 50 px smaller by the window manager" % what, "its window 45 px or more lower, no wider",
           smaller, action=resize, timeout=10, known_fault=known_fault,
           seen=lambda: "%r, was %r" % (window.geometry()[2:], before.get("size")))


def check(s, window, what, sign="OK", known_fault=None):
    fits_step(s, window, what)
    s.step("%s: its %r in view" % (what, sign), "the words %r in the window" % sign,
           lambda: s.find_text(sign, window), timeout=15, seen=lambda: describe_frame(s, window))
    smaller_step(s, window, what, known_fault)


def opened(s, title, action, what):
    before = set(s.windows(title))
    holder = {}

    def found():
        holder["w"] = holder.get("w") or (list(set(s.windows(title)) - before) or [None])[0]
        return holder["w"]
    return s.step(what, "a window %s" % title, found, action=action, timeout=30,
                  seen=lambda: "windows %r" % [w.title() for w in s.windows()])


def closed(s, window, what, key="Escape"):
    s.step("%s: %s closes it" % (what, key), "the window gone", lambda: not window.shown(),
           action=lambda: s.key(key, into=window), timeout=15,
           seen=lambda: "windows %r" % [w.title() for w in s.windows()])


def scenario(s):
    make_items(s)
    frame = harness.authorise(s)
    s.step("the main frame maximised", "the frame maximised", lambda: s.x.maximized(frame),
           action=lambda: s.maximize(frame), timeout=15)
    window = opened(s, r"^Options$", lambda: s.key("ctrl+o", into=frame), "Ctrl+O")
    check(s, window, "Options")
    closed(s, window, "Options")
    window = opened(s, r"^Notebook Settings$", lambda: s.menu(frame, "alt+n", "n"),
                    "Notebook > New Notebook (Alt+N, n)")
    check(s, window, "Notebook Settings")
    closed(s, window, "Notebook Settings")
    window = opened(s, r"^Debugging Info$", lambda: s.key("F12", into=frame), "F12")
    fits_step(s, window, "the log window")
    smaller_step(s, window, "the log window")
    s.step("the log window closed by its close box", "the window gone", lambda: not window.shown(),
           action=lambda: s.x.close_window(window), timeout=15)
    labels = harness.all_my_stuff_by_title(s, frame)
    s.step("the Note view", "%r listed" % NOTE, lambda: s.find_text(NOTE, frame),
           action=lambda: harness.click_point(s, *labels["Note"]), timeout=30, seen=lambda: s.text(frame))
    s.step("a click on the row of %r" % NOTE, "the row clicked", lambda: True,
           action=lambda: harness.press_button(s, frame, NOTE))

    for key, title, what in (("asterisk", r"^Edit Tags$", "Edit Tags of a note with %d tags" % TAGS),
                             ("bracketleft", r"^Edit Notebooks$", "Edit Notebooks with %d notebooks" % NOTEBOOKS),
                             ("ampersand", r"^Edit Attachments$",
                              "Edit Attachments of a note with %d attachments" % ATTACHMENTS)):
        window = opened(s, title, lambda key=key: s.key(key, into=frame), "%r on the row of %r" % (key, NOTE))
        check(s, window, what)
        closed(s, window, what)

    harness.exit_from_home(s, frame)


harness.main(scenario)
