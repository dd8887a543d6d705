#!/usr/bin/python3
"""Random use, seeded: from the authorised demo account, each seed a device
of its own (a new profile on the one stand-in account) used for some
minutes by random steps: menu accelerators, navigation keys, menus by
their mnemonics, typed text (ASCII and other scripts), clicks at random
points of the active window, resizes, going offline and online, new items
and edits with a unique token typed and OK, viewers and editors opened and
closed untouched with Cancel or Escape. Whatever a step opens that it does
not use is closed as a person backs out of it (Escape, No).

After every step: the program runs, every window of it answers the window
manager's ping within 10 s, its standard error holds no sanitizer,
runtime-error, Gtk-CRITICAL or assertion line, no assertion box shows, and
an untouched step queued and sent nothing. At the end of a seed, after a
sync: every token saved is held by one item of the service's account, and
the profile's copy of that item holds it too.

A seed's steps are drawn from the seed alone, so the seed replays them; each
step is also written (a JSON line) to steps-<seed>.jsonl in the scenario's
folder before it runs, and BRINDLE_MONKEY_REPLAY=<that file> runs those
steps again. BRINDLE_MONKEY_SEEDS (e.g. "3 4 5") and BRINDLE_MONKEY_MINUTES
choose the run (tools/brindle.sh monkey SEEDS MINUTES)."""

import json
import os
import random
import time

import harness
from harness import failure_t

SEEDS = [int(v) for v in os.environ.get("BRINDLE_MONKEY_SEEDS", "1 2").split()]
MINUTES = float(os.environ.get("BRINDLE_MONKEY_MINUTES", "2"))
REPLAY = os.environ.get("BRINDLE_MONKEY_REPLAY")
PING_WAIT = 10
EDITOR = r"^Item Editor$"
VIEWER = r"^Item Viewer$"
CHOOSER = r"^New Item Type$"
QUESTION = r"^Confirm\??$"
# Resizes ask for any size down to this; the window manager holds each
# window's minimum.
SMALLEST = (100, 50)

# The home screen's tiles (the frame's client area): as many columns as
# TILE_STEP fits, spread over the width; the first row's middle, the step
# to the next row.
TILE_STEP, TILE_Y, TILE_ROW = 97, 82, 122

# Menu accelerators as xdotool names them; those that change an item
# (Toggle Complete, Toggle Flagged/Liked) make no untouched step. Ctrl+Q
# ends the seed, so it is left out.
ACCELERATORS = ["F12", "ctrl+o", "F2", "F3", "ctrl+i", "shift+Return", "Return", "Delete", "shift+Delete",
                "space", "comma", "bracketleft", "asterisk", "ampersand", "F5"]
CHANGING_KEYS = {"space", "comma"}
NAVIGATION = ["Home", "End", "Page_Up", "Page_Down", "Up", "Down", "Left", "Right", "Tab", "shift+Tab",
              "Escape", "BackSpace", "ctrl+Home", "ctrl+End"]
# Menus by mnemonic: the menu's key, then its entry's. Left out: Exit (ends
# the seed), Work Offline (a step of its own), Check for Updates (it would
# reach the maker's site), the archive's file dialogs, and the entries that
# delete or turn a notebook into tags.
MNEMONICS = [("alt+f", "l"), ("alt+f", "t"), ("alt+f", "a"), ("alt+v", "h"), ("alt+v", "m"), ("alt+v", "u"),
             ("alt+v", "a"), ("alt+n", "s"), ("alt+n", "n"), ("alt+n", "t"), ("alt+n", "i"), ("alt+i", "v"),
             ("alt+i", "e"), ("alt+i", "n"), ("alt+i", "t"), ("alt+s", "s"), ("alt+s", "c"), ("alt+h", "a")]
# Typed text: no space and none of the accelerators' characters, which
# are steps of their own.
SCRIPTS = ["abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-_",
           "абвгдежзийклмнопрстуфхцчшщыэюяЖЩ", "αβγδεζηθικλμνξοπρστυφχψω", "日本語の文字列漢字仮名",
           "مرحباالعالم", "שלוםעולם", "éèêëàâäôöûüçñß"]
# The New Item chooser's names of types whose editors open on the title.
TYPES = ["Alarm", "Book", "Bookmark", "Business", "Checklist", "Contact", "Event", "Movie", "Note", "Product",
         "Recipe", "Restaurant", "TV Show", "Task", "Video", "Wine"]
WEIGHTS = [("open", 4), ("accelerator", 6), ("navigation", 5), ("mnemonic", 4), ("type", 3), ("click", 5), ("resize", 2),
           ("offline", 1), ("new", 2), ("edit", 2), ("untouched", 3)]


def draw(rng, seed, number):
    """The next step, from the seed's generator alone (never from what the
    screen shows), so that the seed replays the run."""
    kind = rng.choices([k for k, _ in WEIGHTS], [w for _, w in WEIGHTS])[0]
    step = {"kind": kind}
    if kind == "open":
        # A home screen tile clicked (0: All My Stuff; past the notebooks,
        # the new notebook's tile), then rows down.
        step["tile"] = rng.randint(0, 5)
        step["down"] = rng.randint(0, 6)
    elif kind == "accelerator":
        step["key"] = rng.choice(ACCELERATORS)
    elif kind == "navigation":
        step["keys"] = [rng.choice(NAVIGATION) for _ in range(rng.randint(1, 4))]
    elif kind == "mnemonic":
        step["keys"] = list(rng.choice(MNEMONICS))
    elif kind == "type":
        script = rng.choice(SCRIPTS)
        step["text"] = "".join(rng.choice(script) for _ in range(rng.randint(1, 12)))
    elif kind == "click":
        step["at"] = [round(rng.random(), 3), round(rng.random(), 3)]
        step["button"] = rng.choice([1, 1, 1, 3])
    elif kind == "resize":
        step["maximise"] = rng.random() < 0.3
        step["size"] = [rng.randint(SMALLEST[0], harness.SCREEN[0]), rng.randint(SMALLEST[1], harness.SCREEN[1])]
    elif kind == "new":
        step["type"] = rng.choice(TYPES)
        step["token"] = "mk%ds%dn%d" % (seed, number, rng.randint(1000, 9999))
    elif kind == "edit":
        step["token"] = "mk%ds%de%d" % (seed, number, rng.randint(1000, 9999))
    elif kind == "untouched":
        step["what"] = rng.choice(["editor", "viewer"])
        step["close"] = rng.choice(["Escape", "Cancel"])
    return step


def queue_state(s, profile):
    return {key: value for key, value in s.db("SELECT key, value FROM changequeue", profile=profile)}


class monkey_t:
    def __init__(self, s, seed, profile):
        self.s = s
        self.seed = seed
        self.profile = profile
        self.tokens = []       # the tokens typed into an item and saved with OK
        self.offline = False

    def frame(self):
        return self.s.frame(timeout=10)

    # -- backing out of whatever a step left open

    def others(self):
        frame = self.frame()
        return [w for w in self.s.windows() if w != frame]

    def popups(self):
        """The menus and tooltips shown; not the toolkit's own 1x1 window
        off the screen, which is always mapped."""
        shown = []
        for w in self.s.popups():
            try:
                x, y, width, height = w.geometry()
            except harness.xerror.XError:
                continue
            if width > 1 and height > 1 and x + width > 0 and y + height > 0:
                shown.append(w)
        return shown

    def close_popups(self):
        """Menus go with Escape; a tooltip goes with the pointer first (an
        Escape for it would take the view home)."""
        if not self.popups():
            return
        self.s.pointer_to(harness.SCREEN[0] // 2, 0)
        deadline = time.monotonic() + 2
        while self.popups() and time.monotonic() < deadline:
            time.sleep(harness.POLL)
        for _ in range(4):
            if not self.popups():
                return
            self.s.xdotool("key", "Escape")
            time.sleep(0.3)

    def back_out(self):
        """Closes every window but the main frame as a person backs out:
        No to a question, else Escape, else the close button."""
        self.close_popups()
        self.tries = {}
        for _ in range(12):
            left = self.others()
            if not left:
                break
            window = left[-1]
            try:
                self.s.activate(window, timeout=5)
            except failure_t:
                pass
            tries = self.tries.get(window.id, 0)
            self.tries[window.id] = tries + 1
            if tries >= 2:
                self.s.x.close_window(window)
            elif harness.re.search(QUESTION, window.title()):
                self.s.xdotool("key", "alt+n")
            else:
                self.s.xdotool("key", "Escape")
            deadline = time.monotonic() + 5
            while window.shown() and time.monotonic() < deadline:
                time.sleep(harness.POLL)
            # A question the close raised (the editor's discard question) is next.
        self.close_popups()
        if self.others():
            raise failure_t("windows stay open after Escape, No and their close buttons: %r" % self.others())

    # -- the steps

    def run(self, step):
        s = self.s
        frame = self.frame()
        kind = step["kind"]
        # A menu that showed after the last step backed out (the toolkit's
        # own, of a text box) would take this step's keys.
        self.close_popups()
        s.activate(frame)
        if kind == "open":
            # Escape goes home; the tiles stand in a row from the home
            # window's top left, whatever the frame's size.
            s.key("Escape")
            time.sleep(1)
            _, _, w, _ = frame.geometry()
            columns = max(1, w // TILE_STEP)
            column, row = step["tile"] % columns, step["tile"] // columns
            s.click(frame, int(w / columns * (column + 0.5)), TILE_Y + TILE_ROW * row)
            # The view takes a moment to open; keys before it go to the tiles.
            time.sleep(2)
            self.back_out()
            s.activate(self.frame())
            for _ in range(step["down"]):
                count = harness.log_count(s.program, "contentlistwindow_t::onKeyDown")
                s.key("Down")
                deadline = time.monotonic() + 3
                while harness.log_count(s.program, "contentlistwindow_t::onKeyDown") == count and \
                        time.monotonic() < deadline:
                    time.sleep(harness.POLL)
        elif kind == "accelerator":
            s.key(step["key"])
        elif kind in ("navigation", "mnemonic"):
            for key in step["keys"]:
                s.key(key)
        elif kind == "type":
            s.type(step["text"])
        elif kind == "click":
            _, _, w, h = frame.geometry()
            s.click(frame, int(step["at"][0] * (w - 1)), int(step["at"][1] * (h - 1)), step["button"])
        elif kind == "resize":
            if step["maximise"]:
                s.maximize(frame)
            else:
                s.x.resize(frame, *step["size"])
                s.wait("the frame resized", lambda: frame.geometry()[2:] != (0, 0), 10)
        elif kind == "offline":
            before = "(offline)" in frame.title()
            s.menu(frame, "alt+f", "o")
            s.wait("the title tells the new state", lambda: ("(offline)" in frame.title()) != before, 20)
            self.offline = not before
        elif kind == "new":
            self.new_item(step)
        elif kind == "edit":
            self.edit(step)
        elif kind == "untouched":
            self.untouched(step)
        time.sleep(0.3)
        self.back_out()

    def item_window(self, key, title, timeout):
        before = set(self.s.windows(title))
        self.s.key(key)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            new = [w for w in self.s.windows(title) if w not in before]
            if new and self.s.x.active() == new[-1]:
                return new[-1]
            time.sleep(harness.POLL)
        return None

    def new_item(self, step):
        s = self.s
        chooser = self.item_window("ctrl+i", CHOOSER, 10)
        if chooser is None:
            print("  (no chooser opened: the frame's focus took Ctrl+I elsewhere)", flush=True)
            return
        before = set(s.windows(EDITOR))
        s.type(step["type"])
        s.key("Return")
        editor = s.wait("the new item's editor, active", lambda: next(
            (w for w in s.windows(EDITOR) if w not in before and s.x.active() == w), None), 20)
        self.save(editor, step["token"])

    def edit(self, step):
        editor = self.item_window("shift+Return", EDITOR, 5)
        if editor is None:
            print("  (no editor opened: no row selected)", flush=True)
            return
        # Some editors open with the focus in their body: a click in the
        # title box (the top row, left of the flag and properties buttons),
        # then End keeps its text, so that a token saved earlier stays.
        _, _, width, _ = editor.geometry()
        self.s.click(editor, 45 + max(10, width - 145) // 2, 22)
        self.s.key("End")
        self.save(editor, step["token"], " ")

    def save(self, editor, token, before=""):
        s = self.s
        s.type(before + token)
        s.wait("the token on the editor", lambda: s.shows(token, editor), 15)
        s.key("alt+o")
        s.wait("the editor closed by OK", lambda: not editor.shown(), 20)
        self.tokens.append(token)

    def untouched(self, step):
        s = self.s
        if step["what"] == "editor":
            window = self.item_window("shift+Return", EDITOR, 5)
        else:
            window = self.item_window("Return", VIEWER, 5)
        if window is None:
            print("  (no %s opened: no row selected)" % step["what"], flush=True)
            return
        if step["close"] == "Cancel" and step["what"] == "editor":
            harness.press_button(s, window, "Cancel")
        else:
            s.key("Escape")
        s.wait("the %s closed, asking nothing" % step["what"],
               lambda: not window.shown() and not s.windows(QUESTION), 15)

    def untouched_step(self, step):
        if step["kind"] in ("accelerator",):
            return step["key"] not in CHANGING_KEYS
        return step["kind"] in ("open", "navigation", "type", "resize", "untouched")

    # -- the oracles after each step

    def sound(self, before_queue, mark, untouched):
        s = self.s
        if not s.program.running():
            raise failure_t("the program ended (status %r): %s" % (s.program.status, s.program.stderr()[-3000:]))
        silent = s.x.ping(s.windows(), PING_WAIT)
        if silent:
            raise failure_t("windows did not answer the window manager's ping within %d s: %r"
                            % (PING_WAIT, silent))
        s.assert_clean()
        if untouched:
            queued = [v for k, v in queue_state(s, self.profile).items() if k not in before_queue]
            known = set(before_queue.values())
            sent = [r for r in harness.posted_records(s, mark)
                    if json.dumps(r, separators=(",", ":")) not in known and
                    not any(_same_record(r, v) for v in known)]
            if queued or sent:
                raise failure_t("an untouched step queued %r and sent %r" % (queued, sent))
        return True


def _same_record(posted, stored):
    try:
        return json.loads(stored) == posted
    except ValueError:
        return False


def steps_of(path):
    with open(path) as f:
        return [json.loads(line) for line in f if line.strip()]


# Read before the session empties the scenario's folder, where it may lie.
REPLAY_STEPS = steps_of(REPLAY) if REPLAY else None


def run_seed(s, seed):
    profile = "monkey-%d" % seed
    log = os.path.join(s.dir, "steps-%d.jsonl" % seed)
    frame = harness.authorise(s, profile=profile)
    s.maximize(frame)
    m = monkey_t(s, seed, profile)
    rng = random.Random(seed)
    replay = iter(REPLAY_STEPS) if REPLAY_STEPS is not None else None
    # A replay runs every step written down, however long they take.
    ends = float("inf") if replay is not None else time.monotonic() + MINUTES * 60
    number = 0
    with open(log, "w") as out:
        while time.monotonic() < ends:
            number += 1
            if replay is not None:
                step = next(replay, None)
                if step is None:
                    number -= 1
                    break
            else:
                step = draw(rng, seed, number)
            out.write(json.dumps(step, ensure_ascii=False) + "\n")
            out.flush()
            untouched = m.untouched_step(step)
            before_queue = queue_state(s, profile) if untouched else {}
            mark = s.standin.mark()
            s.step("seed %d step %d: %s" % (seed, number, json.dumps(step, ensure_ascii=False)),
                   "the program lives, every window answers the ping, a clean standard error%s"
                   % (", nothing queued or sent" if untouched else ""),
                   lambda: m.sound(before_queue, mark, untouched), action=lambda: m.run(step),
                   timeout=PING_WAIT + 20)
    print("seed %d: %d steps, %d tokens saved" % (seed, number, len(m.tokens)), flush=True)

    # The end: online, a sync, every token served once and stored alike.
    if "(offline)" in frame.title():
        s.step("seed %d: File > Work Online" % seed, "the title no longer says offline",
               lambda: "(offline)" not in frame.title(), action=lambda: s.menu(frame, "alt+f", "o"), timeout=20)
    after = len(s.program.log())
    s.step("seed %d: F5, a sync round" % seed, "a finished round, nothing left queued",
           lambda: harness.sync_round_done(s.program, after) and not harness.changequeue(s, profile),
           action=lambda: s.key("F5", into=frame), repeat=30, timeout=120,
           seen=lambda: harness.changequeue(s, profile))

    def holders(token):
        return [k for k, item in harness.served_items(s).items()
                if not item.get("deleted") and any(token in t for t in harness.texts_of(item))]

    def stored_alike(token):
        found = holders(token)
        if len(found) != 1:
            return None
        block = harness.stored_block(s, found[0], profile)
        return block is not None and any(token in t for b in block if b for t in harness.texts_of(b))
    for token in m.tokens:
        s.step("seed %d: %s held once by the account and by the profile" % (seed, token),
               "one served item with it; its stored copy has it", lambda token=token: stored_alike(token),
               timeout=30, seen=lambda token=token: "served by %r; stored %r" % (
                   holders(token), [harness.stored_block(s, k, profile) for k in holders(token)]))
    s.quit_checked("seed %d: Ctrl+Q" % seed, lambda: s.key("ctrl+q", into=frame))
    return log


def scenario(s):
    failed = []
    for seed in SEEDS:
        try:
            run_seed(s, seed)
        except failure_t as e:
            log = os.path.join(s.dir, "steps-%d.jsonl" % seed)
            print(str(e), flush=True)
            print("seed %d FAILED; its steps: %s; replay: BRINDLE_MONKEY_SEEDS=%d BRINDLE_MONKEY_REPLAY=%s"
                  % (seed, log, seed, log), flush=True)
            failed.append(seed)
            if s.program is not None and s.program.running():
                s.group.stop(s.program.proc)
            if len(SEEDS) == 1:
                raise
    if failed:
        raise failure_t("seeds that failed: %s (their steps and reports above)" % failed)


harness.main(scenario)
