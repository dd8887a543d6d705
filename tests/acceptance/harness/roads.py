"""Roads that many scenarios share: the first run's wizard, the update
check's question, the home screen's notebooks, a finished sync round."""

import re

from PIL import ImageChops

from .base import FRAME_TITLE, PROFILE, WIZARD_TITLE


def sync_round_done(program, after=0):
    """Whether the program's log shows a sync round that ended after line
    `after`: the round's start, then the thread waiting again."""
    lines = program.log()[after:]
    start = next((n for n, line in enumerate(lines)
                  if re.match(r"inf: (initialSync|updateSync): ", line)), None)
    if start is None:
        return False
    return any(re.match(r"dbg: Sync thread (waiting for \d+ seconds or until triggered$|not waiting)", line)
               for line in lines[start:])


def authorise(s, detour=None, profile=PROFILE):
    """The first run's wizard, as a person goes through it: Next, "Yes, I
    already have an account", Next, the authorise button (the browser
    approves), Next, the first download, Finish. Returns the main frame.
    detour(wizard): steps on the authorisation page before its button is
    clicked; they end there again. A second profile is a second device
    authorised to the same account."""
    s.launch(profile)
    wizard = s.step("start: the main frame and the wizard open", "the frame and the 'Authorization Wizard'",
                    lambda: s.windows(FRAME_TITLE) and (s.windows(WIZARD_TITLE) or [None])[-1], timeout=120)
    s.step("the wizard is the active window", "the wizard active, over the frame",
           lambda: s.is_active(WIZARD_TITLE), timeout=10)
    s.step("introduction: Next", "the account question",
           lambda: s.shows("Do you have a Zuzedozav account", wizard),
           action=lambda: s.key("alt+n", into=wizard), repeat=5, seen=lambda: s.text(wizard))
    answer = {}

    def choose():
        x, y, w, h = s.wait("the answer on the screen", lambda: s.find_text("Yes, I already have", wizard), 20)
        # The radio's round mark sits left of its words.
        answer["mark"] = (x - 26, y - 6, 24, h + 12)
        answer["before"] = s.x.image(answer["mark"])
        s.click(None, x + w // 2, y + h // 2)

    def marked():
        after = s.x.image(answer["mark"])
        return ImageChops.difference(answer["before"], after).convert("L").point(lambda v: 255 if v > 40 else 0) \
            .getbbox() is not None
    s.step("account question: a click on 'Yes, I already have'", "its radio mark drawn chosen", marked,
           action=choose, timeout=10)
    s.step("Next passes over the account creation", "the authorisation page with its button",
           lambda: s.shows("authorize Brindle", wizard) and not s.shows("account-creation", wizard),
           action=lambda: s.key("alt+n", into=wizard), repeat=5, seen=lambda: s.text(wizard))
    if detour is not None:
        detour(wizard)
    mark = s.standin.mark()

    def approved():
        tokens = s.standin.tokens()["temporary"]
        asked = s.standin.requests(mark, "oauth-request-token")
        return any(t["approved"] for t in tokens) and asked and all(r["status"] == 200 for r in asked)
    s.step("a click on the authorise button", "a temporary token, approved through the browser's page",
           approved, action=lambda: s.click_text("authorize Brindle", wizard),
           seen=lambda: "tokens %r; requests %r" % (s.standin.tokens(), [(r["path"], r["status"])
                                                                         for r in s.standin.requests(mark)]))
    s.step("Next after the browser: the authorisation is confirmed", "an access token issued to the program",
           lambda: s.standin.tokens()["access"] and
           [r for r in s.standin.requests(mark, "oauth-access-token") if r["status"] == 200],
           action=lambda: s.key("alt+n", into=wizard), repeat=3, timeout=90,
           seen=lambda: "%r; the wizard shows: %s" % (s.standin.tokens(), s.text(wizard)))
    s.step("the first download completes", "the round's end in the log and 'Downloading complete!' shown",
           lambda: sync_round_done(s.program) and s.shows("Downloading complete", wizard), timeout=240,
           seen=lambda: "log tail %r; the wizard shows: %s" % (s.program.log()[-5:], s.text(wizard)))
    s.step("Finish", "the wizard gone, the main frame active",
           lambda: not wizard.shown() and s.is_active(FRAME_TITLE),
           action=lambda: s.key("alt+f", into=wizard), repeat=5)
    return s.frame()


def continue_after_assertion(s):
    """A step: in the toolkit's assertion box, "Show this dialog the next
    time" unticked and Continue, as a person would."""
    s.wait("the assertion box", s.assertion_box, 20)

    def press():
        box = s.assertion_box()
        if box is not None:
            # Assertions may follow one another: no more boxes, then Continue.
            s.click_text("Show this dialog the next time", box)
            s.click_text("Continue", box)
    s.step("Continue in the assertion box, showing no more", "no assertion box left",
           lambda: s.assertion_box() is None, action=press, repeat=3, timeout=30, asserts_ok=True)


def decline_update_check(s, why="the start"):
    """Steps: the first authorised start asks before the weekly update check
    (after the first idle moment); Cancel declines it (no contact with the
    maker's site). Later starts in the week do not ask."""
    box = s.step("%s: the update check asks first" % why, "the 'Update Check' box",
                 lambda: (s.windows("^Update Check$") or [None])[-1], timeout=120)
    s.step("the update check declined with Cancel", "the box gone, nothing else shown",
           lambda: not box.shown(), action=lambda: s.click_text("Cancel", box))


def home_shows_notebooks(s, frame, name="the home screen shows the demo notebooks"):
    """A step: the frame maximised, every notebook the stand-in serves is
    named on the home screen."""
    names = s.standin.notebooks()

    def missing():
        readings = [s.words(frame, ink) for ink in ("dark", "light", "any")]
        return [n for n in names if all(s.find_text(n, words=words) is None for words in readings)]
    return s.step(name, "the notebooks %r on the screen" % names, lambda: not missing(), timeout=60,
                  action=lambda: s.maximize(frame),
                  seen=lambda: "missing %r; the screen shows: %s" % (missing(), s.text(frame)))
