#!/usr/bin/python3
"""Scenario 9, quit and start again: after the first run, quit with Ctrl+Q,
with File > Exit from the keyboard and with File > Exit from the mouse; each
start with the same profile finds the data and its first round succeeds with
the stored token. Where the stand-in keeps its account in a state file, it is
restarted between the runs too, as the demo road does, and the first run's
edit (a flag toggled with ",") is served and stored after the restart."""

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


def flagged(block):
    return bool(block and block.get("properties", {}).get("flagged"))


def stored_flag(s, ident):
    """The profile's flag of an item: its local copy, else the downloaded one."""
    value, override = harness.stored_block(s, ident)
    return flagged(override or value)


def edit_one(s, frame):
    """The first run's edit, as a person makes it: the notebook "Home"
    opened by keys, its newest readable item clicked, "," (Toggle
    Flagged/Liked); the change reaches the stand-in. Returns the item's
    identifier and its new flag."""
    items = [i for i in harness.newest_first(harness.list_items(s, "Home")) if i.get("name") and
             not (i["type"] == "/Type(Task)/" and i["properties"].get("complete"))]
    item = items[0]
    ident, flag = harness.bare_uuid(item["uuid"]), not item["properties"].get("flagged")
    s.step("the notebook 'Home' opened with the keys", "its newest item %r on the screen" % item["name"],
           lambda: item["name"] in harness.titles_shown(s, [item["name"]], frame),
           action=lambda: harness.open_tile_by_keys(s, frame, "Home"), timeout=30, seen=lambda: s.text(frame))
    s.step("a click on %r" % item["name"], "the row clicked", lambda: True,
           action=lambda: harness.click_row(s, frame, item["name"]))
    mark = s.standin.mark()
    s.step(", : the item's flag toggled and sent", "a change record setting \"flagged\" to %r at the stand-in" % flag,
           lambda: [c for c in harness.sent_commands(s, mark) if c[0] == "set" and harness.bare_uuid(c[1]) == ident
                    and c[2] == "flagged" and c[3] is flag],
           action=lambda: s.key("comma", into=frame), timeout=60,
           seen=lambda: "sent %r" % harness.sent_commands(s, mark))
    return ident, flag


def scenario(s):
    frame = harness.authorise(s)
    harness.home_shows_notebooks(s, frame)
    ident, flag = edit_one(s, frame)

    # Ctrl+Q, the desktop's key for quitting.
    s.quit_checked("Ctrl+Q quits", lambda: s.key("ctrl+q", into=frame), timeout=10)
    before = stored(s)
    frame = start_again(s, "the first quit", before, update_check=True)
    served = {harness.bare_uuid(i["uuid"]): i for i in s.standin.account()["items"]}
    s.step("the first run's edit is kept", "the stand-in serves the item flagged %r and the profile holds it so"
           % flag, lambda: flagged(served.get(ident)) == flag and stored_flag(s, ident) == flag,
           seen=lambda: "served %r, stored %r" % (served.get(ident, {}).get("properties", {}).get("flagged"),
                                                 harness.stored_block(s, ident)))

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
