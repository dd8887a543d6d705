#!/usr/bin/python3
"""The README's demo road end to end on the built program: tools/brindle.sh
demo (the steps of `tools/brindle.sh run` without its Release build) under a
temporary HOME, on an X server of the test's own (screen.py), so that no
other test's windows take the focus from its boxes. The first-run
authorisation goes through tools/standin/open_page.py as BROWSER, its wizard
driven with key presses (the buttons' mnemonics); the stored account is read back with python3's
sqlite3 and compared with what the stand-in's own generator makes.

  demo_test.py --program BRINDLE --build-dir BUILD_DIR
"""

import argparse
import contextlib
import json
import os
import re
import shutil
import signal
import socket
import sqlite3
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.request

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "standin"))
import account  # noqa: E402  (the stand-in's generator)
import screen  # noqa: E402

ARGS = None
SCREEN = None
WAIT = 60       # seconds: the bound of every wait
SEED = 1        # the stand-in's default seed, which the demo uses

# The service's type names and the four-character codes the local database stores.
CODES = {"Note": "NOTE", "GeneralList": "CLST", "Task": "TASK", "Appointment": "EVNT", "Reminder": "ALRM",
         "Recipe": "RCPE", "Movie": "MOVI", "TVShow": "SHOW", "Book": "BOOK", "Wine": "WINE",
         "Restaurant": "REST", "Business": "BIZN", "Product": "PROD", "Person": "CNTC", "Bookmark": "BMRK",
         "File": "FILE", "Photo": "FOTO", "Video": "VDEO", "Workbook": "NTBK", "ZuzedozavUser": "SUSR",
         "TrackingNumber": "TNUM"}


def fourcc(code):
    return int.from_bytes(code.encode("ascii"), "big")


def bare(wrapped):
    return wrapped[6:-2] if wrapped.startswith("/UUID(") else wrapped


class demo_t:
    """One run of the demo road in its own session, so that every process it
    starts can be found and, on a failure, ended."""

    def __init__(self, case, extra=()):
        self.case = case
        self.out = tempfile.TemporaryFile(mode="w+")
        self.proc = subprocess.Popen(["bash", os.path.join(ROOT, "tools", "brindle.sh"), "demo", ARGS.program,
                                      ARGS.build_dir] + list(extra), env=case.env, stdout=self.out,
                                     stderr=subprocess.STDOUT, text=True, start_new_session=True)
        self.port = None
        self.pid = None

    def output(self):
        self.out.seek(0)
        return self.out.read()

    def until(self, what, probe, timeout=WAIT):
        """Polls `probe` until it gives a true value; fails after `timeout`."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            value = probe()
            if value:
                return value
            if self.proc.poll() is not None:
                break
            time.sleep(0.2)
        self.case.fail("%s: not within %d s; output:\n%s" % (what, timeout, self.output()))

    def started(self):
        """Waits for the stand-in's port and the program's process."""
        found = self.until("the stand-in's port", lambda: re.search(r"listens on https://localhost:(\d+)",
                                                                      self.output()))
        self.port = int(found.group(1))
        program = os.path.realpath(ARGS.program)

        def child():
            for entry in os.listdir("/proc"):
                if not entry.isdigit():
                    continue
                try:
                    with open("/proc/%s/stat" % entry) as f:
                        ppid = int(f.read().rsplit(")", 1)[1].split()[1])
                    if ppid == self.proc.pid and os.path.realpath("/proc/%s/exe" % entry) == program:
                        return int(entry)
                except (OSError, ValueError, IndexError):
                    continue
            return None
        self.pid = self.until("the program's process", child)

    def windows(self, pattern):
        return SCREEN.windows(self.pid, pattern)

    def frame(self):
        # Its title ends with the product name and version.
        return self.until("the frame", lambda: self.windows(" - Brindle ")[:1])[0]

    def answer(self, caption, key="Return"):
        """Presses `key` in the box captioned `caption` and waits until it is gone."""
        box = self.until("a box captioned %r" % caption, lambda: self.windows("^%s$" % caption)[-1:])[0]
        if not SCREEN.press(box, key):
            self.case.fail("the box %r could not take the key; output:\n%s" % (caption, self.output()))
        self.until("the box %r gone" % caption, lambda: not SCREEN.shown(box))

    def wizard(self):
        return self.until("the authorisation wizard", lambda: self.windows("^Authorization Wizard$")[-1:])[0]

    def keys(self, window, *keys):
        """Types `keys` into `window`, which stays."""
        if not SCREEN.press(window, *keys):
            self.case.fail("the window could not take %r; output:\n%s" % (keys, self.output()))

    def until_pressed(self, what, window, keys, probe, timeout=WAIT):
        """Presses `keys` in `window`, one at a time and round again, until
        `probe` holds: a button the wizard enables later takes its key only
        then, and a key pressed while a page is still being shown is lost."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for key in keys:
                if probe():
                    return
                if SCREEN.shown(window):
                    SCREEN.press(window, key)
                time.sleep(0.5)
        self.case.fail("%s: not within %d s; output:\n%s" % (what, timeout, self.output()))

    def choose(self, window, opener, key):
        """Opens a menu of `window` with `opener`, then presses `key` in it."""
        before = SCREEN.viewable()
        if not SCREEN.press(window, opener):
            self.case.fail("the window could not take %r; output:\n%s" % (opener, self.output()))
        self.until("the menu opened by %r" % opener, lambda: SCREEN.viewable() - before)
        SCREEN.type(key)

    def control(self, name):
        with urllib.request.urlopen("http://127.0.0.1:%d/_standin/%s" % (self.port, name), timeout=10) as reply:
            return json.load(reply)

    def finish(self):
        """The road's exit status and, if it did not end, the titles of the
        program's windows; whatever is left of the session is ended."""
        shown = None
        try:
            status = self.proc.wait(timeout=WAIT)
        except subprocess.TimeoutExpired:
            status = None
            shown = SCREEN.titles(self.pid)
        try:
            os.killpg(self.proc.pid, signal.SIGKILL)
            left = True
        except ProcessLookupError:
            left = False
        if status is None:
            self.proc.wait(timeout=WAIT)
        return status, left, shown


class demo_road_t(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="demo-")
        self.home = os.path.join(self.scratch, "home")
        os.makedirs(self.home)
        self.env = dict(SCREEN.env(os.environ), HOME=self.home, TMPDIR=self.scratch, LANG="C.UTF-8", LC_ALL="C.UTF-8",
                        BROWSER=os.path.join(ROOT, "tools", "standin", "open_page.py"),
                        ASAN_OPTIONS="detect_leaks=0",
                        # The stand-in's account as generated, kept in the scratch folder.
                        BRINDLE_STANDIN_STATE=os.path.join(self.scratch, "standin-state.json"))
        for name in ("BRINDLE_SERVICE", "BRINDLE_SERVICE_CA"):
            self.env.pop(name, None)
        self.profile = os.path.join(self.home, ".Brindle", "demo")
        self.runs = []

    def tearDown(self):
        for run in self.runs:
            try:
                os.killpg(run.proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            run.proc.wait(timeout=WAIT)
        shutil.rmtree(self.scratch, ignore_errors=True)

    def start(self, extra=()):
        run = demo_t(self, extra)
        self.runs.append(run)
        run.started()
        return run

    def assert_stopped(self, run, finished):
        status, left, shown = finished
        self.assertEqual(status, 0, "windows still shown: %r; output:\n%s" % (shown, run.output()))
        self.assertFalse(left, "a process of the demo road outlived it")
        with socket.socket() as s:
            s.settimeout(5)
            self.assertNotEqual(s.connect_ex(("127.0.0.1", run.port)), 0, "the stand-in's port is still open")
        self.assertNotIn("Unhandled exception", run.output())

    def database(self):
        return contextlib.closing(sqlite3.connect("file:%s?mode=ro" % os.path.join(self.profile, "storage.sqlite"),
                                                  uri=True))

    def stored(self):
        with self.database() as c:
            return dict(c.execute("SELECT uuid, type FROM blocks"))

    def test_first_run_authorises_downloads_the_account_and_exits(self):
        # The profile's own settings send a debug log to the scratch folder:
        # the status bar's text is drawn, not exposed, so the test reads the
        # round's end where the program writes it.
        os.makedirs(self.profile)
        logs = os.path.join(self.scratch, "logs")
        os.makedirs(logs)
        with open(os.path.join(self.profile, "profile.cfg"), "w") as f:
            json.dump({"logWhat": "dbg", "logTo": logs}, f)
        log = os.path.join(logs, "brindle.log")

        def read_log():
            try:
                with open(log, errors="replace") as f:
                    return f.read().splitlines()
            except FileNotFoundError:
                return []

        run = self.start()
        frame = run.frame()
        # A fresh profile opens the wizard on the frame's first message: Next
        # through the introduction, the account question and the creation
        # page, then the authorise button; the browser approves.
        # Next on a page without the authorise button, the authorise button
        # on its page (Next waits there until the launch).
        wizard = run.wizard()
        run.until_pressed("the launch", wizard, ("alt+n", "alt+a"), lambda: run.control("tokens")["temporary"])
        run.until("the browser's approval", lambda: any(t["approved"] for t in run.control("tokens")["temporary"]))
        # Next waits 3000 ms after the launch; then the download page confirms.
        run.until_pressed("the access token", wizard, ("alt+n",), lambda: len(run.control("tokens")["access"]) == 1)

        def round_done(first="inf: initialSync: "):
            # The status bar follows the sync thread's status, which the round
            # leaves set when the thread goes back to waiting.
            lines = read_log()
            start = next((n for n, line in enumerate(lines) if line.startswith(first)), None)
            if start is None:
                return None
            return next((lines[start:n] for n in range(start, len(lines))
                         if re.match(r"dbg: Sync thread (waiting for \d+ seconds or until triggered$|not waiting)",
                                     lines[n])), None)
        round_lines = run.until("the first sync round's end", round_done)
        self.assertTrue(any(line.startswith("inf: updateSync: ") for line in round_lines), round_lines)
        # The main channel's errors; the stand-in's http.server may reset a
        # finished connection during the TLS shutdown, which the
        # communications channel notes.
        self.assertEqual([line for line in read_log() if line.startswith(("ftl:", "err:"))], [])
        # The download complete, Finish ends the wizard.
        run.until_pressed("the wizard finished", wizard, ("alt+f",), lambda: not SCREEN.shown(wizard))

        # The whole account, against the stand-in's generator with the same seed.
        served = run.control("account")["items"]
        system = [bare(i["uuid"]) for i in served if i["type"] == "/Type(ZuzedozavUser)/"]
        self.assertEqual(len(system), 1, "the demo serves its notebook list")
        # Identifiers and types do not depend on the start time, which only moves the dates.
        generated = account.account_t(0, SEED, system[0], demo=True).items
        self.assertEqual(sorted((bare(i["uuid"]), i["type"]) for i in served),
                         sorted((k, i["type"]) for k, i in generated.items()), "what the stand-in serves")
        expected = {k: fourcc(CODES[i["type"][6:-2]]) for k, i in generated.items() if not i["deleted"]}
        self.assertEqual({i["type"][6:-2] for i in generated.values() if not i["deleted"]}, set(CODES),
                         "every type, the notebooks and the notebook list")
        stored = self.stored()
        self.assertEqual({k: v for k, v in stored.items() if k in expected}, expected)
        self.assertEqual(set(stored) - set(expected), set(), "nothing but the account is stored")
        # Each item is filed in its notebook's table.
        notebooks = [k for k, i in generated.items() if i["type"] == "/Type(Workbook)/"]
        with self.database() as c:
            for notebook in notebooks:
                filed = {row[0] for row in c.execute('SELECT uuid FROM "notebook-%s"' % notebook)}
                self.assertEqual(filed, {k for k, i in generated.items() if not i["deleted"]
                                         and notebook in i["properties"].get("workbooks", [])}, notebook)

        # File > Exit from the keyboard.
        run.choose(frame, "alt+f", "x")
        self.assert_stopped(run, run.finish())

        # The road again on the same build folder: the stand-in loads the
        # stored account, the program its stored token; the first round
        # succeeds without asking and the account is the same.
        again = self.start()
        frame = again.frame()
        # The first authorised start asks before the weekly update check:
        # declined, so that nothing reaches the maker's site.
        again.answer("Update Check", "Escape")
        round_lines = again.until("the second run's first round", lambda: round_done("inf: updateSync: "))
        self.assertEqual([line for line in read_log() if line.startswith(("ftl:", "err:"))], [], round_lines)
        self.assertEqual(again.windows("^Authorization Wizard$"), [], "no wizard: the stored token holds")
        self.assertEqual(len(again.control("tokens")["access"]), 1, "the first run's token, kept")
        self.assertEqual(sorted(bare(i["uuid"]) for i in again.control("account")["items"]),
                         sorted(bare(i["uuid"]) for i in served), "the first run's account")
        self.assertEqual([r["path"] for r in again.control("requests")["requests"] if r["status"] == 401], [])
        self.assertEqual(set(self.stored()), set(stored), "the data is there")
        again.choose(frame, "alt+f", "x")
        self.assert_stopped(again, again.finish())

    def test_closing_the_frame_ends_the_main_loop_with_its_status(self):
        # A fresh HOME: the road makes the profile; the wizard is cancelled
        # with Escape and its question answered Yes.
        run = self.start()
        frame = run.frame()
        wizard = run.wizard()
        run.keys(wizard, "Escape")
        run.answer("Warning", "Return")
        run.until("the wizard gone", lambda: not SCREEN.shown(wizard))
        SCREEN.delete(frame)
        self.assert_stopped(run, run.finish())
        self.assertTrue(os.path.isfile(os.path.join(self.profile, "storage.sqlite")), "the profile was made")
        self.assertEqual(self.stored(), {})

    def test_fresh_sets_the_old_profile_aside_and_starts_a_new_account(self):
        # The old account's profile and stored state; --fresh keeps the
        # profile under another name and serves a new account.
        os.makedirs(self.profile)
        with open(os.path.join(self.profile, "keep-me"), "w") as f:
            f.write("the old account's data")
        state = self.env["BRINDLE_STANDIN_STATE"]
        with open(state, "w") as f:
            f.write("{}")
        run = self.start(["--fresh"])
        frame = run.frame()
        wizard = run.wizard()
        self.assertIn("the demo profile of the old account is set aside as", run.output())
        aside = [p for p in os.listdir(os.path.dirname(self.profile)) if p.startswith("demo.set-aside-")]
        self.assertEqual(len(aside), 1, os.listdir(os.path.dirname(self.profile)))
        with open(os.path.join(os.path.dirname(self.profile), aside[0], "keep-me")) as f:
            self.assertEqual(f.read(), "the old account's data")
        self.assertEqual(run.control("tokens")["access"], [], "a new account knows no token")
        with open(state) as f:
            self.assertNotEqual(f.read(), "{}", "the stored state is the new account's")
        run.keys(wizard, "Escape")
        run.answer("Warning", "Return")
        run.until("the wizard gone", lambda: not SCREEN.shown(wizard))
        SCREEN.delete(frame)
        self.assert_stopped(run, run.finish())


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--build-dir", required=True)
    ARGS, rest = parser.parse_known_args()
    screen.run(sys.modules[__name__], WAIT, [sys.argv[0]] + rest)


if __name__ == "__main__":
    main()
