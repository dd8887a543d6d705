"""The scenario's display: Xvfb with openbox, its managed windows, and the
window manager's requests a pager would send (activate, maximise, resize,
close, ping)."""

import os
import select
import subprocess
import time

from PIL import Image
from Xlib import X, Xatom, display as xdisplay, error as xerror
from Xlib.protocol import event as xevent

from .base import failure_t, POLL, SCREEN, WAIT


class window_t:
    def __init__(self, x, wid):
        self.x = x
        self.id = wid
        self.w = x.d.create_resource_object("window", wid)

    def __eq__(self, other):
        return isinstance(other, window_t) and other.id == self.id

    def __hash__(self):
        return self.id

    def __repr__(self):
        return "window 0x%x %r" % (self.id, self.title())

    def title(self):
        try:
            return self.x.title(self.w) or ""
        except (xerror.BadWindow, xerror.BadDrawable):
            return ""

    def wm_class(self):
        try:
            value = self.w.get_wm_class()
            return value if value else ()
        except (xerror.BadWindow, xerror.BadDrawable):
            return ()

    def pid(self):
        try:
            prop = self.w.get_full_property(self.x.atom("_NET_WM_PID"), Xatom.CARDINAL)
            return prop.value[0] if prop else None
        except (xerror.BadWindow, xerror.BadDrawable):
            return None

    def shown(self):
        try:
            return self.w.get_attributes().map_state == X.IsViewable
        except (xerror.BadWindow, xerror.BadDrawable):
            return False

    def geometry(self):
        """(x, y, width, height) of the window's client area on the screen."""
        g = self.w.get_geometry()
        at = self.w.translate_coords(self.x.root, 0, 0)
        return (-at.x, -at.y, g.width, g.height)


class display_t:
    """Xvfb with openbox, and a python-xlib connection to it."""

    def __init__(self, folder, group):
        self.folder = folder
        read, write = os.pipe()
        # -displayfd picks a free display number and writes it when ready.
        self.server = group.spawn(["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx24" % SCREEN,
                                   "-nolisten", "tcp", "-noreset"], pass_fds=(write,), leader=True,
                                  stdout=subprocess.DEVNULL, stderr=open(os.path.join(folder, "xvfb.log"), "w"))
        os.close(write)
        number = b""
        deadline = time.monotonic() + WAIT
        try:
            while not number.endswith(b"\n") and time.monotonic() < deadline:
                ready, _, _ = select.select([read], [], [], 1)
                if ready:
                    chunk = os.read(read, 16)
                    if not chunk:
                        break
                    number += chunk
        finally:
            os.close(read)
        if not number.strip().isdigit():
            raise failure_t("Xvfb did not start (see %s)" % os.path.join(folder, "xvfb.log"))
        self.name = ":" + number.decode().strip()
        self.d = xdisplay.Display(self.name)
        self.root = self.d.screen().root
        self.atoms = {}
        self.wm = group.spawn(["openbox", "--sm-disable"], env=self.env(os.environ, HOME=os.path.join(folder, "home")),
                              stdout=subprocess.DEVNULL, stderr=open(os.path.join(folder, "openbox.log"), "w"))
        deadline = time.monotonic() + WAIT
        while not self._wm_ready():
            if time.monotonic() > deadline or self.wm.poll() is not None:
                raise failure_t("openbox did not start (see %s)" % os.path.join(folder, "openbox.log"))
            time.sleep(POLL)

    def env(self, base, **extra):
        env = dict(base, DISPLAY=self.name, **extra)
        for name in ("XAUTHORITY", "WAYLAND_DISPLAY"):
            env.pop(name, None)
        return env

    def atom(self, name):
        if name not in self.atoms:
            self.atoms[name] = self.d.intern_atom(name)
        return self.atoms[name]

    def _wm_ready(self):
        prop = self.root.get_full_property(self.atom("_NET_SUPPORTING_WM_CHECK"), Xatom.WINDOW)
        return prop is not None and len(prop.value) > 0

    def title(self, w):
        prop = w.get_full_property(self.atom("_NET_WM_NAME"), self.atom("UTF8_STRING"))
        if prop is not None:
            return prop.value.decode("utf-8", "replace")
        prop = w.get_full_property(Xatom.WM_NAME, X.AnyPropertyType)
        if prop is None:
            return None
        return prop.value.decode("latin-1") if isinstance(prop.value, bytes) else str(prop.value)

    def clients(self):
        """The windows the window manager manages, oldest first."""
        prop = self.root.get_full_property(self.atom("_NET_CLIENT_LIST"), Xatom.WINDOW)
        return [window_t(self, wid) for wid in (prop.value if prop else [])]

    def active(self):
        prop = self.root.get_full_property(self.atom("_NET_ACTIVE_WINDOW"), Xatom.WINDOW)
        if prop is None or not len(prop.value) or prop.value[0] == 0:
            return None
        return window_t(self, prop.value[0])

    def popups(self):
        found = []
        for w in self.root.query_tree().children:
            try:
                a = w.get_attributes()
                if a.map_state == X.IsViewable and a.override_redirect:
                    found.append(window_t(self, w.id))
            except (xerror.BadWindow, xerror.BadDrawable):
                continue
        return found

    def activate(self, window):
        # As a pager asks it (source 2): openbox honours it as a user's click.
        message = xevent.ClientMessage(window=window.w, client_type=self.atom("_NET_ACTIVE_WINDOW"),
                                       data=(32, [2, X.CurrentTime, 0, 0, 0]))
        self.root.send_event(message, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        self.d.flush()

    def maximize(self, window):
        state = self.atom("_NET_WM_STATE")
        message = xevent.ClientMessage(window=window.w, client_type=state, data=(32, [
            1, self.atom("_NET_WM_STATE_MAXIMIZED_VERT"), self.atom("_NET_WM_STATE_MAXIMIZED_HORZ"), 2, 0]))
        self.root.send_event(message, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        self.d.flush()

    def maximized(self, window):
        prop = window.w.get_full_property(self.atom("_NET_WM_STATE"), Xatom.ATOM)
        return prop is not None and self.atom("_NET_WM_STATE_MAXIMIZED_HORZ") in prop.value

    def ping(self, windows, timeout=10):
        """Sends each window that takes it the window manager's _NET_WM_PING
        and returns those that did not answer within `timeout` s. The toolkit
        answers from its event loop, so a held GUI thread does not. A
        connection of its own reads the answers (sent to the root window)."""
        if getattr(self, "_pinger", None) is None:
            self._pinger = xdisplay.Display(self.name)
            self._pinger.screen().root.change_attributes(event_mask=X.SubstructureNotifyMask)
        d = self._pinger
        root = d.screen().root
        protocols, ping = d.intern_atom("WM_PROTOCOLS"), d.intern_atom("_NET_WM_PING")
        waiting = {}
        for window in windows:
            try:
                w = d.create_resource_object("window", window.id)
                if ping not in (w.get_wm_protocols() or ()):
                    continue
                self._ping_stamp = getattr(self, "_ping_stamp", 0) % 0x7fffffff + 1
                w.send_event(xevent.ClientMessage(window=w, client_type=protocols,
                                                  data=(32, [ping, self._ping_stamp, window.id, 0, 0])))
                waiting[(self._ping_stamp, window.id)] = window
            except (xerror.BadWindow, xerror.BadDrawable):
                continue  # gone meanwhile
        d.flush()
        deadline = time.monotonic() + timeout
        while waiting and time.monotonic() < deadline:
            if not d.pending_events():
                select.select([d], [], [], POLL)
                continue
            e = d.next_event()
            if e.type == X.ClientMessage and e.window.id == root.id and e.client_type == protocols:
                stamp, wid = e.data[1][1], e.data[1][2]
                waiting.pop((stamp, wid), None)
        # A window that closed meanwhile answers nothing and is no fault.
        return [w for w in waiting.values() if w.shown()]

    def resize(self, window, width, height):
        """As a drag of the window's corner: not maximised, then that size
        (_NET_MOVERESIZE_WINDOW, as a pager asks it)."""
        state = self.atom("_NET_WM_STATE")
        self.root.send_event(xevent.ClientMessage(window=window.w, client_type=state, data=(32, [
            0, self.atom("_NET_WM_STATE_MAXIMIZED_VERT"), self.atom("_NET_WM_STATE_MAXIMIZED_HORZ"), 2, 0])),
            event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        # Gravity static, width and height given, source 2.
        flags = 10 | (1 << 10) | (1 << 11) | (2 << 12)
        self.root.send_event(xevent.ClientMessage(window=window.w, client_type=self.atom("_NET_MOVERESIZE_WINDOW"),
                                                  data=(32, [flags, 0, 0, width, height])),
                             event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        self.d.flush()

    def close_window(self, window):
        """As the title bar's close button does (_NET_CLOSE_WINDOW)."""
        self.root.send_event(xevent.ClientMessage(window=window.w, client_type=self.atom("_NET_CLOSE_WINDOW"),
                                                  data=(32, [X.CurrentTime, 2, 0, 0, 0])),
                             event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        self.d.flush()

    def image(self, box=None):
        x, y, w, h = box or (0, 0) + SCREEN
        x, y = max(0, x), max(0, y)
        w, h = min(w, SCREEN[0] - x), min(h, SCREEN[1] - y)
        raw = self.root.get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF)
        return Image.frombytes("RGB", (w, h), raw.data, "raw", "BGRX")

    def close(self):
        try:
            if getattr(self, "_pinger", None) is not None:
                self._pinger.close()
            self.d.close()
        except Exception:
            pass
