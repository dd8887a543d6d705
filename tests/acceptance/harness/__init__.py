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

The package's modules, by concern: base (folders, bounds, titles, the
failure), display (Xvfb, openbox, windows), processes (the process group,
the program's runs), standin, ocr (reading the screen), session (the
session and main), roads, items, binjson (the profile's binary JSON),
editors, geometry and lists. Scenarios use only the names imported here.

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
  s.xdotool(*argv)                  any other xdotool command, on this display
What the screen shows
  s.screenshot(name) -> path;  s.image(window=None) -> PIL image
  s.words(window=None, ink="dark") -> OCR words (tesseract);  s.text(window)
  s.find_text(phrase, window=None) -> (x, y, w, h) on the screen, or None
  s.shows(phrase, window=None) -> bool
  norm(text)   a word as these comparisons take it (letters and digits)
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

# Modules that scenarios reach as harness.re and harness.xerror.
import re

from Xlib import error as xerror

from .base import (
    ASSERT_BOX, DIRTY, failure_t, FRAME_TITLE, HERE, POLL, PROFILE, ROOT, SCREEN, slug, STANDIN, WAIT,
    WIZARD_TITLE, WX_ASSERT)
from .display import display_t, window_t
from .processes import group_t, leak_check_failed, program_t
from .standin import standin_t
from .ocr import like, norm, reader_t
from .session import main, session_t
from .roads import authorise, continue_after_assertion, decline_update_check, home_shows_notebooks, sync_round_done
from .items import (
    bare_uuid, changequeue, context_menu, open_notebook, profile_cfg, sent_commands, served_items, settings_row,
    stored_block, texts_of)
from .binjson import decode_blob
from .editors import (
    all_my_stuff_by_title, click_point, command_ids, edit_from_menu_bar, editable_items, editor_name,
    EDITOR_PANEL_FIRST, editor_shows, EDITOR_TITLE, exit_from_home, item_ids, kind_of, name_score, open_editor,
    posted_records, press_button, queued_records, record_fields, records_of, summary_labels, TYPE_LABELS,
    typed_where_editor_starts)
from .geometry import describe_frame, fits_step, frame_box, inside_settled, outside_work_area, work_area
from .lists import (
    click_row, colour_box, filter_keeps, focused_title, heading_shows, HIGHLIGHT, keys_handled, list_items,
    log_count, newest_first, NOT_LISTED, notebook_id, notebook_order, number_beside, open_tile_by_keys,
    page_through, pick_with_mouse, radio_checked, region_t, same_title, search_box, SEARCH_GREEN, SEARCH_PINK,
    search_text, served_time, settled, title_order, titles_shown)
