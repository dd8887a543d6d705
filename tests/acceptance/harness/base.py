"""What every part of the harness shares: the checkout's folders, the bounds
of a step, the profile and screen, the titles and standard-error patterns
that scenarios look for, and a failed step's exception."""

import os
import re


HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
STANDIN = os.path.join(ROOT, "tools", "standin")
WAIT = 60            # seconds: the default bound of a step
POLL = 0.25          # seconds between two looks
PROFILE = "accept"
SCREEN = (1280, 1024)
# The main frame's title ends with the product name and version.
FRAME_TITLE = r"(^| - )Brindle \S+$"
WIZARD_TITLE = r"^Authorization Wizard$"

# Lines on the program's standard error that fail a scenario.
DIRTY = re.compile(r"ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|Gtk-CRITICAL|"
                   r"wxWidgets (Debug Alert|assert)|[Aa]ssert(ion)? .*failed|failed assertion|\): assert ")
ASSERT_BOX = re.compile(r"Debug Alert|[Aa]ssert")
# A wxWidgets assertion, as the toolkit prints it when it shows its box.
WX_ASSERT = re.compile(r'^\S+\(\d+\): assert ".*" failed')


class failure_t(Exception):
    """A step that did not meet its expectation; the report's text."""


def slug(text):
    return re.sub(r"[^a-z0-9]+", "-", text.lower()).strip("-")[:60]
