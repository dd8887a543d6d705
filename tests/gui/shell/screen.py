"""A display of the tests' own for driving the real program with keys.

The test command's display is shared by every GUI test running at once:
their windows take the input focus and their simulated keys go wherever the
focus is. A road driven by key presses therefore runs on an X server of its
own, started here, where only the program under test makes windows. Windows
are found and checked with python3-xlib; keys are typed with xdotool (XTEST)
only once the box holds the focus, so a press is never sent astray.
"""

import ctypes
import os
import re
import signal
import subprocess
import sys
import time
import unittest

from Xlib import X, Xatom, display as xdisplay, error as xerror
from Xlib.protocol import event as xevent


def _die_with_parent():
    # A test killed on its time limit takes its server with it.
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


class screen_t:
    def __init__(self, wait):
        self.wait = wait
        read, write = os.pipe()
        # -displayfd picks a free display number and writes it when ready.
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24",
                                        "-nolisten", "tcp", "-noreset"], pass_fds=(write,),
                                       preexec_fn=_die_with_parent, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        try:
            while not number.endswith(b"\n"):
                chunk = os.read(read, 16)
                if not chunk:
                    break
                number += chunk
        finally:
            os.close(read)
        if not number.strip().isdigit():
            self.close()
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number.decode().strip()
        self.d = xdisplay.Display(self.name)
        self.pid_atom = self.d.intern_atom("_NET_WM_PID")
        self.name_atom = self.d.intern_atom("_NET_WM_NAME")
        self.utf8 = self.d.intern_atom("UTF8_STRING")

    def close(self):
        if getattr(self, "d", None) is not None:
            self.d.close()
            self.d = None
        self.server.kill()
        self.server.wait(timeout=self.wait)

    def env(self, base):
        """`base` with this display instead of the test command's."""
        env = dict(base, DISPLAY=self.name)
        env.pop("XAUTHORITY", None)
        return env

    def _title(self, w):
        prop = w.get_full_property(self.name_atom, self.utf8)
        if prop is not None:
            return prop.value.decode("utf-8", "replace")
        prop = w.get_full_property(Xatom.WM_NAME, X.AnyPropertyType)
        if prop is None:
            return None
        return prop.value.decode("latin-1") if isinstance(prop.value, bytes) else str(prop.value)

    def _listing(self, pid):
        # (id, title) of pid's viewable top-level windows, oldest first; a
        # window that goes while it is looked at is left out.
        found = []
        for w in self.d.screen().root.query_tree().children:
            try:
                if w.get_attributes().map_state != X.IsViewable:
                    continue
                owner = w.get_full_property(self.pid_atom, Xatom.CARDINAL)
                if owner is None or owner.value[0] != pid:
                    continue
                title = self._title(w)
                if title is not None:
                    found.append((w.id, title))
            except (xerror.BadWindow, xerror.BadDrawable, xerror.BadMatch):
                continue
        return found

    def windows(self, pid, pattern):
        """The viewable top-level windows of process `pid` whose titles match
        `pattern`."""
        return [w for w, title in self._listing(pid) if re.search(pattern, title)]

    def titles(self, pid):
        """The titles of `pid`'s viewable windows, for a failure's message."""
        return [title for _, title in self._listing(pid)]

    def viewable(self):
        """Every viewable child of the root window (menus included)."""
        ids = set()
        for w in self.d.screen().root.query_tree().children:
            try:
                if w.get_attributes().map_state == X.IsViewable:
                    ids.add(w.id)
            except (xerror.BadWindow, xerror.BadDrawable):
                continue
        return ids

    def shown(self, window):
        """Whether `window` still exists and is viewable."""
        try:
            return self.d.create_resource_object("window", window).get_attributes().map_state == X.IsViewable
        except (xerror.BadWindow, xerror.BadDrawable):
            return False

    def _focused(self, window):
        # The focus is a window, or None / PointerRoot as a number.
        focus = self.d.get_input_focus().focus
        root = self.d.screen().root.id
        while not isinstance(focus, int) and focus.id not in (X.NONE, root):
            if focus.id == window:
                return True
            focus = focus.query_tree().parent
        return False

    def focus(self, window):
        """Gives `window` the input focus; whether it holds it."""
        try:
            target = self.d.create_resource_object("window", window)
            failed = xerror.CatchError()
            target.set_input_focus(X.RevertToParent, X.CurrentTime, onerror=failed)
            self.d.sync()
            if failed.get_error():
                return False
            return self._focused(window)
        except (xerror.BadWindow, xerror.BadMatch, xerror.BadDrawable):
            return False

    def type(self, *keys):
        for key in keys:
            subprocess.run(["xdotool", "key", "--clearmodifiers", key], env=self.env(os.environ), timeout=self.wait,
                           check=True)
            time.sleep(0.1)

    def press(self, window, *keys):
        """Types `keys` into `window` once it holds the focus; false if it
        went first."""
        deadline = time.monotonic() + self.wait
        while time.monotonic() < deadline:
            if not self.shown(window):
                return False
            if self.focus(window):
                self.type(*keys)
                return True
            time.sleep(0.2)
        return False

    def delete(self, window):
        """What a window manager sends when the user closes the window."""
        target = self.d.create_resource_object("window", window)
        protocols = self.d.intern_atom("WM_PROTOCOLS")
        message = xevent.ClientMessage(window=target, client_type=protocols,
                                       data=(32, [self.d.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
        target.send_event(message, event_mask=X.NoEventMask)
        self.d.flush()


def run(module, wait, argv):
    """Runs `module`'s tests with its SCREEN set to a display of its own;
    exits with their status."""
    module.SCREEN = screen_t(wait)
    try:
        result = unittest.main(module=module, argv=argv, verbosity=2, exit=False).result
    finally:
        module.SCREEN.close()
    sys.exit(0 if result.wasSuccessful() else 1)
