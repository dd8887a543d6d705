#!/usr/bin/python3
"""The real program's start-up roads, run under a temporary HOME on fixture
profiles made with the program's own database code (make_profile) and read
back with python3's sqlite3. Boxes are answered with key presses on an X
server of the test's own (screen.py).

  roads_test.py --program BRINDLE --probe THROW_PROBE --make-profile MAKE_PROFILE
"""

import argparse
import json
import os
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time
import unittest

import screen

ARGS = None
SCREEN = None
ITEM = "00000001-0000-4000-8000-000000000001"
MISSING = "0000abcd-0000-4000-8000-000000000000"
WAIT = 30  # seconds: the bound of every wait
# The toolkit's GUI libraries and what they bring: none is mapped on a
# console road.
GUI_LIBRARIES = re.compile(r"lib(wx_gtk|gtk-|gdk-|gdk_pixbuf|cairo|pango|X11\.|harfbuzz)")
# OpenSSL: loaded by the first TLS connection or signature, never before.
TLS_LIBRARIES = re.compile(r"lib(ssl|crypto)\.so")
# The note windows' module and the rich-text and HTML libraries only it
# brings: loaded with the first note window.
RICH_LIBRARIES = re.compile(r"(brindle-richnotes|libwx_gtk3u_richtext|libwx_gtk3u_html)[^/]*\.so")


class run_t:
    """One run of the program; boxes answered while it runs."""

    def __init__(self, case, args, env=None, program=None):
        self.case = case
        full = dict(case.env)
        for name, value in (env or {}).items():
            if value is None:
                full.pop(name, None)  # unset
            else:
                full[name] = value
        self.proc = subprocess.Popen([program or ARGS.program] + args, env=full, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True)
        self.answered = []

    def answer(self, caption, key="Return"):
        """Waits for a window captioned `caption`, presses `key` in it and
        waits until it is gone (or the program ended)."""
        deadline = time.monotonic() + WAIT
        while time.monotonic() < deadline and self.proc.poll() is None:
            boxes = SCREEN.windows(self.proc.pid, "^%s$" % re.escape(caption))
            if not boxes:
                time.sleep(0.2)
                continue
            if not SCREEN.press(boxes[-1], key):
                break
            while SCREEN.shown(boxes[-1]) and self.proc.poll() is None and time.monotonic() < deadline:
                time.sleep(0.2)
            if SCREEN.shown(boxes[-1]) and self.proc.poll() is None:
                break
            self.answered.append(caption)
            return
        self.case.fail("no box captioned %r was answered; output: %s" % (caption, self.finish(kill=True)))

    def wait_for_frame(self):
        """Waits for the main frame, whose title names the program."""
        deadline = time.monotonic() + WAIT
        while time.monotonic() < deadline and self.proc.poll() is None:
            if SCREEN.windows(self.proc.pid, "Brindle"):
                return True
            time.sleep(0.2)
        return False

    def finish(self, kill=False):
        if kill and self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
        try:
            out, err = self.proc.communicate(timeout=WAIT)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            out, err = self.proc.communicate(timeout=WAIT)
        self.status, self.out, self.err = self.proc.returncode, out, err
        return out + err


class roads_t(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="roads-")
        self.home = os.path.join(self.scratch, "home")
        os.makedirs(self.home)
        self.env = dict(SCREEN.env(os.environ), HOME=self.home, TMPDIR=self.scratch, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        for name in ("BRINDLE_SERVICE", "BRINDLE_SERVICE_CA", "BROWSER"):
            self.env.pop(name, None)
        self.data = os.path.join(self.home, ".Brindle")

    def tearDown(self):
        shutil.rmtree(self.scratch, ignore_errors=True)

    def profile(self, name, items=3, version="2", cfg=None):
        folder = os.path.join(self.data, name)
        os.makedirs(folder, exist_ok=True)
        subprocess.run([ARGS.make_profile, folder, str(items), version], check=True, timeout=WAIT)
        if cfg is not None:
            with open(os.path.join(folder, "profile.cfg"), "w") as f:
                json.dump(cfg, f)
        return folder

    def run_program(self, args, boxes=(), env=None, program=None):
        """Runs to the end, answering `boxes` ((caption, key) pairs) in order."""
        r = run_t(self, args, env, program)
        for caption, key in boxes:
            r.answer(caption, key)
        r.finish()
        return r

    def run_console(self, args, env=None):
        """A run that needs no display: once on the test's display and once
        with none at all (no DISPLAY), which must end alike; a box it would
        show is a line "caption: text" on standard error. Returns the run
        without a display."""
        shown = self.run_program(args, env=env)
        trace = tempfile.mkdtemp(prefix="ld-", dir=self.scratch)
        r = self.run_program(args, env=dict(env or {}, DISPLAY=None, WAYLAND_DISPLAY=None, LD_DEBUG="libs",
                                            LD_DEBUG_OUTPUT=os.path.join(trace, "libs")))
        self.assertNotIn("GTK", r.err, "the toolkit's GUI was started")
        self.assertEqual(self.gui_libraries(trace), [], "a console road loaded GUI libraries")
        self.assertEqual((shown.status, shown.out), (r.status, r.out), "with a display and without: %s" % r.err)
        for line in r.err.splitlines():
            if line.startswith(("Error: ", "Warning: ")):
                self.assertIn(line, shown.err.splitlines(), "the same boxes")
        return r

    @staticmethod
    def gui_libraries(trace, which=GUI_LIBRARIES):
        """The libraries matching `which` (the GUI's by default) that the
        dynamic loader's traces in `trace` name."""
        found = set()
        for name in os.listdir(trace):
            with open(os.path.join(trace, name), errors="replace") as f:
                for line in f:
                    if "calling init:" in line and which.search(line):
                        found.add(line.split("calling init:")[1].strip())
        return sorted(found)

    def version(self, folder):
        with sqlite3.connect(os.path.join(folder, "storage.sqlite")) as c:
            row = c.execute("SELECT value FROM numericsettings WHERE name='databaseVersion'").fetchone()
        return row[0] if row else None

    # --- OnInit's ends: status 255, no road taken ---

    def test_init_ends_without_a_road(self):
        cases = [
            (["--help"], (), "Available command-line options:"),
            (["-?"], (), "Available command-line options:"),
            (["--help", "--bogus"], (), "Unhandled exception: General Runtime Error (OnInit), "
                                        "'unrecognized argument 'bogus''"),
            (["--scrap", "--scrap"], (), "multiple 'scrap' options, only one allowed"),
            (["--block"], (), "argument required for option 'block', none provided"),
            (["somefile.txt"], (), "unrecognized argument 'somefile.txt'"),
            (["--profile=nothere"], (("Error", "Return"),), ""),
        ]
        for args, boxes, text in cases:
            with self.subTest(args=args):
                # Only the windowed road (the profile refused with a box)
                # needs a display.
                r = self.run_program(args, boxes) if boxes else self.run_console(args)
                self.assertEqual(r.status, 255, r.out + r.err)
                self.assertIn(text, r.out)
                self.assertFalse(os.path.exists(os.path.join(self.data, "nothere")))
        for args in (["--help"], ["--help", "--profile=nothere", "--forget"]):
            r = self.run_console(args)
            with open(os.path.join(os.path.dirname(__file__), "help.txt")) as f:
                self.assertEqual(r.out, f.read() + "\n")
        # Without a display the windowed road alone fails, as the toolkit's.
        r = self.run_program(["--profile=nothere"], env={"DISPLAY": None, "WAYLAND_DISPLAY": None})
        self.assertEqual(r.status, 255, r.out + r.err)

    def test_profile_names_that_leave_the_data_folder_are_refused(self):
        os.makedirs(os.path.join(self.home, "x"))  # what "../x" would name
        for name in ("../x", "a/b", "", "."):
            for option, text in (("--profile", "Specified profile does not exist, exiting."),
                                 ("--newprofile", "Cannot use an invalid profile name, exiting.")):
                with self.subTest(option=option, name=name):
                    r = self.run_console([option + "=" + name, "--forget"])
                    self.assertEqual(r.status, 255, r.out + r.err)
                    self.assertNotIn("Forgetting", r.out)
                    self.assertIn("Error: " + text + "\n", r.err)
        self.assertFalse(os.path.exists(os.path.join(self.home, "x", "storage.sqlite")))
        self.assertFalse(os.path.exists(os.path.join(self.data, "a")))

    def test_newprofile_that_exists_and_readjson(self):
        self.profile("default")
        r = self.run_program(["--newprofile=default"], (("Error", "Return"),))
        self.assertEqual(r.status, 255)
        bad = os.path.join(self.scratch, "cut.json")
        with open(bad, "w") as f:
            f.write('{"a": [1, 2')
        good = os.path.join(self.scratch, "good.json")
        with open(good, "w") as f:
            f.write('{"a": [1, 2]}')
        cases = [("--readjson", "can't open specified file\n"),
                 ("--readjson=" + good, "JSON data apparently okay.\n"),
                 ("--readjson=" + bad, "error reading JSON file?\nnext few bytes are:\n\n<eof>\n")]
        for arg, out in cases:
            with self.subTest(arg=arg):
                r = self.run_console([arg])
                self.assertEqual(r.status, 255)
                self.assertEqual(r.out, out)

    # --- the console road ---

    def test_console_commands_run_in_their_fixed_order(self):
        folder = self.profile("default")
        expected = ("Scrapping downloaded data... done. Data will be redownloaded on next run.\n"
                    "Scrapping themes and icons... done. Data will be redownloaded on next run.\n"
                    "Forgetting Zuzedozav authorization token...done.\n"
                    "Rebuilding databases... done!\n")
        for args in (["--rebuild", "--forget", "--scrapicons", "--scrap"],
                     ["--scrap", "--scrapicons", "--forget", "--rebuild"],
                     ["--rebuild", "--reset"]):
            with self.subTest(args=args):
                r = self.run_console(args)
                self.assertEqual((r.status, r.out), (0, expected), r.err)
        r = self.run_console(["--reset"])
        self.assertEqual((r.status, r.out), (0, expected.replace("Rebuilding databases... done!\n", "")), r.err)
        with sqlite3.connect(os.path.join(folder, "storage.sqlite")) as c:
            self.assertEqual(c.execute("SELECT count(*) FROM blocks").fetchone()[0], 0, "scrapped")

    def test_block_and_dbblock(self):
        self.profile("p")
        trace = tempfile.mkdtemp(prefix="ld-", dir=self.scratch)
        r = self.run_program(["-pp", "--block", ITEM], env=dict(LD_DEBUG="libs",
                                                                LD_DEBUG_OUTPUT=os.path.join(trace, "libs")))
        self.assertEqual(r.status, 0, r.err)
        self.assertEqual(self.gui_libraries(trace, TLS_LIBRARIES), [], "reading the store needs no TLS")
        for option in ("--block", "--dbblock"):
            for ident in (ITEM, "/UUID(%s)/" % ITEM):
                with self.subTest(option=option, ident=ident):
                    r = self.run_console(["-pp", option, ident, "--scrap"])
                    self.assertEqual(r.status, 0, r.err)
                    printed = json.loads(r.out)
                    self.assertEqual(printed["uuid"], "/UUID(%s)/" % ITEM)
                    self.assertEqual(printed["name"], "Item 1")
                    self.assertTrue(r.out.startswith("{\n"), "readable form")
            for ident in (MISSING, "not-an-id", "x'); DROP TABLE blocks; --"):
                with self.subTest(option=option, ident=ident):
                    r = self.run_console(["--profile=p", option + "=" + ident])
                    self.assertEqual((r.status, r.out), (0, "Item %s not in database.\n" % ident), r.err)
        r = self.run_console(["--profile=p", "--dbblock", MISSING, "--block", ITEM])
        self.assertEqual(json.loads(r.out)["name"], "Item 1", "--block wins")
        r = self.run_console(["--profile=p", "--block", ITEM, "--scrap"])
        self.assertNotIn("Scrapping", r.out)
        r = self.run_console(["--profile=p", "--block", ITEM])
        self.assertEqual(r.status, 0)
        self.assertIn("Item 1", r.out, "the block command scrapped nothing")

    def test_console_road_start_up_failures(self):
        os.makedirs(self.data)
        with open(os.path.join(self.data, "plainfile"), "w") as f:
            f.write("not a folder")
        r = self.run_console(["--profile=plainfile", "--forget"])
        self.assertEqual(r.status, 1, r.out + r.err)
        self.assertIn("Error: Could not access (or create) critical directory 1:\n", r.err)
        # An exception on the console road is the toolkit's: status 255.
        self.profile("default")
        r = self.run_console(["--forget"], env={"BRINDLE_SERVICE": "http://localhost:1"})
        self.assertEqual(r.status, 255, r.out + r.err)

    # --- the GUI road ---

    def test_gui_start_up_failures(self):
        os.makedirs(self.data)
        with open(os.path.join(self.data, "plainfile"), "w") as f:
            f.write("not a folder")
        r = self.run_program(["--profile=plainfile"], (("Error", "Return"),))
        self.assertEqual(r.status, 1, "a GUI start that fails is a failure")
        self.profile("default")
        r = self.run_program([], (("Error", "Return"),), env={"BRINDLE_SERVICE": "http://localhost:1"})
        self.assertEqual(r.status, 1, r.out + r.err)
        self.assertEqual(r.out.count("Unhandled exception: "), 1)
        self.assertTrue(r.out.startswith("Unhandled exception: General Runtime Error, 'BRINDLE_SERVICE: "), r.out)

    def test_windowed_part_missing_or_broken(self):
        # A copy of the program whose lib/ holds no module, then a damaged one.
        bin_dir = os.path.join(self.scratch, "stage", "bin")
        lib_dir = os.path.join(self.scratch, "stage", "lib")
        os.makedirs(bin_dir)
        program = os.path.join(bin_dir, "brindle")
        shutil.copy(ARGS.program, program)
        self.profile("default")
        for case, module in (("missing", None), ("broken", b"not a module")):
            with self.subTest(case=case):
                if module is not None:
                    os.makedirs(lib_dir, exist_ok=True)
                    with open(os.path.join(lib_dir, "brindle-gui.so"), "wb") as f:
                        f.write(module)
                r = self.run_program([], program=program)
                self.assertEqual(r.status, 1, r.out + r.err)
                self.assertIn("brindle: cannot start the windows: ", r.err)
                self.assertIn("brindle-gui.so", r.err)
                self.assertFalse(SCREEN.windows(r.proc.pid, "Brindle"), "no window without the module")
        # The console roads need no module.
        shown = self.run_program(["--help"], program=program)
        self.assertEqual(shown.status, 255, shown.err)
        self.assertIn("Available command-line options:", shown.out)

    def test_note_windows_load_their_libraries_with_the_first_note(self):
        # A copy of the program without the note windows' module beside the
        # real one: the first start has every part, the second lacks it.
        bin_dir = os.path.join(self.scratch, "stage", "bin")
        lib_dir = os.path.join(self.scratch, "stage", "lib")
        os.makedirs(bin_dir)
        os.makedirs(lib_dir)
        program = os.path.join(bin_dir, "brindle")
        shutil.copy(ARGS.program, program)
        # The module and the resources are linked in; the module looks for
        # its neighbour beside the path it was opened by.
        stage = os.path.dirname(os.path.dirname(ARGS.program))
        os.symlink(os.path.join(stage, "lib", "brindle-gui.so"), os.path.join(lib_dir, "brindle-gui.so"))
        os.symlink(os.path.join(stage, "Resources"), os.path.join(self.scratch, "stage", "Resources"))
        self.profile("default")
        log = os.path.join(self.scratch, "run.log")
        for case, runs in (("whole", ARGS.program), ("without", program)):
            with self.subTest(case=case):
                r = run_t(self, ["--offline", "--log=" + log], program=runs)
                if not r.wait_for_frame():
                    self.fail("no frame: " + r.finish(kill=True))
                frame = SCREEN.windows(r.proc.pid, "Brindle")[0]
                self.assertEqual(self.mapped(r.proc.pid, RICH_LIBRARIES), [], "loaded before any note")
                # All My Stuff, then Return on its selected note opens the viewer.
                self.assertTrue(SCREEN.press(frame, "F2"))
                time.sleep(1.0)
                self.assertTrue(SCREEN.press(frame, "Return"))
                if case == "whole":
                    deadline = time.monotonic() + WAIT
                    while not SCREEN.windows(r.proc.pid, "^Item Viewer$") and time.monotonic() < deadline:
                        time.sleep(0.2)
                    self.assertTrue(SCREEN.windows(r.proc.pid, "^Item Viewer$"), SCREEN.titles(r.proc.pid))
                    self.assertEqual(len(self.mapped(r.proc.pid, RICH_LIBRARIES)), 3)
                else:
                    r.answer("Error")
                    self.assertIsNone(r.proc.poll(), "the program goes on without the note windows")
                    self.assertFalse(SCREEN.windows(r.proc.pid, "^Item Viewer$"))
                    self.assertTrue(SCREEN.windows(r.proc.pid, "Brindle"))
                r.finish(kill=True)
                with open(log) as f:
                    failed = [line for line in f if "note and bookmark windows cannot be loaded" in line]
                if case == "whole":
                    self.assertEqual(failed, [])
                else:
                    self.assertEqual(len(failed), 1, failed)
                    self.assertIn("brindle-richnotes.so", failed[0])

    def test_exit_after_a_note_window_is_clean(self):
        # The toolkit modules that the note windows' libraries bring end
        # with the toolkit, without its assertions on standard error.
        self.profile("default")
        r = run_t(self, ["--offline"])
        if not r.wait_for_frame():
            self.fail("no frame: " + r.finish(kill=True))
        frame = SCREEN.windows(r.proc.pid, "Brindle")[0]
        self.assertTrue(SCREEN.press(frame, "F2"))
        time.sleep(1.0)
        self.assertTrue(SCREEN.press(frame, "Return"))
        deadline = time.monotonic() + WAIT
        while not SCREEN.windows(r.proc.pid, "^Item Viewer$") and time.monotonic() < deadline:
            time.sleep(0.2)
        viewer = SCREEN.windows(r.proc.pid, "^Item Viewer$")
        self.assertTrue(viewer, SCREEN.titles(r.proc.pid))
        SCREEN.delete(viewer[0])
        while SCREEN.shown(viewer[0]) and time.monotonic() < deadline:
            time.sleep(0.2)
        self.assertTrue(SCREEN.press(frame, "ctrl+q"))
        r.finish()
        self.assertEqual(r.status, 0, r.out + r.err)
        self.assertEqual([line for line in r.err.splitlines() if re.search(r"\): assert |Gtk-CRITICAL", line)], [],
                         r.err)

    @staticmethod
    def mapped(pid, which):
        """The files matching `which` in `pid`'s memory map."""
        with open("/proc/%d/maps" % pid) as f:
            return sorted({line.split()[-1] for line in f if which.search(line)})

    def test_schema_versions(self):
        for version in ("none", "1"):
            with self.subTest(version=version):
                folder = self.profile("old" + version, version=version)
                r = self.run_program(["--profile=old" + version], (("Confirm", "alt+n"),))
                self.assertEqual(r.status, 1, r.out + r.err)
                self.assertEqual(self.version(folder), None if version == "none" else 1, "nothing changed")
                r = self.run_program(["--profile=old" + version],
                                     (("Confirm", "Return"), ("Program Restart Required", "Return")))
                self.assertEqual((r.status, r.out), (1, "Rebuilding databases... done!\n"), r.err)
                self.assertEqual(self.version(folder), 2)
        for version, boxes in (("2", ()), ("3", (("Warning", "Return"),))):
            with self.subTest(version=version):
                self.profile("v" + version, version=version)
                r = run_t(self, ["--profile=v" + version])
                for caption, key in boxes:
                    r.answer(caption, key)
                self.assertTrue(r.wait_for_frame(), "the frame is shown")
                r.finish(kill=True)

    def test_online_and_offline_against_the_stored_setting(self):
        cases = [([], False, True), ([], True, False), (["--online"], True, True), (["--offline"], False, False),
                 (["--online", "--offline"], False, False), (["--offline", "--online"], False, False)]
        for args, stored, online in cases:
            with self.subTest(args=args, stored=stored):
                self.profile("default", cfg={"startOffline": True} if stored else {})
                log = os.path.join(self.scratch, "run.log")
                r = run_t(self, args + ["--log=" + log])
                self.assertTrue(r.wait_for_frame())
                deadline = time.monotonic() + WAIT
                text = ""
                while time.monotonic() < deadline:
                    with open(log) as f:
                        text = f.read()
                    if "mode" in text:
                        break
                    time.sleep(0.1)
                r.finish(kill=True)
                if online:
                    self.assertIn("inf: Switching to online mode\n", text)
                else:
                    self.assertIn("inf: Program starting in offline mode\n", text)
                    self.assertNotIn("Switching to", text)

    def test_exit_answers_ctrl_q_and_ends_the_program(self):
        self.profile("default")
        trace = tempfile.mkdtemp(prefix="ld-", dir=self.scratch)
        r = run_t(self, ["--offline"], env=dict(LD_DEBUG="libs", LD_DEBUG_OUTPUT=os.path.join(trace, "libs")))
        if not r.wait_for_frame():
            self.fail("no frame: " + r.finish(kill=True))
        frame = SCREEN.windows(r.proc.pid, "Brindle")[0]
        time.sleep(0.5)
        # Ctrl+Q, this desktop's key for File > Exit.
        self.assertTrue(SCREEN.press(frame, "ctrl+q"))
        r.finish()
        self.assertEqual(r.status, 0, r.out + r.err)
        self.assertEqual(self.gui_libraries(trace, TLS_LIBRARIES), [], "an offline run needs no TLS")

    def test_a_handler_that_throws_in_the_main_loop(self):
        # Logged, told in an "Error" box after the handler; the program goes on.
        self.profile("default")
        log = os.path.join(self.scratch, "probe.log")
        r = run_t(self, ["--offline", "--log=" + log], program=ARGS.probe)
        r.answer("Error")
        if not r.wait_for_frame():
            self.fail("no frame after the box: " + r.finish(kill=True))
        time.sleep(0.5)
        frame = SCREEN.windows(r.proc.pid, "Brindle")[0]
        self.assertTrue(SCREEN.press(frame, "ctrl+q"), "windows %r" % SCREEN.titles(r.proc.pid))
        r.finish()
        self.assertEqual(r.status, 0, r.out + r.err)
        self.assertNotIn("Unhandled exception", r.out)
        with open(log) as f:
            failed = [line for line in f if line.startswith(("ftl: ", "err: "))]
        self.assertEqual(failed, ["err: An event handler failed: Out of Range (logic), 'probe handler failed'\n"])

def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--make-profile", required=True)
    ARGS, rest = parser.parse_known_args()
    screen.run(sys.modules[__name__], WAIT, [sys.argv[0]] + rest)


if __name__ == "__main__":
    main()
