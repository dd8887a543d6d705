#!/usr/bin/python3
"""Scenario 8, options: File > Options from the keyboard, every page of the
dialog visited, the sync schedule set to 3 hours 45 minutes and the log to
"Standard, Debug, and Component Details", OK. Both are kept: in the stored
settings ("tbu" in the profile's database, "logWhat" in profile.cfg) and,
after a quit and a new start with the same profile, in the dialog again."""

import harness

OPTIONS_TITLE = r"^Options$"
HOURS, MINUTES = 3, 45
LOG_LEVELS = ["Only Standard", "Standard and Debug", "Standard, Debug, and Component"]
CHOSEN_LEVEL = LOG_LEVELS[2]
# Each page by the name in the dialog's tree, and words it shows.
PAGES = [("AutoSync", "Scheduled: Hours"), ("Logging", "Information to Record"),
         ("Startup", "Start in Offline Mode"), ("Disabled Warnings", "Check the item(s) to re-enable")]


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

    # A new start on the same profile (the first authorised start asks
    # before the weekly update check: declined).
    s.launch()
    harness.decline_update_check(s, "start again")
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
    s.quit_checked("File > Exit from the keyboard, last", lambda: s.menu(frame, "alt+f", "x"))


harness.main(scenario)
