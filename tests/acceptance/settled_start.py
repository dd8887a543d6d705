#!/usr/bin/python3
"""A start on a synced profile paints the home screen and then leaves
it alone: after the first run (authorised, its first round done) the
program is quit and started again, offline, on the same profile, watched
through the display's DAMAGE events from before it starts. Once its home
screen has drawn nothing for half a second, nothing is drawn into it for
the next three seconds (the menu bar and the status bar left out: the
status line and the alert indicator may change)."""

import select
import time

from Xlib import display as xdisplay
from Xlib.ext import damage

import harness

QUIET = 0.5  # s without drawing: the screen has settled
WATCH = 3.0  # s the settled screen is watched
BAR = 30  # px at the top and the bottom: the menu bar, the status bar


class drawing_t:
    """The drawing on the screen as the display server reports it: the root
    window's damage (drawing into any window adds to it), as raw
    rectangles with the time each came, on a connection of its own, from
    before the program starts."""

    def __init__(self, s):
        self.d = xdisplay.Display(s.x.name)
        self.d.damage_query_version()
        self.root = self.d.screen().root
        self.damage = self.root.damage_create(damage.DamageReportRawRectangles)
        self.d.sync()
        self.drawn = []  # (time, x, y, width, height) on the screen

    def close(self):
        self.d.damage_destroy(self.damage)
        self.d.close()

    def read(self, seconds):
        """Takes in what is drawn within `seconds` from now."""
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return
            select.select([self.d], [], [], min(0.05, left))
            while self.d.pending_events():
                event = self.d.next_event()
                # The extension registers a class of its own under this name.
                if type(event).__name__ == "DamageNotify":
                    a = event.area
                    self.drawn.append((time.monotonic(), a.x, a.y, a.width, a.height))

    def box(self, window):
        """The window's place on the screen: x, y, width, height."""
        w = self.d.create_resource_object("window", window.id)
        origin = w.translate_coords(self.root, 0, 0)
        g = w.get_geometry()
        return -origin.x, -origin.y, g.width, g.height


def home_area(drawing, box, since):
    """The drawings since `since` that reach into the home window: below the
    menu bar, above the status bar, in the frame's window."""
    x0, y0, width, height = box
    return [(x - x0, y - y0, w, h) for t, x, y, w, h in drawing.drawn
            if t >= since and x - x0 < width and x - x0 + w > 0 and y - y0 < height - BAR and y - y0 + h > BAR]


def start_watched(s, why, args=(), before_frame=None):
    """Steps: the program started, the frame shown; its home screen settles
    (half a second without drawing into it), and stays as it is for three
    seconds more. Returns the frame."""
    drawing = drawing_t(s)
    try:
        s.launch(args=args)
        if before_frame:
            before_frame()
        frame = s.step("%s: started again" % why, "the main frame active, no wizard",
                       lambda: not s.windows(harness.WIZARD_TITLE) and s.is_active(harness.FRAME_TITLE), timeout=120)
        box = drawing.box(frame)
        deadline = time.monotonic() + 30

        def settled():
            while time.monotonic() < deadline:
                since = time.monotonic()
                drawing.read(QUIET)
                if not home_area(drawing, box, since):
                    return True
            return False
        s.step("%s: the home screen settles" % why, "half a second without drawing in the home screen", settled,
               timeout=40)
        watched = time.monotonic()
        seen = []

        def left_alone():
            drawing.read(WATCH)
            seen[:] = home_area(drawing, box, watched)
            return not seen
        s.step("%s: the settled home screen is not painted again" % why,
               "no drawing in the home screen for %g s" % WATCH, left_alone, timeout=WATCH + 5,
               seen=lambda: "drawn into the frame (x, y, w, h; frame %dx%d): %r" % (box[2], box[3], seen[:8]))
        return frame
    finally:
        drawing.close()


def scenario(s):
    frame = harness.authorise(s)
    harness.home_shows_notebooks(s, frame)
    s.step("the first round is done", "the round's end in the log", lambda: harness.sync_round_done(s.program),
           timeout=120)
    # A size the window manager keeps as it is at the next start: a frame
    # it had to fit to the screen would be sized again there, and painted.
    s.step("the frame sized 900x700", "the frame 900x700, the size stored",
           lambda: frame.geometry()[2:] == (900, 700) and time.sleep(1) is None,
           action=lambda: s.x.resize(frame, 900, 700), timeout=15, seen=lambda: "geometry %r" % (frame.geometry(),))
    s.quit_checked("Ctrl+Q quits", lambda: s.key("ctrl+q", into=frame), timeout=10)

    frame = start_watched(s, "offline", ("--offline",))
    harness.home_shows_notebooks(s, frame, "offline: the home screen shows the notebooks")
    s.quit_checked("Ctrl+Q quits the offline run", lambda: s.key("ctrl+q", into=frame), timeout=10)


harness.main(scenario)
