"""The session a scenario gets: its folder, display, stand-in and program
runs, its steps, input and screen; and main, which runs a scenario."""

import argparse
import os
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import time
import traceback

from .base import ASSERT_BOX, DIRTY, failure_t, FRAME_TITLE, HERE, POLL, PROFILE, slug, STANDIN, WAIT, WX_ASSERT
from .display import display_t
from .processes import group_t, leak_check_failed, program_t
from .standin import standin_t
from .ocr import reader_t


class session_t(reader_t):
    def __init__(self, args, name):
        self.args = args
        self.name = name
        self.dir = os.path.join(os.path.abspath(args.build_dir), "acceptance", name)
        shutil.rmtree(self.dir, ignore_errors=True)
        self.home = os.path.join(self.dir, "home")
        self.tmp = os.path.join(self.dir, "tmp")
        os.makedirs(self.home)
        os.makedirs(self.tmp)
        self._ocr_cache = {}
        self.base_env = {k: v for k, v in os.environ.items()
                         if not k.startswith(("BRINDLE_", "DBUS_", "XDG_", "GTK_", "GDK_"))}
        self.base_env.update(HOME=self.home, TMPDIR=self.tmp, TZ="UTC", LANG="C.UTF-8", LC_ALL="C.UTF-8",
                             GDK_BACKEND="x11", NO_AT_BRIDGE="1", OMP_THREAD_LIMIT="1",
                             # No session bus: the token goes to the profile's fallback file.
                             DBUS_SESSION_BUS_ADDRESS="unix:path=" + os.path.join(self.dir, "no-bus"),
                             LSAN_OPTIONS="suppressions=%s:print_suppressions=0" % os.path.join(HERE, "lsan.supp"))
        self.consumer = self._consumer()
        self.steps = []
        self.known = []
        self.known_stderr = set()
        # Standard-error lines of known faults (known_stderr_fault): reported,
        # not failed; a scenario whose runs never show one fails, so that the
        # mark goes once the fault is mended.
        self.known_patterns = []
        self.runs = []
        self.program = None
        self.group = group_t()
        try:
            self.x = display_t(self.dir, self.group)
            self.standin = standin_t(self)
        except BaseException:
            self.group.end()
            raise

    def _consumer(self):
        # The OAuth consumer pair the program was built with, as the demo road finds it.
        cache = os.path.join(self.args.build_dir, "CMakeCache.txt")
        with open(cache, errors="replace") as f:
            for line in f:
                m = re.match(r"BRINDLE_OAUTH_CONSUMER_FILE:[A-Z]*=(.+)", line.strip())
                if m and m.group(1):
                    return m.group(1)
        return os.path.join(self.args.build_dir, "oauth-consumer.txt")

    def close(self):
        if self.standin.proc is not None:
            try:
                self.standin._save()
            except OSError:
                pass
        self.x.close()
        self.group.end()

    # -- steps

    def step(self, name, expect, check, action=None, timeout=WAIT, repeat=None, seen=None, known_fault=None,
             asserts_ok=False):
        number = len(self.steps) + 1
        started = time.monotonic()
        print("step %d: %s ..." % (number, name), flush=True)
        value, error = None, None
        since = (self.program, len(self.program.stderr()) if self.program is not None else 0)
        try:
            if action:
                action()
            deadline = time.monotonic() + timeout
            again = time.monotonic() + repeat if repeat else None
            checks = 0
            while True:
                if not asserts_ok:
                    self._no_assert_box(since)
                value = check()
                checks += 1
                # On a loaded machine one reading of the screen can take much
                # of the timeout: a step gets at least three.
                if value or (time.monotonic() > deadline and checks >= 3):
                    break
                if again and time.monotonic() > again and action:
                    action()
                    again = time.monotonic() + repeat
                time.sleep(POLL)
        except failure_t as e:
            error = str(e)
        except Exception as e:  # reported as this step's, with its screenshot
            error = "%s: %s" % (type(e).__name__, e)
        shot = self.screenshot("%02d-%s" % (number, slug(name)))
        took = time.monotonic() - started
        self.steps.append((number, name, took))
        passed = error is None and bool(value)
        if passed and known_fault is None:
            print("step %d: %s: ok (%.1f s)" % (number, name, took), flush=True)
            return value
        if not passed and known_fault is not None:
            self.known.append((number, name, known_fault))
            print("step %d: %s: KNOWN FAULT, as marked: %s (seen: %s) (%.1f s)"
                  % (number, name, known_fault, error or self._seen(seen, value), took), flush=True)
            return None
        if passed:
            error = "the step passes: the marked fault (%s) is mended; remove the mark" % known_fault
            if os.environ.get("BRINDLE_ACCEPTANCE_GO_ON"):
                # A developer's run after a mend: every mark to remove, in one run.
                print("step %d: %s: MENDED: %s (%.1f s)" % (number, name, error, took), flush=True)
                return value
        report = ["FAILED step %d: %s" % (number, name),
                  "  expected: %s (within %d s)" % (expect, timeout),
                  "  seen: %s" % (error or self._seen(seen, value)),
                  "  windows: %s" % self._windows_text(),
                  "  screenshot: %s" % shot]
        raise failure_t("\n".join(report))

    def _seen(self, seen, value):
        if seen is not None:
            try:
                return seen()
            except Exception as e:  # the description must not hide the failure
                return "(could not describe: %r) last value %r" % (e, value)
        return repr(value)

    def _windows_text(self):
        active = self.x.active()
        return "%s; active: %r" % ([w.title() for w in self.x.clients()], active.title() if active else None)

    def _no_assert_box(self, since):
        for w in self.x.clients():
            if ASSERT_BOX.search(w.title()):
                raise failure_t("an assertion box is shown: %r" % w.title())
        if self.program is not None:
            # A program started by the step's action is read whole.
            start = since[1] if since[0] is self.program else 0
            for line in self.program.stderr()[start:].splitlines():
                if WX_ASSERT.search(line):
                    raise failure_t("a wxWidgets assertion (its box is shown): %s" % line)

    def known_stderr_fault(self, pattern, why):
        """Standard-error lines of a known fault that this scenario shows."""
        self.known_patterns.append((re.compile(pattern), why))

    def assertion_box(self):
        """The toolkit's assertion box (titled with the program's name), or None."""
        return (self.windows("^brindle$") or [None])[-1]

    def wait(self, what, probe, timeout=WAIT):
        deadline = time.monotonic() + timeout
        while True:
            value = probe()
            if value:
                return value
            if time.monotonic() > deadline:
                raise failure_t("%s: not within %d s" % (what, timeout))
            time.sleep(POLL)

    # -- the program

    def profile_dir(self, profile=PROFILE):
        return os.path.join(self.home, ".Brindle", profile)

    def launch(self, profile=PROFILE, args=()):
        self.program = program_t(self, len(self.runs) + 1, profile, args)
        self.runs.append(self.program)
        return self.program

    def use(self, program):
        """Makes `program` (one of this session's runs, still running) the
        one that windows, steps and quit_checked refer to."""
        if program not in self.runs or not program.running():
            raise failure_t("run %d is not a running program of this session" % program.number)
        self.program = program
        return program

    def assert_clean(self, program=None):
        program = program or self.program
        dirty = []
        for line in program.stderr().splitlines():
            if not DIRTY.search(line):
                continue
            known = [why for pattern, why in self.known_patterns if pattern.search(line)]
            if known:
                self.known_stderr.add(known[0])
            else:
                dirty.append(line)
        if dirty:
            raise failure_t("run %d's standard error (%s): %s" % (program.number, program.stderr_path,
                                                                   "\n    ".join(dirty[:20])))

    def quit_checked(self, name, action, expect="the program ends with status 0 and a clean standard error",
                     timeout=WAIT, known_fault=None):
        """A step whose action ends the program."""
        program = self.program

        def ended():
            if program.running():
                return False
            if program.status != 0 and not leak_check_failed(program):
                raise failure_t("the program ended with status %r; standard error: %s"
                                % (program.status, program.stderr()[-2000:]))
            self.assert_clean(program)
            return True
        return self.step(name, expect, ended, action=action, timeout=timeout, known_fault=known_fault,
                         seen=lambda: "the program still runs")

    # -- windows

    def windows(self, title=None, mine=True):
        pid = self.program.pid if mine and self.program else None
        return [w for w in self.x.clients()
                if (pid is None or w.pid() == pid) and w.shown() and (title is None or re.search(title, w.title()))]

    def window(self, title, timeout=WAIT):
        return self.wait("a window titled %r" % title, lambda: (self.windows(title) or [None])[-1], timeout)

    def frame(self, timeout=WAIT):
        return self.window(FRAME_TITLE, timeout)

    def active(self):
        return self.x.active()

    def is_active(self, title):
        active = self.x.active()
        return active is not None and re.search(title, active.title()) is not None and active

    def activate(self, window, timeout=10):
        if self.x.active() != window:
            self.x.activate(window)
        self.wait("%r active" % window.title(), lambda: self.x.active() == window, timeout)

    def popups(self):
        return self.x.popups()

    def maximize(self, window, timeout=10):
        """As the title bar's maximise button does; waits until the window
        manager has it maximised."""
        if not self.x.maximized(window):
            self.x.maximize(window)
        self.wait("%r maximised" % window.title(), lambda: self.x.maximized(window), timeout)

    # -- input

    def xdotool(self, *argv):
        """xdotool with these arguments on the session's display."""
        subprocess.run(["xdotool"] + list(argv), env=self.x.env(self.base_env), timeout=WAIT, check=True,
                       stdout=subprocess.DEVNULL)

    def pointer_to(self, x, y):
        """The pointer to (x, y) on the screen, once it is there (bounded).
        xdotool's own --sync waits for a motion event, which never comes when
        the pointer already stands there; a point off the screen is as near
        as it gets."""
        self.xdotool("mousemove", str(x), str(y))
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            out = subprocess.run(["xdotool", "getmouselocation", "--shell"], env=self.x.env(self.base_env),
                                 timeout=WAIT, check=True, capture_output=True, text=True).stdout
            at = dict(line.split("=", 1) for line in out.split() if "=" in line)
            if (int(at.get("X", -1)), int(at.get("Y", -1))) == (int(x), int(y)):
                return
            time.sleep(POLL)

    def key(self, *keys, into=None):
        if into is not None:
            self.activate(into)
        self.xdotool("key", "--delay", "80", *keys)

    def type(self, text, into=None):
        if into is not None:
            self.activate(into)
        self.xdotool("type", "--delay", "80", "--", text)

    def click(self, window, x, y, button=1):
        left, top, _, _ = window.geometry() if window is not None else (0, 0, 0, 0)
        self.pointer_to(left + x, top + y)
        self.xdotool("click", str(button))

    def click_text(self, phrase, window=None, timeout=20):
        box = self.wait("the words %r on the screen" % phrase, lambda: self.find_text(phrase, window), timeout)
        x, y, w, h = box
        self.pointer_to(x + w // 2, y + h // 2)
        self.xdotool("click", "1")
        return box

    def menu(self, window, opener, *keys):
        """Opens a menu of `window` with the key `opener`, then picks its entry with `keys`."""
        before = set(self.popups())
        self.key(opener, into=window)
        self.wait("the menu opened by %r" % opener, lambda: set(self.popups()) - before, 10)
        self.xdotool("key", "--delay", "80", *keys)

    # -- the screen (what it shows is read by reader_t's methods)

    def image(self, window=None):
        return self.x.image(window.geometry() if window is not None else None)

    def screenshot(self, name):
        path = os.path.join(self.dir, name + ".png")
        try:
            self.x.image().save(path)
        except Exception as e:  # a screenshot never hides the step's result
            print("screenshot %s failed: %r" % (path, e), flush=True)
        return path

    # -- the profile

    def db(self, sql, params=(), profile=PROFILE):
        path = os.path.join(self.profile_dir(profile), "storage.sqlite")
        with sqlite3.connect("file:%s?mode=ro" % path, uri=True, timeout=10) as c:
            return c.execute(sql, params).fetchall()


def main(scenario):
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--deadline", type=int, default=0, help="seconds for the whole scenario (0: none)")
    parser.add_argument("--standin", default=STANDIN, help="the stand-in's folder (default: the checkout's)")
    args = parser.parse_args()
    name = os.path.splitext(os.path.basename(sys.modules["__main__"].__file__))[0]

    def overdue(*_):
        raise failure_t("the scenario's deadline of %d s passed" % args.deadline)
    signal.signal(signal.SIGALRM, overdue)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    if args.deadline:
        signal.alarm(args.deadline)
    started = time.monotonic()
    s = None
    status = 0
    try:
        s = session_t(args, name)
        print("scenario %s in %s (display %s, stand-in port %d%s)" % (
            name, s.dir, s.x.name, s.standin.port, ", with --state" if s.standin.has_state else ""), flush=True)
        scenario(s)
        for program in s.runs:
            if program.running():
                raise failure_t("run %d of the program still runs at the scenario's end" % program.number)
            s.assert_clean(program)
        for _, why in s.known_patterns:
            if s.runs and why not in s.known_stderr:
                raise failure_t("no run showed the known fault (%s): mended? remove its mark" % why)
    except failure_t as e:
        status = 1
        print(str(e), flush=True)
    except Exception:
        status = 1
        traceback.print_exc()
    finally:
        signal.alarm(0)
        if s is not None:
            if status and s.program is not None:
                print("  log of run %d (last lines): %s" % (s.program.number, s.program.log_path))
                for line in s.program.log()[-15:]:
                    print("    " + line)
                print("  standard error of run %d (last lines): %s" % (s.program.number, s.program.stderr_path))
                for line in s.program.stderr().splitlines()[-15:]:
                    print("    " + line)
            s.close()
            for number, step, why in s.known:
                print("KNOWN FAULT step %d: %s: %s" % (number, step, why))
            for why in sorted(s.known_stderr):
                print("KNOWN FAULT standard error: %s" % why)
            print("steps: %s" % ", ".join("%d %.1fs" % (n, t) for n, _, t in s.steps))
    print("scenario %s: %s in %.1f s" % (name, "FAILED" if status else "passed", time.monotonic() - started),
          flush=True)
    sys.exit(status)
