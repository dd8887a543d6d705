#!/usr/bin/python3
"""Every menu accelerator, pressed with the keys in four places: the home
window, a notebook's content list with a row selected, an open item viewer
and an open item editor. Each row of the table says what the key must do
there: its entry's effect (a window opens, a question asks, a change record
or a sync request reaches the stand-in, the view changes, the program
quits) or, where the entry is greyed or the window has none, nothing: no
window opens, nothing is stored, nothing reaches the stand-in, the main
frame's view stays.

Whatever a key opens is closed the way a person backs out of it (Escape, or
No to a question that would remove or shred); a toggled flag is toggled
back, so that the account stays as served. Ctrl+Q quits from the home
window and from the list, so the program is started a second time between
the two."""

import hashlib
import time

import harness
from harness import failure_t

NOTEBOOK = "Home"
# How long a key that must do nothing is watched.
SETTLE = 1.5
EDITABLE = set(harness.TYPE_LABELS)

# The keys of the menus' entries (menus.txt), as xdotool names them.
KEYS = [
    ("F12", "F12", "File > Show/Hide Log Window"),
    ("Ctrl+O", "ctrl+o", "File > Options"),
    ("F2", "F2", "View > All My Stuff"),
    ("F3", "F3", "View > Alerts"),
    ("Ctrl+I", "ctrl+i", "Items > New Item"),
    ("Shift+Enter", "shift+Return", "Items > Edit"),
    ("Delete", "Delete", "Items > Remove from Notebook"),
    ("Shift+Delete", "shift+Delete", "Items > Shred"),
    ("Space", "space", "Items > Toggle Complete"),
    (",", "comma", "Items > Toggle Flagged/Liked"),
    ("[", "bracketleft", "Items > Notebooks"),
    ("*", "asterisk", "Items > Tags"),
    ("&", "ampersand", "Items > Attachments"),
    ("F5", "F5", "Sync > Synchronize"),
    ("Ctrl+Q", "ctrl+q", "File > Exit"),
]
XKEY = {label: key for label, key, _ in KEYS}
ENTRY = {label: entry for label, _, entry in KEYS}


# -- the table: (place, key) -> what must happen (None: nothing)

def opens(title, shows=None, answer=None):
    """A window titled `title` (showing `shows`), closed with Escape or a
    click on `answer`."""
    return ("window", title, shows, answer)


FRAME_KEYS = {
    "F12": opens("^Debugging Info$"),
    "Ctrl+O": opens("^Options$"),
    "F2": ("view", "All My Stuff"),
    "F3": ("view", "Alerts"),
    "Ctrl+I": opens("^New Item Type$"),
    "F5": ("sync",),
    "Ctrl+Q": ("quit",),
}
ITEM_KEYS = {
    "Shift+Enter": opens("^Item Editor$"),
    "Delete": opens("^Confirm$", "Remove this item from this notebook", "No"),
    "Shift+Delete": opens("^Confirm$", "Delete this item", "No"),
    ",": ("toggle", "flagged"),
    "[": opens("^Edit Notebooks$"),
    "*": opens("^Edit Tags$"),
    "&": opens("^Edit Attachments$"),
}
TABLE = {
    # The home window: the frame's entries; the Items entries but New Item are greyed.
    "home": dict(FRAME_KEYS),
    # A notebook's list, a row that is not a task selected: Toggle Complete greyed.
    "list": dict(FRAME_KEYS, **ITEM_KEYS),
    # A task's row: Toggle Complete too.
    "list, a task's row": {"Space": ("toggle", "complete")},
    # The viewer and the editor have no menu bar: none of the frame's entries.
    "viewer": {},
    "editor": {},
}

# Rows that fail because the program is wrong: (place, key) -> what is wrong.
KNOWN = {}


def readable(item):
    # A done task's title is struck through: the screen cannot be read for it.
    return item.get("name") and not (item["type"] == "/Type(Task)/" and item.get("properties", {}).get("complete"))


def stored_state(s):
    """What the profile holds that a key could change: the change queue and
    the local copies of items, as one digest."""
    rows = harness.changequeue(s) + [repr(r) for r in s.db(
        "SELECT uuid, override FROM blocks WHERE override IS NOT NULL ORDER BY uuid")]
    return hashlib.sha1("\n".join(rows).encode()).hexdigest()


def sent(s, mark):
    """The requests to the account's paths since the mark."""
    return [r for r in s.standin.requests(mark) if "/users/me" in r["path"]]


class places_t:
    """Puts the program in each place before a key, as a person does."""

    def __init__(self, s, frame, item, task):
        self.s, self.frame, self.item, self.task = s, frame, item, task
        self.where = "home"
        self.rows = {}
        self.viewer = None
        self.editor = None

    def heading(self):
        x, y, w, _ = self.frame.geometry()
        return harness.region_t((x, y + 28, w // 2, 80))

    def go_home(self):
        s, frame = self.s, self.frame
        tiles = s.standin.notebooks()
        s.step("back to the home screen (View > Home Screen)", "the notebooks' tiles, no list",
               lambda: not s.shows("Sort:", frame) and set(tiles) <= harness.titles_shown(s, tiles, frame),
               action=lambda: harness.pick_with_mouse(s, frame, "View", "Home Screen"), timeout=30,
               seen=lambda: s.text(frame))
        self.where = "home"
        self.rows = {}

    def home(self):
        s, frame = self.s, self.frame
        if self.where != "home":
            self.go_home()
        # What a typed sign searched for: Escape clears it (a tile chosen first).
        for _ in range(3):
            if harness.search_box(s, frame) is None:
                break
            s.key("Escape", into=frame)
            time.sleep(0.5)
        s.activate(frame)
        return frame

    def row(self, item):
        """The list's row of the item, clicked: the row in hand."""
        s, frame = self.s, self.frame
        if self.where != "list":
            if self.where != "home":
                self.go_home()
            wanted = [self.item["name"], self.task["name"]]
            s.step("the notebook %r opened with a click on its tile" % NOTEBOOK, "the rows %r" % wanted,
                   lambda: set(wanted) <= harness.titles_shown(s, wanted, frame),
                   action=lambda: s.click_text(NOTEBOOK, frame), timeout=60, seen=lambda: s.text(frame))
            self.where = "list"
        if item["name"] not in self.rows:
            self.rows[item["name"]] = s.wait("the row %r" % item["name"], lambda: s.find_text(item["name"], frame), 20)
        x, y, w, h = self.rows[item["name"]]
        s.activate(frame)
        harness.click_point(s, x + w // 2, y + h // 2)
        return frame

    def dialog(self, attr, key, title):
        """The item's viewer or editor, opened from its row by `key` and
        moved off the frame's heading, which the rows watch."""
        s = self.s
        window = getattr(self, attr)
        if window is not None and window.shown():
            return window
        self.row(self.item)
        before = set(s.windows())
        window = s.step("%s: %s opened from the row" % (title.strip("^$"), self.item["name"]), "a window %r" % title,
                        lambda: ([w for w in s.windows(title) if w not in before] or [None])[0],
                        action=lambda: s.key(key, into=self.frame), timeout=30)
        s.xdotool("windowmove", str(window.id), "700", "480")
        s.wait("the window moved aside", lambda: window.geometry()[0] >= 690, 10)
        setattr(self, attr, window)
        return window

    def enter(self, place):
        if place == "home":
            return self.home()
        if place == "list":
            return self.row(self.item)
        if place == "list, a task's row":
            return self.row(self.task)
        if place == "viewer":
            return self.dialog("viewer", "Return", "^Item Viewer$")
        return self.dialog("editor", "shift+Return", "^Item Editor$")


def nothing(s, places, place, key, window, fault):
    """A step: the key does nothing for SETTLE seconds."""
    before = set(s.windows())
    state = stored_state(s)
    mark = s.standin.mark()
    heading = s.image(places.heading()).tobytes() if place in ("viewer", "editor") else None
    began = []

    def check():
        if not began:
            began.append(time.monotonic())
        if not s.program.running():
            raise failure_t("the program ended (status %r)" % s.program.status)
        opened = [w.title() for w in s.windows() if w not in before]
        if opened:
            raise failure_t("windows opened: %r" % opened)
        if sent(s, mark):
            raise failure_t("sent to the stand-in: %r" % [(r["method"], r["path"]) for r in sent(s, mark)])
        if stored_state(s) != state:
            raise failure_t("the profile changed: queue %r" % harness.changequeue(s))
        if heading is not None and s.image(places.heading()).tobytes() != heading:
            raise failure_t("the main frame's view changed: its heading reads %r" % s.text(places.heading()))
        return time.monotonic() - began[0] >= SETTLE
    s.step("%s: %s (%s): nothing" % (place, key, ENTRY[key]),
           "no window, nothing stored or sent, the frame's view as it was, for %.1f s" % SETTLE, check,
           action=lambda: s.key(XKEY[key], into=window), timeout=SETTLE + 10, known_fault=fault)
    # What a key of a known fault opened is backed out of, as a person would.
    for extra in [w for w in s.windows() if w not in before]:
        s.step("%s closed with Escape" % extra.title(), "the window gone", lambda: not extra.shown(),
               action=lambda: s.key("Escape", into=extra), timeout=20)


def window_opens(s, place, key, window, effect, fault):
    _, title, shows, answer = effect
    before = set(s.windows())

    def opened():
        found = [w for w in s.windows(title) if w not in before]
        return found and (shows is None or s.shows(shows, found[-1])) and found[-1]
    box = s.step("%s: %s (%s)" % (place, key, ENTRY[key]), "a window %r%s" % (
        title, " showing %r" % shows if shows else ""), opened, action=lambda: s.key(XKEY[key], into=window),
        timeout=20, known_fault=fault,
        seen=lambda: "windows %r" % [w.title() for w in s.windows()])
    if box:
        how = "a click on %r" % answer if answer else "Escape"
        s.step("%s closed with %s" % (title.strip("^$"), how), "the window gone", lambda: not box.shown(),
               action=lambda: harness.press_button(s, box, answer) if answer else s.key("Escape", into=box),
               timeout=20)
    else:
        for w in s.windows():
            if w not in before:
                raise failure_t("the key opened %r, not %r" % (w.title(), title))


def view_changes(s, places, place, key, window, view, fault):
    frame = places.frame
    everything = harness.newest_first(harness.list_items(s))
    alerting = {harness.bare_uuid(r[0]) for r in s.db("SELECT uuid FROM activealerts")}
    newest = [i["name"] for i in everything if readable(i)][:4]
    if view == "All My Stuff":
        wanted, others = newest[:2], []
    else:
        wanted = [i["name"] for i in everything if harness.bare_uuid(i["uuid"]) in alerting and readable(i)][:3]
        others = [t for t in newest if t not in wanted]

    def check():
        if not harness.heading_shows(s, frame, "All My Stuff"):
            return False
        shown = harness.titles_shown(s, wanted + others, frame)
        return set(wanted) <= shown and not shown & set(others)
    s.step("%s: %s (%s)" % (place, key, ENTRY[key]), "the heading 'All My Stuff', %r listed%s" % (
        wanted, ", not %r" % others if others else ""), check, action=lambda: s.key(XKEY[key], into=window),
        timeout=30, known_fault=fault, seen=lambda: s.text(frame))
    places.where = view


def sync_requested(s, place, key, window, fault):
    mark = s.standin.mark()
    after = len(s.program.log())
    s.step("%s: %s (%s)" % (place, key, ENTRY[key]), "a sync request at the stand-in, the round's end in the log",
           lambda: [r for r in sent(s, mark) if r["path"].endswith("users/me/sync")] and
           harness.sync_round_done(s.program, after),
           action=lambda: s.key(XKEY[key], into=window), timeout=60, known_fault=fault,
           seen=lambda: "requests %r" % [(r["method"], r["path"]) for r in sent(s, mark)])


def toggled(s, places, place, key, window, prop, fault):
    """Two steps: the key sets the item's property to the other value at the
    stand-in; pressed again, back as served."""
    item = places.task if prop == "complete" else places.item
    ident = harness.bare_uuid(item["uuid"])
    served = bool(harness.served_items(s)[ident].get("properties", {}).get(prop))

    def reached(value, mark, after):
        def check():
            now = harness.served_items(s)[ident].get("properties", {}).get(prop)
            # Sent, served, and the round that sent it over.
            if harness.changequeue(s) or bool(now) is not value or not harness.sync_round_done(s.program, after):
                return False
            return [c for c in harness.sent_commands(s, mark) if len(c) >= 4 and c[0] == "set" and
                    harness.bare_uuid(c[1]) == ident and c[2] == prop and c[3] is value]
        return check
    for value, why in ((not served, ""), (served, ", again: back as served")):
        mark = s.standin.mark()
        after = len(s.program.log())
        if why:
            places.enter(place)
        result = s.step("%s: %s (%s)%s" % (place, key, ENTRY[key], why),
                        "a change record setting %r's %r to %r at the stand-in" % (item["name"], prop, value),
                        reached(value, mark, after), action=lambda: s.key(XKEY[key], into=window), timeout=30,
                        known_fault=fault,
                        seen=lambda: "queued %r; sent %r" % (harness.changequeue(s), harness.sent_commands(s, mark)))
        if not result:
            return


def press(s, places, place, key):
    """One row: the place made ready, the key, what must follow."""
    window = places.enter(place)
    effect = TABLE[place].get(key)
    fault = KNOWN.get((place, key))
    if effect is None:
        nothing(s, places, place, key, window, fault)
    elif effect[0] == "window":
        window_opens(s, place, key, window, effect, fault)
    elif effect[0] == "view":
        view_changes(s, places, place, key, window, effect[1], fault)
    elif effect[0] == "sync":
        sync_requested(s, place, key, window, fault)
    elif effect[0] == "toggle":
        toggled(s, places, place, key, window, effect[1], fault)
    elif effect[0] == "quit":
        s.quit_checked("%s: %s (%s)" % (place, key, ENTRY[key]), lambda: s.key(XKEY[key], into=window),
                       timeout=30, known_fault=fault)


def scenario(s):
    frame = harness.authorise(s)
    harness.home_shows_notebooks(s, frame)

    first = [i for i in harness.newest_first(harness.list_items(s, NOTEBOOK)) if readable(i)][:8]
    rich = [i for i in first if harness.kind_of(i) in EDITABLE and harness.kind_of(i) != "Note" and
            i["properties"].get("tags") and i["properties"].get("attachments")]
    tasks = [i for i in first if i["type"] == "/Type(Task)/"]
    if not rich or not tasks:
        raise failure_t("the notebook %r shows no item with tags and attachments, or no task, among %r"
                        % (NOTEBOOK, [i["name"] for i in first]))
    places = places_t(s, frame, rich[0], tasks[0])
    # In a frame's place the view keys come last (each leaves the place),
    # and Ctrl+Q after them.
    keys = [label for label, _, _ in KEYS if label not in ("F2", "F3", "Ctrl+Q")]
    last = ["F2", "F3", "Ctrl+Q"]

    # -- the home window
    for key in keys + last:
        press(s, places, "home", key)

    # -- a second run: the list, its viewer and its editor
    s.launch()
    harness.decline_update_check(s, "the second start")
    frame = s.step("the second start", "the main frame active, no wizard",
                   lambda: not s.windows(harness.WIZARD_TITLE) and s.is_active(harness.FRAME_TITLE) and s.frame(),
                   timeout=120)
    harness.home_shows_notebooks(s, frame, "the home screen shows the notebooks again")
    # The sync thread's first round comes some seconds after a start: over
    # before the keys, so that no step that wants nothing sent meets it.
    s.step("the second start", "its first sync round has ended", lambda: harness.sync_round_done(s.program),
           timeout=60)
    places = places_t(s, frame, rich[0], tasks[0])

    for key in keys:
        press(s, places, "list", key)
    press(s, places, "list, a task's row", "Space")
    for place in ("viewer", "editor"):
        for label, _, _ in KEYS:
            press(s, places, place, label)
    viewer = places.viewer
    if viewer is not None and viewer.shown():
        s.step("Item Viewer closed with Escape", "the window gone", lambda: not viewer.shown(),
               action=lambda: s.key("Escape", into=viewer), timeout=20)
    editor = places.editor
    s.step("Item Editor closed with Escape", "the editor gone, or its question whether to discard the typing",
           lambda: not editor.shown() or (s.windows("^Confirm\\?$") or [None])[-1],
           action=lambda: s.key("Escape", into=editor), timeout=20)
    question = (s.windows("^Confirm\\?$") or [None])[-1]
    if question is not None:
        s.step("Yes: the typing discarded", "the question and the editor gone",
               lambda: not question.shown() and not editor.shown(),
               action=lambda: harness.press_button(s, question, "Yes"), timeout=20)
    for key in last:
        press(s, places, "list", key)


harness.main(scenario)
