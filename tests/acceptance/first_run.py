#!/usr/bin/python3
"""Scenario 1, first run: a fresh HOME, the authorisation wizard driven with
keys and the mouse (a refused authorisation first, backed out of with
Escape), the first download, the home screen with the demo notebooks, and
File > Exit from the keyboard."""

import harness


QUESTION = "^Warning$"
RETRY = {}  # the stand-in's request mark once the refused attempt is over


def refused_first(s, wizard):
    """The browser's page is left unanswered, so the confirmation fails; in
    that state Escape asks before cancelling, and Escape on the question
    backs out of it. Back returns to the authorisation page."""
    s.standin.control("settings", {"auto_approve": False})
    s.step("the authorise button, the browser's page left unanswered", "a temporary token asked for, not approved",
           lambda: s.standin.tokens()["temporary"] and not any(t["approved"] for t in s.standin.tokens()["temporary"]),
           action=lambda: s.click_text("authorize Brindle", wizard), seen=lambda: s.standin.tokens())
    s.step("Next after the browser: the authorisation fails", "the wizard's error text",
           lambda: s.shows("error authorizing", wizard), action=lambda: s.key("alt+n", into=wizard), repeat=3,
           timeout=60, seen=lambda: s.text(wizard))
    s.step("Escape in the failed state asks before cancelling", "the question 'Are you sure you want to cancel?'",
           lambda: s.windows(QUESTION), action=lambda: s.key("Escape", into=wizard), timeout=15,
           seen=lambda: [w.title() for w in s.windows()])
    s.step("Escape on the question backs out of it", "the question gone, the wizard still in its failed state",
           lambda: not s.windows(QUESTION) and wizard.shown() and s.shows("error authorizing", wizard),
           action=lambda: s.key("Escape", into=s.windows(QUESTION)[-1]), timeout=15,
           seen=lambda: [w.title() for w in s.windows()])
    s.standin.control("settings", {"auto_approve": True})
    RETRY["mark"] = s.standin.mark()
    s.step("Back: the authorisation page again", "the authorise button",
           lambda: s.shows("authorize Brindle", wizard) and not s.shows("error authorizing", wizard),
           action=lambda: s.key("alt+b", into=wizard), repeat=3, seen=lambda: s.text(wizard))


def scenario(s):
    frame = harness.authorise(s, detour=lambda wizard: refused_first(s, wizard))
    harness.home_shows_notebooks(s, frame)

    served = {i["uuid"][6:-2] for i in s.standin.account()["items"] if not i.get("deleted")}
    s.step("the account is stored", "every item the stand-in serves in the profile's storage.sqlite",
           lambda: served <= {row[0] for row in s.db("SELECT uuid FROM blocks")},
           seen=lambda: "%d of %d stored" % (len(served & {r[0] for r in s.db("SELECT uuid FROM blocks")}),
                                             len(served)))
    s.step("no request refused after the retry", "no 401 or 400 among the program's later requests",
           lambda: not [r for r in s.standin.requests(RETRY["mark"]) if r["status"] in (400, 401)],
           seen=lambda: [(r["path"], r["status"]) for r in s.standin.requests(RETRY["mark"]) if r["status"] >= 400])
    s.quit_checked("File > Exit from the keyboard (Alt+F, x)", lambda: s.menu(frame, "alt+f", "x"))


harness.main(scenario)
