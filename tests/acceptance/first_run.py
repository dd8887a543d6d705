#!/usr/bin/python3
"""Scenario 1, first run: a fresh HOME, the authorisation wizard driven with
keys and the mouse, the first download, the home screen with the demo
notebooks, and File > Exit from the keyboard."""

import harness


def scenario(s):
    frame = harness.authorise(s)
    harness.home_shows_notebooks(s, frame)

    served = {i["uuid"][6:-2] for i in s.standin.account()["items"] if not i.get("deleted")}
    s.step("the account is stored", "every item the stand-in serves in the profile's storage.sqlite",
           lambda: served <= {row[0] for row in s.db("SELECT uuid FROM blocks")},
           seen=lambda: "%d of %d stored" % (len(served & {r[0] for r in s.db("SELECT uuid FROM blocks")}),
                                             len(served)))
    s.step("no request refused", "no 401 or 400 among the program's requests",
           lambda: not [r for r in s.standin.requests() if r["status"] in (400, 401)],
           seen=lambda: [(r["path"], r["status"]) for r in s.standin.requests() if r["status"] >= 400])
    s.quit_checked("File > Exit from the keyboard (Alt+F, x)", lambda: s.menu(frame, "alt+f", "x"))


harness.main(scenario)
