#!/usr/bin/python3
"""Scenario: the log window during a flood of short lines. The log set to
"Standard, Debug, and Component Details" in File > Options (it applies from
the next start), the log window open (F12), and the service's answer to the
next sync request a body of LINES empty lines: the components log each line
as it is read, as fast as the connection gives them. While they arrive,
every window of the program answers the window manager's ping within
PING_BOUND s, asked every PING_EVERY s: the window takes a flood a slice at
a time, so the GUI thread stays free for its other events. The round fails
on the answer, the next one succeeds, and the program ends cleanly."""

import time

import harness

OPTIONS_TITLE = r"^Options$"
COMPONENTS = "Standard, Debug, and Component"
LOG_LEVELS = ["Only Standard", "Standard and Debug", COMPONENTS]
LOG_TITLE = r"^Debugging Info$"
SYNC_PATH = "/api/users/me/sync"
LINES = 2000000
# The GUI thread was held for seconds at a time (Debug build) when the
# window laid out every line as it came; a slice takes tens of milliseconds.
PING_BOUND = 1.0
PING_EVERY = 0.1


def log_components(s, frame):
    """Steps: File > Options, the Logging page, the components' level, OK."""
    dialog = s.step("File > Options from the keyboard (Alt+F, t)", "the 'Options' dialog, active",
                    lambda: s.is_active(OPTIONS_TITLE), action=lambda: s.menu(frame, "alt+f", "t"), timeout=20)

    def logging_page():
        if not s.shows("Information to Record", dialog):
            s.click_text("Logging", dialog)
    s.step("the page 'Logging'", "its words 'Information to Record'",
           lambda: s.shows("Information to Record", dialog), action=logging_page, timeout=30,
           seen=lambda: s.text(dialog))
    s.step("the log level: a click on %r" % COMPONENTS, "that choice marked",
           lambda: harness.radio_checked(s, dialog, LOG_LEVELS) == COMPONENTS,
           action=lambda: s.click_text(COMPONENTS, dialog), timeout=20,
           seen=lambda: harness.radio_checked(s, dialog, LOG_LEVELS))
    s.step("OK (Alt+O)", "the dialog closed, \"logWhat\" \"dbgComp\" in profile.cfg",
           lambda: not dialog.shown() and harness.profile_cfg(s).get("logWhat") == "dbgComp",
           action=lambda: s.key("alt+o", into=dialog), timeout=20)


def pings_until(s, done, limit):
    """Pings every window of the program every PING_EVERY s until `done()`;
    the longest wait for the answers, and how many rounds of pings."""
    longest, count = 0.0, 0
    deadline = time.monotonic() + limit
    while not done():
        if time.monotonic() > deadline:
            raise harness.failure_t("the flood was not logged within %d s" % limit)
        started = time.monotonic()
        silent = s.x.ping(s.windows(), timeout=10)
        if silent:
            raise harness.failure_t("windows did not answer the ping within 10 s: %r" % silent)
        longest = max(longest, time.monotonic() - started)
        count += 1
        time.sleep(PING_EVERY)
    return longest, count


def scenario(s):
    frame = harness.authorise(s)
    harness.home_shows_notebooks(s, frame)
    log_components(s, frame)
    s.quit_checked("File > Exit from the keyboard (Alt+F, x)", lambda: s.menu(frame, "alt+f", "x"))
    s.launch()
    harness.decline_update_check(s, "start again")
    frame = s.step("start again", "the main frame active, a sync round logged with the components' lines",
                   lambda: s.is_active(harness.FRAME_TITLE) and harness.sync_round_done(s.program) and
                   harness.log_count(s.program, "comms-dbg:") and s.frame(), timeout=120)
    log = s.step("F12 opens the log window", "'Debugging Info' shown", lambda: s.windows(LOG_TITLE),
                 action=lambda: s.key("F12", into=frame), timeout=20)[-1]
    s.activate(frame)

    s.standin.control("fault", {"path": SYNC_PATH, "kind": "body", "status": 200, "body": "\n", "repeat": LINES})
    def logged():
        with open(s.program.log_path, "rb") as f:
            return f.read().count(b"comms-dbg: << \n") >= LINES
    result = {}

    def flood():
        s.key("F5", into=frame)
        result["ping"] = pings_until(s, logged, 600)
        print("  the longest answer to a ping: %.3f s of %d rounds" % result["ping"], flush=True)
    s.step("F5: the service answers %d empty lines; every window answers the ping within %.1f s while they are "
           "logged" % (LINES, PING_BOUND), "every line logged, the longest answer under %.1f s" % PING_BOUND,
           lambda: result.get("ping") and result["ping"][0] < PING_BOUND, action=flood, timeout=5,
           seen=lambda: "the longest answer %.2f s of %d rounds of pings" % result.get("ping", (0, 0)))
    after = len(s.program.log())
    s.step("F5 again: a round that succeeds", "the round's end logged",
           lambda: harness.sync_round_done(s.program, after), action=lambda: s.key("F5", into=frame),
           repeat=30, timeout=120, seen=lambda: s.program.log()[-5:])
    s.step("F12 in the log window closes it", "the log window gone", lambda: not log.shown(),
           action=lambda: (s.activate(log), s.key("F12", into=log)), timeout=20)
    s.activate(frame)
    harness.exit_from_home(s, frame)


harness.main(scenario)
