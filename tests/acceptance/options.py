#!/usr/bin/python3
"""Scenario 8, options: File > Options from the keyboard, every page of the
dialog visited, the sync schedule set to 3 hours 45 minutes and the log to
"Standard, Debug, and Component Details", OK. Both are kept: in the stored
settings ("tbu" in the profile's database, "logWhat" in profile.cfg) and,
after a quit and a new start with the same profile, in the dialog again.
The update check that could not check (the maker's site, the stand-in's
version file, failing): at that start, accepted, it is logged and shows
nothing; Help > Check for Updates names the reason in its box."""

import harness

OPTIONS_TITLE = r"^Options$"
HOURS, MINUTES = 3, 45
LOG_LEVELS = ["Only Standard", "Standard and Debug", "Standard, Debug, and Component"]
CHOSEN_LEVEL = LOG_LEVELS[2]
# Each page by the name in the dialog's tree, and words it shows.
PAGES = [("AutoSync", "Scheduled: Hours"), ("Logging", "Information to Record"),
         ("Startup", "Start in Offline Mode"), ("Disabled Warnings", "Check the item(s) to re-enable")]
# The version file on the maker's site, which the stand-in's origin serves.
VERSION_FILE = "/brindle/latest-mac64.txt"
FAILED_TITLE = r"^Update Check Failed$"
# Boxes that say the check went through.
ANSWERED_TITLE = r"^(Sorry!|Upgrade Available)$"
# How the site fails, and the words of the reason the box and the log give.
FAILURES = [("an HTTP 500", {"kind": "status", "status": 500}, "500 Internal Server Error"),
            ("a redirect to http", {"kind": "redirect", "location": "http://localhost" + VERSION_FILE}, "not https"),
            ("a reply cut off after its status line", {"kind": "close"}, "no answer from localhost")]


def open_options(s, frame, why):
    return s.step("File > Options from the keyboard (Alt+F, t)%s" % why, "the 'Options' dialog, active",
                  lambda: s.is_active(OPTIONS_TITLE), action=lambda: s.menu(frame, "alt+f", "t"), timeout=20)


def visit(s, dialog, page, words):
    # The chosen page's name, white on blue, does not read: a page already
    # shown is not clicked.
    def choose():
        if not s.shows(words, dialog):
            s.click_text(page, dialog)
    s.step("the page %r" % page, "its words %r shown" % words, lambda: s.shows(words, dialog),
           action=choose, timeout=30, seen=lambda: s.text(dialog))


def numbers_shown(s, dialog):
    """The whole numbers the dialog shows, in reading order."""
    return [int(w["text"]) for w in s.words(dialog, ink="any") if w["text"].isdigit()]


def schedule_shown(s, dialog):
    found = numbers_shown(s, dialog)
    return any(found[i:i + 2] == [HOURS, MINUTES] for i in range(len(found)))


def version_file_fails(s, fault):
    """The stand-in's version file fails once so."""
    s.standin.control("fault", dict(fault, path=VERSION_FILE, count=1))


def manual_check_fails(s, frame, why, fault, reason):
    """Steps: Help > Check for Updates now... while the site fails; the box
    that says it could not check, with the reason, also logged; OK."""
    version_file_fails(s, fault)
    logged = harness.log_count(s.program, reason)

    def failed_box():
        box = s.is_active(FAILED_TITLE)
        return box and s.shows(reason, box) and box
    box = s.step("Help > Check for Updates now... (Alt+H, u) while the site gives %s" % why,
                 "the 'Update Check Failed' box naming the reason (%r)" % reason, failed_box,
                 action=lambda: s.menu(frame, "alt+h", "u"), timeout=40,
                 seen=lambda: "%r shows: %s" % (s.active() and s.active().title(), s.text(s.active())))
    s.step("the reason logged", "a log line with %r" % reason,
           lambda: harness.log_count(s.program, "update check: could not check: ") and
           harness.log_count(s.program, reason) > logged, timeout=10,
           seen=lambda: [line for line in s.program.log() if "update check" in line])
    s.step("OK (Return) closes the box", "the box gone, the frame active",
           lambda: not box.shown() and s.is_active(harness.FRAME_TITLE),
           action=lambda: s.key("Return", into=box), timeout=20)


def scenario(s):
    frame = harness.authorise(s)
    harness.home_shows_notebooks(s, frame)
    before = harness.settings_row(s)
    dialog = open_options(s, frame, "")
    for page, words in PAGES:
        visit(s, dialog, page, words)

    # The schedule: its choice, then the two fields by Tab, each typed over.
    visit(s, dialog, "AutoSync", "Scheduled: Hours")

    def schedule():
        s.click_text("Scheduled: Hours", dialog)
        for value in (HOURS, MINUTES):
            s.key("Tab", "ctrl+a")
            s.type(str(value))
        s.key("Tab")
    s.step("the schedule typed: %d hours plus %d minutes" % (HOURS, MINUTES), "the two numbers in the fields",
           lambda: schedule_shown(s, dialog), action=schedule, timeout=20,
           seen=lambda: numbers_shown(s, dialog))

    visit(s, dialog, "Logging", "Information to Record")
    s.step("the log level: a click on %r" % CHOSEN_LEVEL, "that choice marked",
           lambda: harness.radio_checked(s, dialog, LOG_LEVELS) == CHOSEN_LEVEL,
           action=lambda: s.click_text(CHOSEN_LEVEL, dialog), timeout=20,
           seen=lambda: harness.radio_checked(s, dialog, LOG_LEVELS))

    # OK's mnemonic on the Startup page, where a check box has it too.
    visit(s, dialog, "Startup", "Start in Offline Mode")
    s.step("Alt+O on the Startup page presses OK", "the dialog closed", lambda: not dialog.shown(),
           action=lambda: s.key("alt+o", into=dialog), timeout=10)
    if dialog.shown():
        visit(s, dialog, "Logging", "Information to Record")
        s.step("OK with Alt+O on the Logging page", "the dialog closed", lambda: not dialog.shown(),
               action=lambda: s.key("alt+o", into=dialog), timeout=20)

    # The mnemonic that missed OK must not have ticked the offline start.
    s.step("both stored", "\"tbu\" %d in the stored settings, \"logWhat\" \"dbgComp\" in profile.cfg, "
           "no \"startOffline\"" % (HOURS * 60 + MINUTES),
           lambda: harness.settings_row(s).get("tbu") == HOURS * 60 + MINUTES and
           harness.profile_cfg(s).get("logWhat") == "dbgComp" and "startOffline" not in harness.profile_cfg(s),
           timeout=30,
           seen=lambda: "settings %r (before %r); profile.cfg %r" % (harness.settings_row(s), before,
                                                                     harness.profile_cfg(s)))
    s.quit_checked("File > Exit from the keyboard (Alt+F, x)", lambda: s.menu(frame, "alt+f", "x"))
    s.step("still stored after the quit", "the same settings and profile.cfg",
           lambda: harness.settings_row(s).get("tbu") == HOURS * 60 + MINUTES and
           harness.profile_cfg(s).get("logWhat") == "dbgComp", timeout=10,
           seen=lambda: "settings %r; profile.cfg %r" % (harness.settings_row(s), harness.profile_cfg(s)))

    # A new start on the same profile: the first authorised start asks before
    # the weekly update check, accepted while the maker's site answers 500.
    version_file_fails(s, {"kind": "status", "status": 500})
    mark = s.standin.mark()
    s.launch()
    box = s.step("start again: the update check asks first", "the 'Update Check' box",
                 lambda: (s.windows("^Update Check$") or [None])[-1], timeout=120)

    def logged_only():
        asked = [r for r in s.standin.requests(mark, VERSION_FILE) if r["status"] == 500]
        return (asked and harness.log_count(s.program, "update check: could not check: the site answered 500") and
                not s.windows(ANSWERED_TITLE) and not s.windows(FAILED_TITLE) and s.is_active(harness.FRAME_TITLE))
    s.step("OK (Return): the check runs, the site answers 500", "the failure logged, no box, the frame active",
           logged_only, action=lambda: s.key("Return", into=box), timeout=60,
           seen=lambda: "windows %r; version requests %r; log %r" % (
               [w.title() for w in s.windows()], [r["status"] for r in s.standin.requests(mark, VERSION_FILE)],
               [line for line in s.program.log() if "update check" in line or "statuscode" in line]))
    frame = s.step("the main frame", "the main frame active", lambda: s.is_active(harness.FRAME_TITLE),
                   timeout=120)
    s.step("the new run logs with component details", "a sync round and the components' \"comms-dbg:\" lines",
           lambda: harness.sync_round_done(s.program) and
           any(line.startswith("comms-dbg:") for line in s.program.log()), timeout=120,
           seen=lambda: s.program.log()[-5:])
    dialog = open_options(s, frame, " again")
    visit(s, dialog, "AutoSync", "Scheduled: Hours")
    s.step("the schedule kept", "%d hours plus %d minutes shown" % (HOURS, MINUTES),
           lambda: schedule_shown(s, dialog), timeout=20, seen=lambda: numbers_shown(s, dialog))
    visit(s, dialog, "Logging", "Information to Record")
    s.step("the log level kept", "%r marked" % CHOSEN_LEVEL,
           lambda: harness.radio_checked(s, dialog, LOG_LEVELS) == CHOSEN_LEVEL, timeout=20,
           seen=lambda: harness.radio_checked(s, dialog, LOG_LEVELS))
    s.step("Cancel (Alt+C)", "the dialog closed", lambda: not dialog.shown(),
           action=lambda: s.key("alt+c", into=dialog), timeout=20)

    for why, fault, reason in FAILURES:
        manual_check_fails(s, frame, why, fault, reason)
    s.quit_checked("File > Exit from the keyboard, last", lambda: s.menu(frame, "alt+f", "x"))


harness.main(scenario)
