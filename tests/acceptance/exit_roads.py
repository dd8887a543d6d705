#!/usr/bin/python3
"""Every road out of the main frame with item windows open, offline so that
what OK stored waits in the profile's "changequeue":

  a book renamed and OK'd (its record queued); a viewer, an editor with a
  typed title and an untouched editor left open; Ctrl+Q and then Alt+F4 on
  the main frame ask the changed editor's Discard question alone, and No
  keeps the program with that editor in front, the main frame, the viewer
  and the other editor still there; File > Exit from the keyboard asks
  again, and Yes ends the program with status 0, every window gone. The
  queue keeps the OK'd rename and holds nothing of the discarded title."""

import json

import harness

KEPT = "Renamed before exit"
DISCARDED = "Discarded at exit"
QUESTION = r"^Confirm\?$"


def named(served, kind, name):
    item = next((i for i in served.get(kind, []) if i["name"] == name), None)
    if item is None:
        raise harness.failure_t("the demo account serves no %s named %r" % (kind, name))
    return item


def open_editor(s, frame, labels, served, kind, name):
    s.activate(frame)
    return harness.open_editor(s, frame, labels, named(served, kind, name), [i["name"] for i in served[kind]])


def retitle(s, editor, old, new):
    # A book's editor opens with the focus in its title box.
    s.step("%r's title replaced with keys (Ctrl+A, the new title)" % old, "the editor shows %r" % new,
           lambda: s.shows(new, editor), action=lambda: (s.key("ctrl+a", into=editor), s.type(new)), timeout=20,
           seen=lambda: s.text(editor))


def queued_texts(s):
    return [json.dumps(r) for r in harness.queued_records(s)]


def asks_alone(s, frame, road, action):
    """`action` on the main frame: one Discard question, the main frame
    still there. Returns the question."""
    def asked():
        questions = s.windows(QUESTION)
        return len(questions) == 1 and frame.shown() and s.shows("Discard them", questions[0]) and questions[0]
    return s.step("%s on the main frame" % road, "one 'Confirm?' asking to discard the changes; the frame stays",
                  asked, action=action, timeout=20,
                  seen=lambda: "running %r; windows %r" % (s.program.running(),
                                                           [w.title() for w in s.windows()]))


def answer_no(s, frame, road, editor, others):
    question = asks_alone(s, frame, road, lambda: s.key(road_keys[road], into=frame))
    s.step("No on the question", "the program runs on, the changed editor in front, the frame and the "
           "other windows still there",
           lambda: not question.shown() and s.program.running() and s.active() == editor and frame.shown() and
           all(w.shown() for w in others),
           action=lambda: harness.press_button(s, question, "No"), timeout=20,
           seen=lambda: "running %r; active %r; windows %r" % (
               s.program.running(), s.active().title() if s.active() else None, [w.title() for w in s.windows()]))


road_keys = {"Ctrl+Q": "ctrl+q", "Alt+F4": "alt+F4"}


def scenario(s):
    frame = harness.authorise(s)
    harness.home_shows_notebooks(s, frame)
    s.step("File > Work Offline from the keyboard (Alt+F, o)", "the title says offline",
           lambda: "(offline)" in frame.title(), action=lambda: s.menu(frame, "alt+f", "o"), timeout=20,
           seen=lambda: frame.title())
    served = harness.editable_items(s)
    labels = harness.all_my_stuff_by_title(s, frame)

    kept = open_editor(s, frame, labels, served, "Book", "Project Hail Mary")
    retitle(s, kept, "Project Hail Mary", KEPT)
    s.step("OK (Alt+O)", "the editor closed, its record queued",
           lambda: not kept.shown() and any(KEPT in t for t in queued_texts(s)),
           action=lambda: s.key("alt+o", into=kept), timeout=30, seen=lambda: queued_texts(s))

    s.activate(frame)
    viewed = named(served, "Book", "Salt, Fat, Acid, Heat")
    before = set(s.windows(r"^Item Viewer$"))
    viewer = s.step("a click on %r, Return" % viewed["name"], "its viewer",
                    lambda: next((w for w in s.windows(r"^Item Viewer$") if w not in before), None),
                    action=lambda: (harness.press_button(s, frame, viewed["name"]), s.key("Return", into=frame)),
                    timeout=20)
    changed = open_editor(s, frame, labels, served, "Book", "The Left Hand of Darkness")
    retitle(s, changed, "The Left Hand of Darkness", DISCARDED)
    untouched = open_editor(s, frame, labels, served, "Note", "Gift ideas")

    for road in ("Ctrl+Q", "Alt+F4"):
        answer_no(s, frame, road, changed, (viewer, untouched))
    question = asks_alone(s, frame, "File > Exit from the keyboard (Alt+F, x)",
                          lambda: s.menu(frame, "alt+f", "x"))
    s.quit_checked("Yes on the question", lambda: harness.press_button(s, question, "Yes"),
                   expect="every window gone; the program ends with status 0 and a clean standard error")
    s.step("the queue after the exit", "the OK'd rename queued, nothing of the discarded title",
           lambda: any(KEPT in t for t in queued_texts(s)) and not any(DISCARDED in t for t in queued_texts(s)),
           seen=lambda: queued_texts(s))


harness.main(scenario)
