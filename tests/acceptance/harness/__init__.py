"""The acceptance suite's harness: scenarios that use the real program as a
person does, through the display server only.

A scenario is one file that defines `scenario(s)` and ends with
`harness.main(scenario)`; CTest runs it as
    /usr/bin/python3 FILE --program BRINDLE --build-dir BUILD_DIR [--deadline S] [--standin DIR]
Everything it writes goes under BUILD_DIR/acceptance/<file name>/, emptied at
its start: home/ and tmp/ (the program's HOME and TMPDIR), run-N.log (each
run's debug log), run-N.stderr, the stand-in's files, and one screenshot per
step (NN-step-name.png), kept as the evidence of the run. With
BRINDLE_ACCEPTANCE_GO_ON=1 in the environment a known-fault step that passes
is reported as mended and the scenario goes on, so that one run after a mend
lists every mark to remove.

The session `s` has its own display (Xvfb, openbox as window manager), its
own stand-in (demo account with the notebook list, auto-approving; started
with --state where the stand-in has it) and starts the real program against
it (BROWSER is tools/standin/open_page.py, which fetches the authorise page).
Every process belongs to one process group, ended when the scenario ends,
however it ends; --deadline bounds the whole scenario below CTest's limit.

Steps (a scenario is a list of them; each is screenshot after it ran)
  s.step(name, expect, check, action=None, timeout=WAIT, repeat=None,
         seen=None, known_fault=None, asserts_ok=False) -> the check's value
      Runs `action`, then waits up to `timeout` s for `check()` to return a
      true value (`repeat` s: run the action again while it does not).
      On timeout the scenario fails with the step's name, `expect`, what was
      seen (`seen()` if given, else the check's last value, and the windows
      shown) and the screenshot's path. known_fault="what is wrong": the
      check is expected to fail (a fault of the program): the step is
      reported as known and the scenario goes on (returning None); it fails
      if the check holds, so that the mark goes once the fault is mended.
      A wxWidgets assertion (its box, or its line on standard error) fails
      any step at once (asserts_ok=True: not); continue_after_assertion(s)
      closes the box.
  s.wait(what, probe, timeout=WAIT)   a bounded wait inside an action
Roads (functions of this module that add steps)
  authorise(s, profile=PROFILE) -> frame   the first run's wizard, as a person
                          goes through it (another profile: a second device
                          on the same stand-in account)
  home_shows_notebooks(s, frame)   maximised, every served notebook named
  continue_after_assertion(s)      the toolkit's assertion box dismissed
  decline_update_check(s)   the update check's question at the first
                            authorised start, declined
  sync_round_done(program, after=0)   the log shows a finished sync round
The program
  s.launch(profile=PROFILE, args=()) -> program_t   (s.program: the latest)
      A new profile gets a profile.cfg asking for the debug log.
  s.use(program) -> program   makes a running program the one that windows,
      steps and quit_checked refer to (two programs on one display)
  program_t: .pid .status (None while it runs) .running() .log() (lines)
      .stderr() .wait_exit(timeout)
  s.known_stderr_fault(regex, why)  lines of a known fault this scenario shows
  s.assert_clean(program=None)  no sanitizer report, "runtime error:",
      wxWidgets assertion or Gtk-CRITICAL line on its standard error (but
      those of known_stderr_fault, reported at the end)
  s.quit_checked(name, action, ...)  a step whose action ends the program:
      status 0, standard error clean
Windows (top-level windows that the window manager manages)
  s.window(title, timeout=WAIT) -> window_t   waits for a title (regex)
  s.frame() the main frame; s.windows(title=None); s.active()
  window_t: .id .title() .wm_class() .geometry() -> (x, y, w, h) .shown()
  s.activate(window)   as a click on its title bar would (_NET_ACTIVE_WINDOW)
  s.maximize(window)   as its maximise button does (_NET_WM_STATE)
  s.popups()           the viewable override-redirect windows (menus)
  s.x.ping(windows, timeout=10) -> those that did not answer _NET_WM_PING
  s.x.resize(window, w, h)   unmaximised, then that size
  s.x.close_window(window)   as its close button does (_NET_CLOSE_WINDOW)
Input (XTest through xdotool)
  s.key(*keys, into=None)     key names as xdotool takes them ("alt+f",
                              "Return"); `into` must be active first
  s.type(text, into=None)     key by key
  s.click(window, x, y, button=1)   at a point of the window (0, 0 top left;
                                    window None: of the screen)
  s.click_text(phrase, window=None) the words where the screen shows them
  s.pointer_to(x, y)                the pointer to a point of the screen
  s.menu(window, opener, *keys)     a menu opened by `opener`, entry by keys
What the screen shows
  s.screenshot(name) -> path;  s.image(window=None) -> PIL image
  s.words(window=None, ink="dark") -> OCR words (tesseract);  s.text(window)
  s.find_text(phrase, window=None) -> (x, y, w, h) on the screen, or None
  s.shows(phrase, window=None) -> bool
The service (s.standin)
  .mark() -> a mark;  .requests(since=None, path=None) -> recorded requests
  .account() .tokens() .notebooks() (names of the served notebooks)
  .restart() (with its state file: the account lives on)  .has_state
  .relaunch(*options)  a new account made with more options ("--bulk", N),
                       kept for later restarts; before the program starts
The profile
  s.db(sql, params=(), profile=PROFILE) -> rows, read-only
Content lists (from the served items: expectations; from the screen: what shows)
  notebook_order(s) notebook_id(s, name) list_items(s, notebook=None)
  newest_first(items) title_order(items) filter_keeps(title, text)
  titles_shown(s, titles, window)   which titles the screen shows
  focused_title(s, window)          the focused row's title (on the selection)
  click_row(s, window, title)       a click on a row, the focused one too
  search_box(s, window) search_text(s, window)  the quick-search box
  number_beside(s, phrase, window)  a count beside a label (summary pane)
  heading_shows(s, frame, name)     the view's heading
  colour_box(s, rgb, window) region_t(box)  pixels of a colour; a box to read
  open_tile_by_keys(s, frame, name) keys_handled(s, window, keys, handler)
  pick_with_mouse(s, frame, menu, entry)  a menu bar entry with the mouse
  page_through(s, window, key)      presses until the view stops moving
  log_count(program, text)          debug-log lines holding a text
Items, offline, options (module functions)
  bare_uuid(text)  served_items(s) -> {id: item}  texts_of(value)
  sent_commands(s, since=None) -> the posted commands, in order
  changequeue(s, profile)   stored_block(s, uuid, profile) -> (value, override)
  settings_row(s) (the stored "config")  profile_cfg(s)  decode_blob(bytes)
  open_notebook(s, frame, name)   a step: its tile clicked, its items listed
  context_menu(s, phrase, window, *keys)   a right click, then the entry
  settled(s, window, before)   waits for a key's or click's effect to show
  radio_checked(s, window, labels)   the radio choice shown marked
Item editors (edit, untouched)
  TYPE_LABELS kind_of(item) editable_items(s) -> {type: items by title}
  all_my_stuff_by_title(s, frame) -> labels   steps: F2, Sort: Title
  summary_labels(s, frame)   where the summary pane names each type
  open_editor(s, frame, labels, item, others)   steps: its type, its row,
                             Items > Edit from the keyboard -> the editor
  edit_from_menu_bar(s, frame)   F10, Items, Edit... -> the new editor
  editor_name(s, editor, way) editor_shows(s, editor, name, others)
                             the title box read (its text may be selected)
  typed_where_editor_starts(s, editor, item, typed)   the letters in the box
                             the editor starts in (EDITOR_PANEL_FIRST)
  posted_records(s, since) -> one command list per POST to users/me/commands
  queued_records(s, profile)  records_of(records, item)  record_fields(record, item)
  click_point(s, x, y)  press_button(s, window, label)   clicks that do not
                             wait on a pointer already in place
  exit_from_home(s, frame)   steps: home, File > Exit from the keyboard
Window geometry (the window manager's: _NET_WORKAREA, _NET_FRAME_EXTENTS)
  work_area(s) -> (x, y, w, h)   frame_box(s, window) -> the frame with its
                             decorations, None until framed
  outside_work_area(s, window) -> "" or what sticks out   describe_frame(s, window)
  inside_settled(s, window)  fits_step(s, window, what)   a step: inside
"""

import argparse
import ctypes
import difflib
import hashlib
import json
import os
import re
import select
import shutil
import signal
import sqlite3
import subprocess
import sys
import time
import traceback
import urllib.request

from PIL import Image, ImageChops
from Xlib import X, Xatom, display as xdisplay, error as xerror
from Xlib.protocol import event as xevent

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
def leak_check_failed(program):
    """The leak checker itself crashed at exit (its tracer thread, under
    load), so the status is its own and no leak was found or reported."""
    text = program.stderr()
    if "Tracer caught signal" in text and "LeakSanitizer has encountered a fatal error" in text and \
            "detected memory leaks" not in text:
        print("note: the leak checker crashed at the program's exit (status %r); no leak was reported"
              % program.status, flush=True)
        return True
    return False


DIRTY = re.compile(r"ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|Gtk-CRITICAL|"
                   r"wxWidgets (Debug Alert|assert)|[Aa]ssert(ion)? .*failed|failed assertion|\): assert ")
ASSERT_BOX = re.compile(r"Debug Alert|[Aa]ssert")
# A wxWidgets assertion, as the toolkit prints it when it shows its box.
WX_ASSERT = re.compile(r'^\S+\(\d+\): assert ".*" failed')


class failure_t(Exception):
    """A step that did not meet its expectation; the report's text."""


def _die_with_parent():
    # A scenario killed on its limit takes every process with it.
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


def slug(text):
    return re.sub(r"[^a-z0-9]+", "-", text.lower()).strip("-")[:60]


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


class group_t:
    """The scenario's processes: one process group, led by the first."""

    def __init__(self):
        self.pgid = None
        self.procs = []

    def spawn(self, argv, leader=False, **kw):
        kw.setdefault("stdin", subprocess.DEVNULL)
        proc = subprocess.Popen(argv, preexec_fn=_die_with_parent,
                                process_group=0 if leader or self.pgid is None else self.pgid, **kw)
        if self.pgid is None:
            self.pgid = proc.pid
        self.procs.append(proc)
        return proc

    def stop(self, proc, timeout=15):
        """Ends one process: SIGTERM, then SIGKILL after `timeout` s."""
        if proc.poll() is None:
            proc.terminate()
            try:
                proc.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait(timeout=timeout)

    def end(self):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                proc.kill()
        if self.pgid is not None:
            try:
                os.killpg(self.pgid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        for proc in self.procs:
            try:
                proc.wait(timeout=15)
            except subprocess.TimeoutExpired:
                pass


def _has_option(script, option):
    try:
        out = subprocess.run(["/usr/bin/python3", script, "--help"], capture_output=True, text=True, timeout=30)
    except subprocess.TimeoutExpired:
        return False
    return option in out.stdout


class standin_t:
    """The stand-in service on loopback; its recorded requests survive a
    restart in the harness, each start being one epoch."""

    def __init__(self, session):
        self.s = session
        self.folder = session.dir
        self.script = os.path.join(session.args.standin, "standin.py")
        self.has_state = _has_option(self.script, "--state")
        self.state = os.path.join(self.folder, "standin-state.json")
        self.epoch = 0
        self.proc = None
        self.port = None
        self.start()

    def start(self):
        self.epoch += 1
        argv = ["/usr/bin/python3", self.script, "--demo", "--system-data", "--consumer", self.s.consumer,
                "--tls-dir", os.path.join(self.folder, "standin-tls")]
        if self.has_state:
            argv += ["--state", self.state]
        argv += list(self.options)
        err = open(os.path.join(self.folder, "standin-%d.stderr" % self.epoch), "w")
        self.proc = self.s.group.spawn(argv, stdout=subprocess.PIPE, stderr=err, env=self.s.base_env)
        line = b""
        deadline = time.monotonic() + WAIT
        while not line.endswith(b"\n") and time.monotonic() < deadline:
            ready, _, _ = select.select([self.proc.stdout], [], [], 1)
            if ready:
                chunk = os.read(self.proc.stdout.fileno(), 64)
                if not chunk:
                    break
                line += chunk
        if not line.strip().isdigit():
            raise failure_t("the stand-in did not start (see %s)" % err.name)
        self.port = int(line)
        self.ca = os.path.join(self.folder, "standin-tls", "ca.pem")

    def stop(self):
        if self.proc is None:
            return
        try:
            self._save()
        except OSError:
            pass
        self.s.group.stop(self.proc)
        self.proc = None

    def restart(self):
        self.stop()
        self.start()

    # Options given to every start besides the demo account's (relaunch).
    options = ()

    def relaunch(self, *options):
        """Starts the stand-in again on a new account made with these options
        too (e.g. "--bulk", "2000"), kept for its later restarts; before the
        program's first start, as the account then is the one it downloads."""
        self.stop()
        if os.path.exists(self.state):
            os.remove(self.state)
        self.options = tuple(options)
        self.start()

    def _save(self):
        with open(os.path.join(self.folder, "requests-%d.json" % self.epoch), "w") as f:
            json.dump(self.control("requests")["requests"], f, indent=1)

    def control(self, name, body=None):
        data = json.dumps(body).encode() if body is not None else None
        with urllib.request.urlopen("http://127.0.0.1:%d/_standin/%s" % (self.port, name), data=data,
                                    timeout=10) as reply:
            return json.load(reply)

    def mark(self):
        return (self.epoch, len(self.control("requests")["requests"]))

    def requests(self, since=None, path=None):
        """The requests recorded since `since` (a mark) whose path ends with
        `path`; a mark of an earlier start counts from this start."""
        found = self.control("requests")["requests"]
        if since is not None and since[0] == self.epoch:
            found = found[since[1]:]
        return [r for r in found if path is None or r["path"].endswith(path)]

    def account(self):
        return self.control("account")

    def tokens(self):
        return self.control("tokens")

    def notebooks(self):
        return [i["name"] for i in self.account()["items"]
                if i["type"] == "/Type(Workbook)/" and not i.get("deleted")]


class program_t:
    def __init__(self, session, number, profile, args):
        self.s = session
        self.number = number
        self.profile = profile
        self.log_path = os.path.join(session.dir, "run-%d.log" % number)
        self.stderr_path = os.path.join(session.dir, "run-%d.stderr" % number)
        folder = session.profile_dir(profile)
        if not os.path.isdir(folder):
            # The debug log comes from the profile's settings.
            os.makedirs(folder)
            with open(os.path.join(folder, "profile.cfg"), "w") as f:
                json.dump({"logWhat": "dbg"}, f)
        env = session.x.env(session.base_env, BROWSER=os.path.join(STANDIN, "open_page.py"),
                            BRINDLE_SERVICE="https://localhost:%d" % session.standin.port,
                            BRINDLE_SERVICE_CA=session.standin.ca)
        argv = [os.path.abspath(session.args.program), "--profile=" + profile, "--log=" + self.log_path] + list(args)
        with open(os.path.join(session.dir, "run-%d.stdout" % number), "w") as out, \
                open(self.stderr_path, "w") as err:
            self.proc = session.group.spawn(argv, env=env, stdout=out, stderr=err, cwd=session.tmp)
        self.pid = self.proc.pid

    @property
    def status(self):
        return self.proc.poll()

    def running(self):
        return self.proc.poll() is None

    def wait_exit(self, timeout=WAIT):
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def log(self):
        try:
            with open(self.log_path, errors="replace") as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def stderr(self):
        with open(self.stderr_path, errors="replace") as f:
            return f.read()


class session_t:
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

    def _xdotool(self, *argv):
        subprocess.run(["xdotool"] + list(argv), env=self.x.env(self.base_env), timeout=WAIT, check=True,
                       stdout=subprocess.DEVNULL)

    def pointer_to(self, x, y):
        """The pointer to (x, y) on the screen, once it is there (bounded).
        xdotool's own --sync waits for a motion event, which never comes when
        the pointer already stands there; a point off the screen is as near
        as it gets."""
        self._xdotool("mousemove", str(x), str(y))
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
        self._xdotool("key", "--delay", "80", *keys)

    def type(self, text, into=None):
        if into is not None:
            self.activate(into)
        self._xdotool("type", "--delay", "80", "--", text)

    def click(self, window, x, y, button=1):
        left, top, _, _ = window.geometry() if window is not None else (0, 0, 0, 0)
        self.pointer_to(left + x, top + y)
        self._xdotool("click", str(button))

    def click_text(self, phrase, window=None, timeout=20):
        box = self.wait("the words %r on the screen" % phrase, lambda: self.find_text(phrase, window), timeout)
        x, y, w, h = box
        self.pointer_to(x + w // 2, y + h // 2)
        self._xdotool("click", "1")
        return box

    def menu(self, window, opener, *keys):
        """Opens a menu of `window` with the key `opener`, then picks its entry with `keys`."""
        before = set(self.popups())
        self.key(opener, into=window)
        self.wait("the menu opened by %r" % opener, lambda: set(self.popups()) - before, 10)
        self._xdotool("key", "--delay", "80", *keys)

    # -- the screen

    def image(self, window=None):
        return self.x.image(window.geometry() if window is not None else None)

    def screenshot(self, name):
        path = os.path.join(self.dir, name + ".png")
        try:
            self.x.image().save(path)
        except Exception as e:  # a screenshot never hides the step's result
            print("screenshot %s failed: %r" % (path, e), flush=True)
        return path

    def words(self, window=None, ink="dark"):
        """The words tesseract reads on the screen or in a window: dicts with
        text, line (a key) and box (x, y, w, h on the screen). `ink`: "dark"
        reads only dark ink (text on patterned backgrounds reads better so),
        "light" only white ink (text on coloured tiles), "any" every shade."""
        origin = window.geometry()[:2] if window is not None else (0, 0)
        picture = self.image(window)
        # Polling reads the same picture again and again: each picture is read once.
        key = (ink, picture.size, hashlib.blake2b(picture.tobytes(), digest_size=16).digest())
        if key in self._ocr_cache:
            self._ocr_cache[key] = self._ocr_cache.pop(key)
            return [dict(w, box=(origin[0] + w["box"][0], origin[1] + w["box"][1]) + w["box"][2:])
                    for w in self._ocr_cache[key]]
        scale = 3  # small interface text reads better enlarged
        picture = picture.convert("L").resize((picture.width * scale, picture.height * scale), Image.LANCZOS)
        if ink == "dark":
            picture = picture.point(lambda v: 0 if v < 110 else 255)
        elif ink == "light":
            picture = picture.point(lambda v: 0 if v > 200 else 255)
        path = os.path.join(self.tmp, "ocr.png")
        picture.save(path)
        # Sparse text suits windows of labels; white text on tiles reads as a block.
        psm = "6" if ink == "light" else "11"
        out = subprocess.run(["tesseract", path, "stdout", "--psm", psm, "tsv"], capture_output=True, text=True,
                             timeout=WAIT, env=self.base_env)
        found = []
        for row in out.stdout.splitlines()[1:]:
            cells = row.split("\t")
            if len(cells) < 12 or not cells[11].strip():
                continue
            left, top, width, height = (int(c) // scale for c in cells[6:10])
            found.append({"text": cells[11].strip(), "line": tuple(cells[1:5]), "box": (left, top, width, height)})
        if out.returncode == 0:
            self._ocr_cache[key] = found
            while len(self._ocr_cache) > 64:
                del self._ocr_cache[next(iter(self._ocr_cache))]
        return [dict(w, box=(origin[0] + w["box"][0], origin[1] + w["box"][1]) + w["box"][2:]) for w in found]

    def text(self, window=None):
        """What the screen shows, line by line (" / " between lines), for reports."""
        lines = {}
        for w in self.words(window, ink="any"):
            lines.setdefault(w["line"], []).append(w["text"])
        return " / ".join(" ".join(words) for words in lines.values())

    def find_text(self, phrase, window=None, words=None):
        """Where the screen shows `phrase` (words in a row of one line, each
        read closely enough), or None; read in dark ink, then light, then any."""
        wanted = [_norm(t) for t in phrase.split() if _norm(t)]
        readings = [words] if words is not None else [lambda ink=ink: self.words(window, ink)
                                                      for ink in ("dark", "light", "any")]
        for reading in readings:
            lines = {}
            for w in reading() if callable(reading) else reading:
                if _norm(w["text"]):
                    lines.setdefault(w["line"], []).append(w)
            for line in lines.values():
                for start in range(len(line) - len(wanted) + 1):
                    run = line[start:start + len(wanted)]
                    if all(_like(a, _norm(b["text"])) for a, b in zip(wanted, run)):
                        x0 = min(b["box"][0] for b in run)
                        y0 = min(b["box"][1] for b in run)
                        x1 = max(b["box"][0] + b["box"][2] for b in run)
                        y1 = max(b["box"][1] + b["box"][3] for b in run)
                        return (x0, y0, x1 - x0, y1 - y0)
        return None

    def shows(self, phrase, window=None):
        return self.find_text(phrase, window) is not None

    # -- the profile

    def db(self, sql, params=(), profile=PROFILE):
        path = os.path.join(self.profile_dir(profile), "storage.sqlite")
        with sqlite3.connect("file:%s?mode=ro" % path, uri=True, timeout=10) as c:
            return c.execute(sql, params).fetchall()


def _norm(text):
    return re.sub(r"[^a-z0-9]", "", text.lower().replace("|", "i"))


def _like(a, b):
    return a == b or (len(a) > 3 and difflib.SequenceMatcher(None, a, b).ratio() >= 0.8)


# -- roads that many scenarios share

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


# -- roads of the item, offline and options scenarios

def bare_uuid(text):
    """An identifier as the profile keeps it: "/UUID(x)/" or "x", lower case."""
    text = str(text)
    if text.upper().startswith("/UUID(") and text.endswith(")/"):
        text = text[6:-2]
    return text.lower()


def served_items(s):
    """The stand-in's items (deleted ones too) by bare identifier."""
    return {bare_uuid(i["uuid"]): i for i in s.standin.account()["items"]}


def sent_commands(s, since=None):
    """The commands of the change records the program posted since a mark
    (s.standin.mark()) and the stand-in took, in order; each a list
    ["create", kind, id], ["set", id, property, value], ["delete", id], ..."""
    found = []
    for r in s.standin.requests(since, "users/me/commands"):
        if r["method"] != "POST" or r["status"] != 200:
            continue
        try:
            body = json.loads(r["body"])
        except ValueError:
            continue
        found.extend(c for c in body if isinstance(c, list) and c)
    return found


def texts_of(value):
    """Every text inside a served value (properties, sub-items, lists)."""
    if isinstance(value, str):
        yield value
    elif isinstance(value, dict):
        for v in value.values():
            yield from texts_of(v)
    elif isinstance(value, list):
        for v in value:
            yield from texts_of(v)


def changequeue(s, profile=PROFILE):
    """The change records waiting in the profile, oldest first."""
    return [row[0] for row in s.db("SELECT value FROM changequeue ORDER BY key", profile=profile)]


def open_notebook(s, frame, name):
    """A step: a click on the notebook's tile on the home screen opens it;
    the screen then shows one of the items the stand-in serves in it.
    Returns the names of those items."""
    books = {bare_uuid(i["uuid"]): i["name"] for i in s.standin.account()["items"]
             if i["type"] == "/Type(Workbook)/" and not i.get("deleted")}
    wanted = [k for k, v in books.items() if v == name]
    if not wanted:
        raise failure_t("the stand-in serves no notebook %r" % name)
    inside = [i["name"] for i in s.standin.account()["items"]
              if not i.get("deleted") and i.get("name") and
              wanted[0] in [bare_uuid(w) for w in (i.get("properties", {}).get("workbooks") or [])
                            if isinstance(w, str)]]

    def shown():
        words = s.words(frame)
        return [n for n in inside if s.find_text(n, words=words)]
    s.step("open the notebook %r with a click on its tile" % name, "one of its items %r listed" % inside[:5],
           shown, action=lambda: s.click_text(name, frame), timeout=60, seen=lambda: s.text(frame))
    return inside


def context_menu(s, phrase, window, *keys):
    """A right click on the words `phrase` where `window` shows them; then
    the pop-up menu's entry by `keys` (mnemonics)."""
    s.activate(window)
    box = s.wait("the words %r on the screen" % phrase, lambda: s.find_text(phrase, window), 20)
    before = set(s.popups())
    s.pointer_to(box[0] + box[2] // 2, box[1] + box[3] // 2)
    s._xdotool("click", "3")
    s.wait("the pop-up menu on %r" % phrase, lambda: set(s.popups()) - before, 10)
    s._xdotool("key", "--delay", "80", *keys)


def settings_row(s, profile=PROFILE):
    """The profile's stored settings (the database's "config" object), as a
    dict; {} when none is stored."""
    for (value,) in s.db("SELECT value FROM binarysettings WHERE name = 'config'", profile=profile):
        return decode_blob(bytes(value)) or {}
    return {}


def stored_block(s, uuid, profile=PROFILE):
    """The profile's copy of an item: (the stored value, the local override)
    decoded, or None when the profile has no row for it."""
    for value, override in s.db("SELECT json, override FROM blocks WHERE uuid = ?", (bare_uuid(uuid),),
                                profile=profile):
        return (decode_blob(bytes(value)) if value else None, decode_blob(bytes(override)) if override else None)
    return None


def profile_cfg(s, profile=PROFILE):
    """The profile's profile.cfg as a dict."""
    with open(os.path.join(s.profile_dir(profile), "profile.cfg")) as f:
        return json.load(f)


def decode_blob(data):
    """A value of the profile's binary JSON form (the blobs of its tables):
    one tag letter per value, big-endian integers, sizes in one byte (255:
    open-ended, up to "E") or, for the upper-case tags, four."""
    import struct
    at = 0

    def take(n):
        nonlocal at
        if at + n > len(data):
            raise ValueError("the blob ends early")
        piece = data[at:at + n]
        at += n
        return piece

    def size(tag):
        return take(1)[0] if tag.islower() else struct.unpack(">I", take(4))[0]

    def value():
        tag = chr(take(1)[0])
        while tag == "N":
            tag = chr(take(1)[0])
        if tag == "Z":
            return None
        if tag in "TF":
            return tag == "T"
        if tag in "BiIL":
            n = {"B": 1, "i": 2, "I": 4, "L": 8}[tag]
            return int.from_bytes(take(n), "big", signed=True)
        if tag == "D":
            return struct.unpack("<d", take(8))[0]
        if tag == "d":
            return struct.unpack("<f", take(4))[0]
        if tag in "sShHrR":
            text = take(size(tag))
            return int(text) if tag in "hH" else text.decode("utf-8") if tag in "sS" else text
        if tag in "aAoO":
            n = size(tag)
            items = []
            while (n == 255 and tag in "ao" and data[at:at + 1] != b"E") or (not (n == 255 and tag in "ao") and
                                                                           len(items) < n):
                items.append((value(), value()) if tag in "oO" else value())
            if n == 255 and tag in "ao":
                take(1)
            return dict(items) if tag in "oO" else items
        raise ValueError("unknown tag %r at %d" % (tag, at - 1))
    return value()


# -- roads of the editor scenarios (edit, untouched)

EDITOR_TITLE = r"^Item Editor$"
# The summary pane's name for each type the service serves that has an
# editor (a tracking number has none: it is edited inside its product).
TYPE_LABELS = {"Reminder": "Alarm", "Book": "Book", "Bookmark": "Bookmark", "Business": "Business",
               "GeneralList": "Checklist", "Person": "Contact", "Appointment": "Event", "File": "File",
               "Movie": "Movie", "Note": "Note", "Photo": "Photo", "Product": "Product", "Recipe": "Recipe",
               "Restaurant": "Restaurant", "TVShow": "TV Show", "Task": "Task", "Video": "Video", "Wine": "Wine"}


def kind_of(item):
    """The type name of a served item: "/Type(Note)/" -> "Note"."""
    return item["type"][6:-2]


def editable_items(s):
    """The served items that are not deleted and have an editor, by type,
    each type's in the content list's title order (by the name's bytes)."""
    found = {}
    for item in s.standin.account()["items"]:
        if not item.get("deleted") and kind_of(item) in TYPE_LABELS:
            found.setdefault(kind_of(item), []).append(item)
    return {k: sorted(v, key=lambda i: i.get("name", "").encode("utf-8")) for k, v in found.items()}


def summary_labels(s, frame):
    """Where the summary pane (left of All My Stuff) names each type: label
    -> (x, y) on the screen, read once."""
    left, top, _, _ = frame.geometry()
    # The pane's labels only: not the menu bar's, nor the list's rows.
    words = [w for w in s.words(frame) if left + 80 < w["box"][0] < left + 300 and w["box"][1] > top + 60]
    labels = {}
    for label in TYPE_LABELS.values():
        box = s.find_text(label, words=[w for w in words if _norm(w["text"]) == _norm(label.split()[0])] +
                          [w for w in words if _norm(w["text"]) != _norm(label.split()[0])])
        if box is not None:
            labels[label] = (box[0] + 5, box[1] + box[3] // 2)
    return labels


def all_my_stuff_by_title(s, frame):
    """Steps: F2 opens All My Stuff, its Sort choice set to Title with the
    mouse (every type's view shares it). Returns summary_labels()."""
    s.step("F2 opens All My Stuff", "its summary pane with 'Everything'", lambda: s.find_text("Everything", frame),
           action=lambda: s.key("F2", into=frame), timeout=30)

    def sort_by_title():
        sort = s.wait("the Sort choice", lambda: s.find_text("Sort:", frame), 20)
        click_point(s, sort[0] + sort[2] + 60, sort[1] + sort[3] // 2)
        press_button(s, None, "Title")
    s.step("sort by Title", "the Sort choice shows Title", lambda: s.find_text("Sort: Title", frame),
           action=sort_by_title, timeout=20, seen=lambda: s.text(frame))
    labels = summary_labels(s, frame)
    wanted = sorted(set(TYPE_LABELS.values()))
    s.step("the summary pane names every type", "the labels %r" % wanted,
           lambda: all(label in labels for label in wanted), seen=lambda: "found %r" % sorted(labels))
    return labels


def open_editor(s, frame, labels, item, others):
    """Steps: the item's type chosen in the summary pane, a click on its row,
    Items > Edit from the keyboard; the editor's title box shows its name
    (rather than one of `others`). Returns the editor."""
    label = TYPE_LABELS[kind_of(item)]
    s.step("the %s view" % label, "%r listed" % item["name"], lambda: s.find_text(item["name"], frame),
           action=lambda: click_point(s, *labels[label]), timeout=30, seen=lambda: s.text(frame))
    s.step("a click on the row of %r" % item["name"], "the row clicked", lambda: True,
           action=lambda: press_button(s, frame, item["name"]))
    holder = {}

    def opened():
        editor = holder.get("editor")
        return editor is not None and editor_shows(s, editor, item["name"], others) and editor
    return s.step("Items > Edit (F10, Items, Edit...) opens %r" % item["name"], "its editor", opened,
                  action=lambda: holder.update(editor=edit_from_menu_bar(s, frame)), timeout=20,
                  seen=lambda: "the editor's title box reads %r" % (
                      editor_name(s, holder["editor"]) if holder.get("editor") else None))


def exit_from_home(s, frame):
    """Steps: Escape goes home, then File > Exit from the keyboard ends the
    program with a clean standard error."""
    s.step("Escape goes home", "the home screen's notebooks",
           lambda: s.find_text(s.standin.notebooks()[0], frame), action=lambda: s.key("Escape", into=frame),
           timeout=20)
    s.quit_checked("File > Exit from the keyboard (Alt+F, x)", lambda: s.menu(frame, "alt+f", "x"))


def edit_from_menu_bar(s, frame):
    """Items > Edit... from the keyboard: F10 opens the menu bar at File,
    Right thrice to Items, Down thrice to Edit..., Return. Returns the editor
    window that opens."""
    before = set(s.windows(EDITOR_TITLE))
    popups = set(s.popups())
    s.key("F10", into=frame)
    s.wait("the menu bar opened by F10", lambda: set(s.popups()) - popups, 10)
    s._xdotool("key", "--delay", "80", "Right", "Right", "Right", "Down", "Down", "Down", "Return")
    return s.wait("an item editor", lambda: (list(set(s.windows(EDITOR_TITLE)) - before) or [None])[0], 30)


def editor_name(s, editor, way=0):
    """The item's name as the editor's title box shows it (OCR of the
    editor's top row, left of its flag and properties buttons; a long name
    shows a part of it). The box may open with its text selected, white on
    the selection's blue: `way` 0 reads the blue box's shades inverted,
    1 reads white there and dark ink elsewhere (each reads some better)."""
    from PIL import ImageChops, ImageFilter
    left, top, width, _ = editor.geometry()
    row = s.x.image((left + 45, top + 2, max(10, width - 145), 45))
    r, g, b = row.split()
    grey = row.convert("L")
    blue = ImageChops.subtract(b, r).point(lambda v: 255 if v > 80 else 0)
    box = blue.getbbox()
    if way == 0:
        # The selection is a filled block; the box's focus ring a thin line.
        block = blue.filter(ImageFilter.MinFilter(3)).getbbox()
        picture = grey.copy()
        if block is not None:
            block = (max(0, block[0] - 1), max(0, block[1] - 1), min(row.width, block[2] + 1),
                     min(row.height, block[3] + 1))
            # White ink on the blue (grey about 120) stretched to dark ink on white.
            picture.paste(grey.crop(block).point(lambda v: max(0, min(255, (255 - v) * 255 // 120))), block)
    else:
        ink = grey.point(lambda v: 255 if v < 110 else 0)
        if box is not None:
            white = ImageChops.darker(r, ImageChops.darker(g, b)).point(lambda v: 255 if v > 190 else 0)
            inside = Image.new("L", row.size, 0)
            inside.paste(255, box)
            ink = ImageChops.lighter(ImageChops.multiply(ink, ImageChops.invert(inside)),
                                     ImageChops.multiply(white, inside))
        picture = ImageChops.invert(ink)
    # The box's border, long lines across the row, misleads the OCR: whitened.
    w, h = picture.size
    dark = picture.point(lambda v: 1 if v < 200 else 0)
    for y in range(h):
        if sum(dark.crop((0, y, w, y + 1)).getdata()) > 0.6 * w:
            picture.paste(255, (0, y, w, y + 1))
    for x in range(w):
        if sum(dark.crop((x, 0, x + 1, h)).getdata()) > 0.45 * h:
            picture.paste(255, (x, 0, x + 1, h))
    scale = 4 if way == 0 else 3
    picture = picture.resize((row.width * scale, row.height * scale), Image.LANCZOS)
    path = os.path.join(s.tmp, "title.png")
    picture.save(path)
    out = subprocess.run(["tesseract", path, "stdout", "--psm", "7"], capture_output=True, text=True,
                         timeout=WAIT, env=s.base_env)
    return out.stdout.strip()


def name_score(seen, name):
    """How well an OCR reading of a title box matches `name` or a part of
    it (a box too narrow for the name shows its start or, scrolled, its
    end): 0 to 1."""
    a, b = _norm(seen.strip(" |[]")), _norm(name)
    if not a or not b:
        return 0.0
    if a in b:
        return 1.0
    return max(difflib.SequenceMatcher(None, a, b[i:i + len(a)]).ratio()
               for i in range(max(1, len(b) - len(a) + 1)))


def editor_shows(s, editor, name, others=()):
    """Whether the editor's title box shows `name` rather than any of
    `others` (the names it could be confused with), read well enough."""
    for way in (0, 1):
        seen = editor_name(s, editor, way)
        score = name_score(seen, name)
        if score >= 0.6 and all(name_score(seen, other) < score for other in others if other != name):
            return True
    return False


# Editors of a named item that start in their panel rather than the title
# box: a note and a bookmark in their text, a video in its Description.
EDITOR_PANEL_FIRST = {"Note": "the body", "Bookmark": "the description", "Video": "the Description box"}


def typed_where_editor_starts(s, editor, item, typed):
    """Whether `typed` (one word), typed into the item's new editor, went
    where the editor starts: its title box (the name, selected, replaced),
    or for the types of EDITOR_PANEL_FIRST that box of its panel, the title
    box still showing the name."""
    if kind_of(item) not in EDITOR_PANEL_FIRST:
        return editor_shows(s, editor, typed, [item["name"]])
    # The letters run into the text's first word: read as part of it.
    return typed in s.text(editor) and editor_shows(s, editor, item["name"], [typed])


def item_ids(item):
    """The identifiers of a served item and of its sub-items, bare."""
    ids = {bare_uuid(item["uuid"])}
    ids.update(bare_uuid(t) for t in texts_of(item.get("properties", {})) if t.upper().startswith("/UUID("))
    return ids


def command_ids(command):
    """The identifiers a command acts on, bare (a create names its new one)."""
    if command[0] == "create":
        return {bare_uuid(command[2])} if len(command) > 2 else set()
    return {bare_uuid(command[1])} if len(command) > 1 else set()


def posted_records(s, since=None):
    """The change records the program posted since a mark and the stand-in
    took: one list of commands per POST to users/me/commands."""
    found = []
    for r in s.standin.requests(since, "users/me/commands"):
        if r["method"] == "POST" and r["status"] == 200:
            try:
                body = json.loads(r["body"])
            except ValueError:
                body = None
            found.append(body if isinstance(body, list) else [])
    return found


def records_of(records, item):
    """The records (lists of commands) that touch `item` or its sub-items."""
    ids = item_ids(item)
    return [r for r in records if any(command_ids(c) & ids for c in r if isinstance(c, list) and c)]


def record_fields(record, item):
    """What a record changes on `item`: the property names of its commands
    on the item itself, "entry.<property>" for those on its sub-items or on
    sub-items the record creates, "create <kind>" and "delete" for those."""
    fields = set()
    own = bare_uuid(item["uuid"])
    for c in record:
        if not isinstance(c, list) or not c:
            continue
        if c[0] == "create":
            fields.add("create %s" % (c[1] if len(c) > 1 else "?"))
        elif c[0] == "delete":
            fields.add("delete")
        elif len(c) > 2:
            fields.add(c[2] if bare_uuid(c[1]) == own else "entry." + str(c[2]))
    return fields


def queued_records(s, profile=PROFILE):
    """The change records waiting in the profile's "changequeue", parsed."""
    found = []
    for text in changequeue(s, profile):
        try:
            found.append(json.loads(text))
        except ValueError:
            found.append([])
    return found


def click_point(s, x, y, button=1):
    """A click at a point of the screen. xdotool's synchronous move waits
    some 16 s when the pointer stands there already (the same button of
    the next editor of a type): then the pointer is not moved."""
    at = s.x.root.query_pointer()
    if (at.root_x, at.root_y) != (x, y):
        s.pointer_to(x, y)
    s._xdotool("click", str(button))


def press_button(s, window, label, timeout=20):
    """A click on the button whose label the window shows."""
    x, y, w, h = s.wait("the words %r on the screen" % label, lambda: s.find_text(label, window), timeout)
    click_point(s, x + w // 2, y + h // 2)


# -- the window manager's geometry: frames inside the work area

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


# -- roads of the browse and list-key scenarios: the content list

# The desktop theme's selection colour: behind the focused row's title.
HIGHLIGHT = (53, 132, 228)
# The quick-search box's colours: something matched, nothing did.
SEARCH_GREEN = (152, 251, 152)
SEARCH_PINK = (250, 218, 221)
# Served items that no content list shows (a tracking number shows with its
# product).
NOT_LISTED = ("/Type(Workbook)/", "/Type(ZuzedozavUser)/", "/Type(TrackingNumber)/")


class region_t:
    """A box of the screen (x, y, w, h) that the screen readers take in the
    place of a window: s.words(region_t(box)), s.find_text(..., region)."""

    def __init__(self, box):
        self.box = tuple(int(v) for v in box)

    def geometry(self):
        return self.box

    def title(self):
        return "region %r" % (self.box,)


def served_time(value):
    """The milliseconds of a served "/Date(ms)/" (0 for anything else)."""
    m = re.match(r"/Date\((-?\d+)", str(value))
    return int(m.group(1)) if m else 0


def notebook_order(s):
    """The served notebooks as the home screen lays them out after All My
    Stuff (the system-data item's list; else as served): [(id, name)]."""
    items = s.standin.account()["items"]
    for i in items:
        if i["type"] == "/Type(ZuzedozavUser)/" and not i.get("deleted"):
            listed = i.get("properties", {}).get("workbooks") or []
            return [(bare_uuid(n["uuid"]), n.get("name", "")) for n in listed
                    if isinstance(n, dict) and not n.get("deleted")]
    return [(bare_uuid(i["uuid"]), i["name"]) for i in items if i["type"] == "/Type(Workbook)/" and not i.get("deleted")]


def notebook_id(s, name):
    found = [k for k, v in notebook_order(s) if v == name]
    if not found:
        raise failure_t("the stand-in serves no notebook %r" % name)
    return found[0]


def list_items(s, notebook=None):
    """The served items that the content list of the notebook named shows
    (None: every one, as All My Stuff does): not deleted, no notebooks."""
    wanted = notebook_id(s, notebook) if notebook is not None else None
    found = []
    for i in s.standin.account()["items"]:
        if i.get("deleted") or i["type"] in NOT_LISTED:
            continue
        books = [bare_uuid(w) for w in (i.get("properties", {}).get("workbooks") or []) if isinstance(w, str)]
        if wanted is None or wanted in books:
            found.append(i)
    return found


def newest_first(items):
    """The list's Date Created order."""
    return sorted(items, key=lambda i: -served_time(i.get("created")))


def title_order(items):
    """The list's Title order: code point by code point, case-sensitive."""
    return sorted(items, key=lambda i: i.get("name", ""))


def filter_keeps(title, text):
    """Whether the list's quick search keeps a title: the text inside it,
    ASCII letters of either case alike (other letters as they are)."""
    def upper(t):
        return "".join(c.upper() if "a" <= c <= "z" else c for c in t)
    return upper(text) in upper(title)


def titles_shown(s, titles, window=None):
    """Which of `titles` the screen (or a window) shows: read in dark ink,
    then (while some are missing) the focused row (white on the selection),
    light ink and any; one reading serves them all."""
    wanted = [t for t in titles if _norm(t)]
    shown = set()
    for reading in ("dark", "focused", "light", "any"):
        if reading == "focused":
            focused = focused_title(s, window)
            shown |= {t for t in wanted if focused and same_title(focused, t)}
        else:
            words = s.words(window, reading)
            shown |= {t for t in wanted if t not in shown and s.find_text(t, words=words)}
        if len(shown) == len(wanted):
            break
    return shown


def same_title(read, title):
    """Whether OCR text reads as the title: its digits exactly, its letters
    closely (numbered titles differ in their digits alone)."""
    a, b = _norm(read or ""), _norm(title)
    if a == b:
        return True
    digits = lambda t: re.sub(r"\D", "", t)  # noqa: E731
    letters = lambda t: re.sub(r"\d", "", t)  # noqa: E731
    return bool(a) and digits(a) == digits(b) and difflib.SequenceMatcher(None, letters(a), letters(b)).ratio() >= 0.8


def colour_box(s, colour, window=None, least=(1, 1)):
    """The bounding box (x, y, w, h on the screen) of the pixels of exactly
    this colour on the screen or in a window; None when smaller than `least`."""
    picture = s.image(window).convert("RGB")
    masks = [band.point(lambda v, c=c: 255 if v == c else 0) for band, c in zip(picture.split(), colour)]
    box = ImageChops.multiply(ImageChops.multiply(masks[0], masks[1]), masks[2]).getbbox()
    if box is None or box[2] - box[0] < least[0] or box[3] - box[1] < least[1]:
        return None
    left, top = window.geometry()[:2] if window is not None else (0, 0)
    return (left + box[0], top + box[1], box[2] - box[0], box[3] - box[1])


def search_box(s, window=None):
    """Where the quick-search box shows (green or pink), or None."""
    for colour in (SEARCH_GREEN, SEARCH_PINK):
        box = colour_box(s, colour, window, least=(40, 8))
        if box:
            return box
    return None


def search_text(s, window=None):
    """What the quick-search box reads (None: no box shown), for reports."""
    box = search_box(s, window)
    if box is None:
        return None
    # One short line, maybe a single sign: read as one line, enlarged.
    picture = s.image(region_t(box)).convert("L")
    picture = picture.resize((picture.width * 4, picture.height * 4), Image.LANCZOS)
    path = os.path.join(s.tmp, "search-box.png")
    picture.save(path)
    out = subprocess.run(["tesseract", path, "stdout", "--psm", "7"], capture_output=True, text=True,
                         timeout=WAIT, env=s.base_env)
    return out.stdout.strip()


def focused_title(s, window=None):
    """The focused row's title as the screen shows it (white on the
    selection colour), or None when no row shows as focused."""
    box = colour_box(s, HIGHLIGHT, window, least=(6, 6))
    if box is None:
        return None
    x, y, w, h = box
    # Then the selection box alone: in light ink the white row around it
    # reads as a dark frame, which at times hides the title from tesseract.
    for region in (region_t((x - 3, y - 3, w + 6, h + 6)), region_t(box)):
        for ink in ("light", "any"):
            words = s.words(region, ink)
            if words:
                return " ".join(word["text"] for word in words)
    return ""


def number_beside(s, phrase, window=None, width=250):
    """The number the screen shows right of `phrase` on its row (as the
    summary pane's counts), or None."""
    box = s.find_text(phrase, window)
    if box is None:
        return None
    x, y, w, h = box
    for ink in ("dark", "light", "any"):
        for word in s.words(region_t((x + w, y - 6, width, h + 12)), ink):
            if re.fullmatch(r"\d+", word["text"]):
                return int(word["text"])
    return None


def click_row(s, window, title, timeout=20):
    """A click on a list row's title where the screen shows it; the focused
    row's (white on the selection) too."""
    def where():
        box = s.find_text(title, window)
        if box is None and same_title(focused_title(s, window), title):
            box = colour_box(s, HIGHLIGHT, window, least=(6, 6))
        return box
    x, y, w, h = s.wait("the row %r on the screen" % title, where, timeout)
    s.pointer_to(x + w // 2, y + h // 2)
    s._xdotool("click", "1")


def heading_shows(s, frame, name):
    """Whether the view's heading (top left, under the menu bar) names `name`."""
    x, y, w, _ = frame.geometry()
    return s.find_text(name, region_t((x, y + 28, w // 2, 80))) is not None


def log_count(program, text):
    """How many lines of the program's log hold `text`."""
    return sum(text in line for line in program.log())


def keys_handled(s, window, keys, handler, timeout=15):
    """Presses the keys one by one, each once the last one reached the
    handler (its line in the debug log); a key that does not is a failure."""
    for key in keys:
        count = log_count(s.program, handler)
        s.key(key, into=window)
        s.wait("%s to reach %s" % (key, handler), lambda: log_count(s.program, handler) > count, timeout)


def open_tile_by_keys(s, frame, name):
    """On the home screen: Home (the first tile, All My Stuff), Right to the
    notebook's tile, Return; each key handled by the home window."""
    index = [n for _, n in notebook_order(s)].index(name) + 1
    keys_handled(s, frame, ["Home"] + ["Right"] * index + ["Return"], "homewindow_t::onKeyDownHome")


def pick_with_mouse(s, frame, title, entry):
    """A menu of the frame's menu bar opened and its entry chosen with the
    mouse, as a person does when a key would not reach it."""
    s.activate(frame)
    before = set(s.popups())
    x, y, w, _ = frame.geometry()
    s.click_text(title, region_t((x, y, w, 30)))
    menu = s.wait("the %s menu" % title, lambda: [p for p in set(s.popups()) - before if p.geometry()[2] > 20], 10)[0]
    s.click_text(entry, menu)


def page_through(s, window, key="Page_Down", handler="contentlistwindow_t::onKeyDown", most=2000, timeout=30):
    """Presses `key` in the window until a press leaves the screen as it was.
    Each press must reach the handler (its line in the debug log) and the
    window settle within `timeout` s, else the program hangs (failure).
    Returns how many presses moved the view."""
    moved = 0
    previous = s.image(window).tobytes()
    for press in range(1, most + 1):
        handled = log_count(s.program, handler)
        s.key(key, into=window)
        deadline = time.monotonic() + timeout
        while log_count(s.program, handler) <= handled:
            if time.monotonic() > deadline:
                raise failure_t("press %d of %s not handled within %d s: the program hangs" % (press, key, timeout))
            time.sleep(0.05)
        # Settled: two looks a moment apart alike.
        now = s.image(window).tobytes()
        while True:
            time.sleep(0.15)
            again = s.image(window).tobytes()
            if again == now:
                break
            if time.monotonic() > deadline:
                raise failure_t("press %d of %s: the window did not settle within %d s" % (press, key, timeout))
            now = again
        if now == previous:
            return moved
        moved += 1
        previous = now
    raise failure_t("%d presses of %s and the view still moves" % (most, key))


def radio_checked(s, window, labels):
    """Which of a radio group's choices (their labels) is shown marked: the
    one whose indicator, left of its label, looks unlike the others'; None
    while the labels are not all read or no indicator stands out."""
    words = s.words(window, ink="any")
    boxes = [s.find_text(label, window, words=words) for label in labels]
    if None in boxes or len(boxes) < 2:
        return None
    picture = s.image()
    looks = []
    for x, y, w, h in boxes:
        side = max(8, int(h * 1.8))
        top = y + h // 2 - side // 2
        crop = picture.crop((max(0, x - side - 6), max(0, top), max(1, x - 4), top + side)).convert("RGB")
        pixels = list(crop.getdata()) or [(0, 0, 0)]
        looks.append([sum(p[c] for p in pixels) / len(pixels) for c in range(3)])
    distance = []
    for i, look in enumerate(looks):
        others = [l for j, l in enumerate(looks) if j != i]
        middle = [sum(l[c] for l in others) / len(others) for c in range(3)]
        distance.append(sum(abs(look[c] - middle[c]) for c in range(3)))
    ranked = sorted(range(len(labels)), key=lambda i: -distance[i])
    if distance[ranked[0]] < 6 or distance[ranked[0]] < 1.5 * distance[ranked[1]]:
        return None
    return labels[ranked[0]]


def settled(s, window, before, timeout=10):
    """Waits (bounded) until `window` looks other than the picture `before`
    (s.image(window) taken before a key or click) and then holds still:
    a focus moved by a mnemonic or a row added shows so; typing goes on
    only then. Returns whether it changed at all."""
    deadline = time.monotonic() + timeout
    last = s.image(window)
    while last.tobytes() == before.tobytes():
        if time.monotonic() > deadline:
            return False
        time.sleep(POLL)
        last = s.image(window)
    while time.monotonic() < deadline:
        time.sleep(0.4)
        now = s.image(window)
        if now.tobytes() == last.tobytes():
            break
        last = now
    return True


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
