#!/usr/bin/python3
"""Scenario: notes nested deeper than the HTML window's parser can follow,
made by another device in forms the parser closes by itself: 20,000 tables
whose rows and cells are left open, closed by one end tag each, and 20,000
lists whose items are left open. Each opens in its viewer (All My Stuff,
Note, its row, Return) with its first words (the tables' innermost too; the
lists' lie 20,000 bullets down), the program living, and Escape closes it."""

import harness

DEPTH = 20000
NOTES = [
    ("1dee0001-0000-4000-8000-000000000001", "Deep tables",
     "<table><tr><td>" * DEPTH + "innermost cell" + "</table>" * DEPTH, ["innermost cell"]),
    ("1dee0002-0000-4000-8000-000000000002", "Deep lists", "<ul><li>" * DEPTH + "innermost item" + "</ul>" * DEPTH, []),
]
FIRST = "Opening words"
VIEWER = r"^Item Viewer$"


def scenario(s):
    frame = harness.authorise(s)
    harness.home_shows_notebooks(s, frame)
    commands = []
    for uuid, name, body, _ in NOTES:
        wrapped = "/UUID(%s)/" % uuid
        commands += [["create", "Note", wrapped], ["set", wrapped, "name", name], ["set", wrapped, "rich", True],
                     ["set", wrapped, "text", "<p>%s</p>%s" % (FIRST, body)]]
    s.standin.control("change", {"commands": commands})
    s.step("F5: the notes another device made are stored", "the profile holds both",
           lambda: all(harness.stored_block(s, uuid) is not None for uuid, _, _, _ in NOTES),
           action=lambda: s.key("F5", into=frame), repeat=20, timeout=120)
    labels = harness.all_my_stuff_by_title(s, frame)
    for uuid, name, body, inner in NOTES:
        words = [FIRST] + inner
        s.step("the Note view", "%r listed" % name, lambda: s.find_text(name, frame),
               action=lambda: harness.click_point(s, *labels["Note"]), timeout=30, seen=lambda: s.text(frame))
        harness.click_row(s, frame, name)
        holder = {}

        def shown():
            viewers = s.windows(VIEWER)
            if not s.program.running():
                raise harness.failure_t("the program ended")
            holder["viewer"] = viewers[-1] if viewers else None
            return viewers and all(s.shows(w, viewers[-1]) for w in words) and viewers[-1]
        viewer = s.step("Return opens %r" % name, "its viewer with %r, the program living" % words,
                        shown, action=lambda: s.key("Return", into=frame), timeout=90,
                        seen=lambda: "windows %r; the viewer shows %r" % (
                            [w.title() for w in s.windows()],
                            s.text(holder["viewer"]) if holder.get("viewer") else None))
        s.step("Escape closes the viewer of %r" % name, "the viewer gone, the program living",
               lambda: not viewer.shown() and s.program.running(), action=lambda: s.key("Escape", into=viewer),
               timeout=20)
        s.activate(frame)
    harness.exit_from_home(s, frame)


harness.main(scenario)
