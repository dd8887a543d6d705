"""The window manager's geometry: frames inside the work area."""

import time

from Xlib import Xatom

from .base import failure_t


def work_area(s):
    prop = s.x.root.get_full_property(s.x.atom("_NET_WORKAREA"), Xatom.CARDINAL)
    if prop is None or len(prop.value) < 4:
        raise failure_t("the window manager sets no _NET_WORKAREA")
    return tuple(int(v) for v in prop.value[:4])


def frame_box(s, window):
    """The window's frame on the screen, decorations included: (x, y, w, h);
    None until the window manager has framed it."""
    try:
        prop = window.w.get_full_property(s.x.atom("_NET_FRAME_EXTENTS"), Xatom.CARDINAL)
        if prop is None or len(prop.value) < 4 or not window.shown():
            return None
        left, right, top, bottom = (int(v) for v in prop.value[:4])
        x, y, w, h = window.geometry()
    except Exception:
        return None
    return (x - left, y - top, w + left + right, h + top + bottom)


def outside_work_area(s, window):
    """What of the window's frame lies outside the work area ("" when
    nothing does); None while it is not framed."""
    box = frame_box(s, window)
    if box is None:
        return None
    x, y, w, h = box
    ax, ay, aw, ah = work_area(s)
    out = []
    if x < ax:
        out.append("%d px left" % (ax - x))
    if y < ay:
        out.append("%d px above" % (ay - y))
    if x + w > ax + aw:
        out.append("%d px right" % (x + w - ax - aw))
    if y + h > ay + ah:
        out.append("%d px below" % (y + h - ay - ah))
    return ", ".join(out)


def inside_settled(s, window, hold=1.0):
    """The frame inside the work area and unchanged for `hold` s."""
    box = frame_box(s, window)
    if box is None or outside_work_area(s, window) != "":
        return False
    time.sleep(hold)
    return frame_box(s, window) == box and outside_work_area(s, window) == "" and box


def describe_frame(s, window):
    return "frame %r in the work area %r; outside: %r" % (frame_box(s, window), work_area(s),
                                                         outside_work_area(s, window))


def fits_step(s, window, what, known_fault=None):
    """A step: the window's frame inside the work area, settled."""
    return s.step("%s: its frame inside the work area" % what,
                  "the frame, decorations included, inside %r" % (work_area(s),),
                  lambda: inside_settled(s, window), timeout=15, seen=lambda: describe_frame(s, window),
                  known_fault=known_fault)
