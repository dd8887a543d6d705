#!/usr/bin/python3
"""Scenario 9, quit and start again: after the first run, quit with Ctrl+Q,
with File > Exit from the keyboard and with File > Exit from the mouse; each
start with the same profile finds the data and its first round succeeds with
the stored token. Where the stand-in keeps its account in a state file, it is
restarted between the runs too, as the demo road does."""

import harness


def stored(s):
    return {row[0] for row in s.db("SELECT uuid FROM blocks")}


def start_again(s, why, before, update_check=False):
    """A new run on the same profile: no wizard, the data there, a first
    round of 200 sync requests and no 401. The first authorised start asks
    before the weekly update check, which is declined (no contact with the
    maker's site)."""
    if s.standin.has_state:
        s.standin.restart()
    mark = s.standin.mark()
    s.launch()
    if update_check:
        harness.decline_update_check(s, "start again after %s" % why)
    frame = s.step("start again after %s" % why, "the main frame active, no wizard",
                   lambda: not s.windows(harness.WIZARD_TITLE) and s.is_active(harness.FRAME_TITLE), timeout=120)
    s.step("the data is there", "the %d stored items still stored" % len(before), lambda: before <= stored(s))

    def first_round():
        sent = s.standin.requests(mark)
        refused = [r for r in sent if r["status"] == 401]
        if refused:
            raise harness.failure_t("refused: %r" % [(r["path"], r["status"]) for r in refused])
        return harness.sync_round_done(s.program) and [r for r in sent if r["path"].endswith("users/me/sync")
                                                       and r["status"] == 200]
    s.step("the first round succeeds", "a sync request answered 200 and no 401, the round's end in the log",
           first_round, timeout=120,
           seen=lambda: "requests %r; log tail %r" % ([(r["path"], r["status"]) for r in s.standin.requests(mark)],
                                                       s.program.log()[-5:]))
    harness.home_shows_notebooks(s, frame, "the home screen shows the notebooks again")
    return frame


def scenario(s):
    frame = harness.authorise(s)
    harness.home_shows_notebooks(s, frame)

    # Ctrl+Q, the desktop's key for quitting.
    s.quit_checked("Ctrl+Q quits", lambda: s.key("ctrl+q", into=frame), timeout=10)
    before = stored(s)
    frame = start_again(s, "the first quit", before, update_check=True)

    s.quit_checked("File > Exit from the keyboard (Alt+F, x)", lambda: s.menu(frame, "alt+f", "x"))
    frame = start_again(s, "File > Exit from the keyboard", before)

    def exit_with_mouse():
        # The menu bar's File, then the entry in the menu it opens.
        s.activate(frame)
        before_popups = set(s.popups())
        s.click_text("File", frame)
        menu = s.wait("the File menu", lambda: (list(set(s.popups()) - before_popups) or [None])[0], 10)
        s.screenshot("%02d-file-menu-open" % (len(s.steps) + 1))
        s.click_text("Exit", menu)
    s.quit_checked("File > Exit with the mouse", exit_with_mouse)
    start_again(s, "File > Exit with the mouse", before)
    s.quit_checked("File > Exit from the keyboard, last", lambda: s.menu(s.frame(), "alt+f", "x"))


harness.main(scenario)
