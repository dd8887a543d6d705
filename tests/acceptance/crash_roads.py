#!/usr/bin/python3
"""Crash roads: two ways a person once ended the program with the keys.

The ellipses tile after a notebook visit: a letter typed on the home screen
filters the tiles, Return ends the search (the box closes, the filter
stays), Right and Return open the first tile, Escape comes home, End and
Return choose the last tile. The filter went with its box when the notebook
opened: every tile is back and the last one is New Notebook (once it was
the ellipses tile of a filter with no box behind it, and choosing it ended
the program).

New Notebook on a new profile started offline, before any sync (the
account's information is not known): the notebook cannot be made, an
"Error" box says so, and the program goes on."""

import os
import re
import subprocess

from PIL import Image, ImageChops, ImageFilter

import harness
from harness import failure_t

OFFLINE_PROFILE = "fresh"
ERROR_TITLE = r"^Error$"
# What a crash leaves on standard error; the steps name it when they fail.
CRASH = ("AddressSanitizer", "runtime error:", "Unhandled exception")


def alive(s):
    """The program still runs; a crash fails the step at once with its trace."""
    if not s.program.running():
        err = s.program.stderr()
        with open(os.path.join(s.dir, "run-%d.stdout" % s.program.number), errors="replace") as f:
            err += f.read()
        lines = [line for line in err.splitlines() if any(c in line for c in CRASH)]
        raise failure_t("the program ended (status %r): %s" % (s.program.status, "\n    ".join(lines[:8]) or
                                                                 err[-1500:]))
    return True


def filter_letter(names):
    """A letter that keeps some notebooks and hides others (the ellipses
    tile stands for the hidden ones), the first kept one a real notebook."""
    for letter in "nkortmaeiuhlsw":
        kept = [n for n in names if letter in n.lower()]
        if kept and len(kept) < len(names):
            return letter, kept
    raise failure_t("no letter filters the notebooks %r" % names)


def _norm(text):
    """Letters and digits only, lower case: how OCR words are compared."""
    return re.sub(r"[^a-z0-9]", "", text.lower().replace("|", "i"))


def light_words(s, window):
    """The white words in a window read as sparse text: a tile's name on its
    colour reads so even when it stands alone on the patterned background."""
    picture = s.image(window).convert("L")
    picture = picture.resize((picture.width * 3, picture.height * 3), Image.LANCZOS)
    path = os.path.join(s.tmp, "tiles.png")
    ink = picture.point(lambda v: 0 if v > 200 else 255)
    # A white tile (the ellipses, a picture's ground) reads as one black
    # block that hides the names beside it: blocks wider than a stroke go.
    blocks = ink.filter(ImageFilter.MaxFilter(15)).filter(ImageFilter.MinFilter(15))
    ImageChops.lighter(ink, ImageChops.invert(blocks)).save(path)
    out = subprocess.run(["tesseract", path, "stdout", "--psm", "11"], capture_output=True, text=True,
                         timeout=harness.WAIT, env=s.base_env)
    return out.stdout.split()


def names_shown(s, frame, names):
    """Which notebook names the home screen shows: white ink read as sparse
    text, then the harness's readings while some are missing."""
    shown = set()
    readings = [lambda: light_words(s, frame)] + \
        [lambda ink=ink: [w["text"] for w in s.words(frame, ink)] for ink in ("dark", "light", "any")]
    for read in readings:
        words = {_norm(w) for w in read()}
        shown |= {n for n in names if all(_norm(part) in words for part in n.split())}
        if len(shown) == len(names):
            break
    return shown


def tiles_shown(s, frame, kept, hidden):
    """A check: `kept` named on the home screen and none of `hidden`."""
    def check():
        alive(s)
        shown = names_shown(s, frame, kept + hidden)
        return set(kept) <= shown and not shown & set(hidden)

    def seen():
        shown = names_shown(s, frame, kept + hidden)
        return "missing %r, shown though hidden %r; the screen shows %s" % (
            sorted(set(kept) - shown), sorted(shown & set(hidden)), s.text(frame))
    return check, seen


def ellipses_road(s, frame):
    names = [n for _, n in harness.notebook_order(s)]
    letter, kept = filter_letter(names)
    hidden = [n for n in names if n not in kept]
    first = kept[0]
    handled = "homewindow_t::onKeyDownHome"

    check, seen = tiles_shown(s, frame, kept, hidden)
    s.step("%r typed on the home screen" % letter, "the tiles %r alone, %r hidden" % (kept, hidden), check,
           action=lambda: s.type(letter, into=frame), timeout=20, seen=seen)
    s.step("Return: the search is done", "the box closed, the tiles %r alone still" % kept,
           lambda: harness.search_box(s, frame) is None and check(),
           action=lambda: harness.keys_handled(s, frame, ["Return"], handled), timeout=20, seen=seen)
    s.step("Right, Return: the first tile's notebook opens", "the heading %r and its list" % first,
           lambda: alive(s) and s.shows("Sort:", frame) and harness.heading_shows(s, frame, first),
           action=lambda: harness.keys_handled(s, frame, ["Right", "Return"], handled), timeout=30,
           seen=lambda: s.text(frame))
    s.step("Escape: the home screen again", "the home screen, no list",
           lambda: alive(s) and not s.shows("Sort:", frame) and first in names_shown(s, frame, [first]),
           action=lambda: s.key("Escape", into=frame), timeout=20, seen=lambda: s.text(frame))
    # Unfiltered, the last tile is New Notebook: its dialog is cancelled.
    settings = r"^Notebook Settings$"
    check, seen = tiles_shown(s, frame, names, [])
    s.step("End, Return: the last tile chosen", "the program runs on: every notebook's tile, or the "
           "New Notebook dialog (the last tile once the filter is gone)",
           lambda: alive(s) and (s.is_active(settings) or check()),
           action=lambda: harness.keys_handled(s, frame, ["End", "Return"], handled), timeout=30, seen=seen)
    if s.is_active(settings):
        s.step("the New Notebook dialog cancelled with Escape", "the dialog gone, the frame active",
               lambda: alive(s) and s.is_active(harness.FRAME_TITLE), action=lambda: s.key("Escape"), timeout=20)
    s.step("every notebook's tile shows", "the tiles %r, the filter gone" % names, check, timeout=30, seen=seen)


def new_notebook_offline(s):
    s.launch(profile=OFFLINE_PROFILE, args=("--offline",))
    wizard = s.step("a new profile started offline: the frame and the wizard", "the 'Authorization Wizard'",
                    lambda: alive(s) and s.windows(harness.FRAME_TITLE) and
                    (s.windows(harness.WIZARD_TITLE) or [None])[-1], timeout=120)
    s.step("the wizard active", "the wizard over the frame", lambda: s.is_active(harness.WIZARD_TITLE), timeout=10)
    warning = s.step("Escape: the wizard asks before it is cancelled", "the 'Warning' box",
                     lambda: alive(s) and s.is_active(r"^Warning$"),
                     action=lambda: s.key("Escape", into=wizard), timeout=20)
    s.step("Yes (the default) with Return", "the wizard gone, the frame active",
           lambda: alive(s) and not wizard.shown() and s.is_active(harness.FRAME_TITLE),
           action=lambda: s.key("Return", into=warning), timeout=20)
    frame = s.frame()
    dialog = s.step("Notebook > New Notebook from the keyboard (Alt+N, n)", "the 'Notebook Settings' dialog",
                    lambda: alive(s) and s.is_active(r"^Notebook Settings$"),
                    action=lambda: s.menu(frame, "alt+n", "n"), timeout=20)
    box = s.step("a click on OK: the notebook cannot be made before the first sync",
                 "an 'Error' box saying so, the program running",
                 lambda: alive(s) and (s.windows(ERROR_TITLE) or [None])[-1],
                 action=lambda: harness.press_button(s, dialog, "OK"), timeout=20,
                 seen=lambda: "windows %r" % [w.title() for w in s.windows()])
    s.step("the box read", "it says the notebook could not be created",
           lambda: s.shows("could not be created", box), timeout=10, seen=lambda: s.text(box))
    s.step("the box closed with Return", "the box gone, the frame active and running",
           lambda: alive(s) and not box.shown() and s.is_active(harness.FRAME_TITLE),
           action=lambda: s.key("Return", into=box), timeout=20)
    no_notebook = lambda: not s.db("SELECT uuid FROM blocks", profile=OFFLINE_PROFILE)  # noqa: E731
    s.step("nothing stored", "no item in the new profile", no_notebook, timeout=10,
           seen=lambda: s.db("SELECT uuid FROM blocks", profile=OFFLINE_PROFILE))
    return frame


def scenario(s):
    frame = harness.authorise(s)
    harness.home_shows_notebooks(s, frame)
    ellipses_road(s, frame)
    s.quit_checked("File > Exit from the keyboard (Alt+F, x)", lambda: s.menu(frame, "alt+f", "x"))

    frame = new_notebook_offline(s)
    s.quit_checked("File > Exit from the keyboard (Alt+F, x) on the new profile", lambda: s.menu(frame, "alt+f", "x"))


harness.main(scenario)
