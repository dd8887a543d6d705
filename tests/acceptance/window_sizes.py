#!/usr/bin/python3
"""Windows that fit the screen: every item viewer and editor opens with its
frame (the window manager's decorations included, _NET_FRAME_EXTENTS)
inside the work area (_NET_WORKAREA), sized to its content, and can be made
smaller.

Items another device made (through the stand-in, before the first sync):
for every type one with a long name and many entries (a note's name is
3,000 characters), a task with a description of many lines.

  The first viewer of the session, a screen-high task: inside the work
  area, OK in view. Closed untouched, the next task's viewer (an empty
  task) opens at that task's own height, not the tall one's. Resized
  smaller by the window manager, the tall one gets smaller, and that size
  the user chose is the one the next opens at. Made as high as the work
  area and closed, the program ended and started again (twice: the first
  start asks before the update check): the first viewer opens at that
  height inside the work area, OK in view. A short note's viewer stays
  small. The note with the 3,000-character name and 120 lines: its viewer
  inside the work area and as high as it (the text does not scroll in a
  small box), OK in view, and it can be made smaller. The restaurant's
  viewer no taller than its rows need. A note's editor shows its whole
  title. Then for every type the viewer and the editor of its first item
  in All My Stuff's list and of its long one, opened by the list's keys
  (Return, Shift+Return): inside the work area; Space in the viewer
  presses OK (it closes, nothing opens); letters typed into the long
  item's editor go where it starts (its title box, a note's text...)."""

import time
import uuid

import harness
from harness import describe_frame as describe, fits_step, frame_box, work_area

VIEWER = r"^Item Viewer$"
EDITOR = r"^Item Editor$"
QUESTION = r"^Confirm\?$"
TALL_TASK = "Pack the whole house"
EMPTY_TASK = "Call the plumber"
RESTAURANT = "Taberna da Rua"
NOTE = "Meeting notes: spring planning"
LONG_NOTE_LENGTH = 3000
# Typed into an editor: one word, so that no space presses a focused button.
TYPED = "Quokka"


def wrap(text):
    return "/UUID(%s)/" % text


def words_to(length, start):
    """A name of exactly `length` characters: words, then cut."""
    text = start
    n = 1
    while len(text) < length:
        text += " word%d" % n
        n += 1
    return text[:length]


def sub(kind, props, name=None):
    s = {"uuid": wrap(str(uuid.uuid4())), "type": "/Type(%s)/" % kind, "properties": props}
    if name is not None:
        s["name"] = name
    return s


def date(kind, ms):
    return sub(kind, {"date": "/Date(%d)/" % ms})


def contacts(count):
    out = []
    for n in range(count):
        if n % 3 == 0:
            out.append(sub("Phone", {"type": "Work Phone", "number": "+44 20 7946 %04d" % n}))
        elif n % 3 == 1:
            out.append(sub("Account", {"label": "Work Email", "username": "person%d@mail.example" % n,
                                       "type": "Email"}))
        else:
            out.append(sub("Address", {"text": "%d Long Road\nSomewhere far away\nThe county" % n},
                           name="Work Address"))
    return out


def lines(count, what):
    return "\n".join("%s line %d of many, to make it tall" % (what, n + 1) for n in range(count))


def long_items(now):
    """(type, name, properties) of the items with long names and many
    entries, one of each type, and the tall task."""
    day = 86400000
    many = ["Entry number %d with some words" % n for n in range(60)]
    name = {kind: words_to(400, "Long %s" % kind) for kind in harness.TYPE_LABELS}
    return [
        ("Note", words_to(LONG_NOTE_LENGTH, "Long note"),
         {"rich": False, "text": lines(120, "Note")}),
        ("GeneralList", name["GeneralList"],
         {"items": [sub("CheckListItem", {"complete": n % 4 == 0}, name=t) for n, t in enumerate(many * 2)]}),
        ("Task", name["Task"], {"description": lines(40, "Task")}),
        ("Task", TALL_TASK, {"description": lines(150, "Box")}),
        ("Appointment", name["Appointment"],
         {"date": date("DateObject", now + day), "toDate": date("DateObject", now + day + 3600000),
          "where": words_to(300, "Somewhere"), "hasDescription": True, "note": lines(60, "Agenda")}),
        ("Reminder", name["Reminder"],
         {"date": date("DateTimeObject", now + 2 * day), "notes": lines(60, "Reminder"), "enabled": False}),
        ("Recipe", name["Recipe"],
         {"servings": "12", "course": "Main", "ingredientsText": lines(120, "Ingredient"),
          "preparationText": lines(80, "Step")}),
        ("Movie", name["Movie"], {"plot": lines(30, "Plot"), "cast": many, "writers": many[:20]}),
        ("TVShow", name["TVShow"], {"plot": lines(30, "Plot"), "cast": many, "directors": many[:20]}),
        ("Book", name["Book"], {"description": lines(40, "Chapter"), "author": "A. Writer", "genres": many}),
        ("Wine", name["Wine"], {"vineyard": words_to(300, "Vineyard"), "region": words_to(300, "Region")}),
        ("Restaurant", name["Restaurant"], {"neighborhood": "Old town", "cuisines": many,
                                            "contactInfo": contacts(45)}),
        ("Business", name["Business"], {"neighborhood": "Eastfield", "contactInfo": contacts(45)}),
        ("Person", name["Person"], {"company": "Northwind", "title": "Lead", "contactInfo": contacts(45)}),
        ("Product", name["Product"], {"category": "Misc", "description": lines(60, "Detail")}),
        ("Bookmark", name["Bookmark"], {"url": "https://long.example/" + "a" * 300, "rich": False,
                                        "hasDescription": True, "text": lines(60, "Bookmark")}),
        ("File", name["File"], {"description": lines(40, "File"), "url": "https://files.example/long.pdf"}),
        ("Photo", name["Photo"], {"description": lines(40, "Photo"), "url": "https://photos.example/long.jpg"}),
        ("Video", name["Video"], {"description": lines(40, "Video"), "url": "https://files.example/long.mp4"}),
    ]


def make_items(s):
    """The items, as another device makes them: one change record each."""
    now = int(time.time() * 1000)
    for kind, name, props in long_items(now):
        ident = wrap(str(uuid.uuid4()))
        commands = [["create", kind, ident], ["set", ident, "name", name]]
        commands += [["set", ident, key, value] for key, value in props.items()]
        s.standin.control("change", {"commands": commands})


# -- opening and closing from the list

def new_window(s, title, before):
    return (list(set(s.windows(title)) - before) or [None])[0]


def open_row(s, frame, row, key, title):
    """Home, Down to the row, then `key`: the window that opens."""
    before = set(s.windows(title))
    s.key("Home", *(["Down"] * row), into=frame)
    s.key(key, into=frame)
    return s.wait("a window %s" % title, lambda: new_window(s, title, before), 30)


def close(s, window):
    """As its close box does; an editor's question (none is expected)
    answered Yes."""
    s.x.close_window(window)

    def gone():
        for question in s.windows(QUESTION):
            harness.press_button(s, question, "Yes")
        return not window.shown()
    s.wait("the window closed", gone, 20)


def show_type(s, frame, labels, label, first):
    s.step("the %s view" % label, "%r listed" % first[:60], lambda: s.find_text(first[:40], frame),
           action=lambda: harness.click_point(s, *labels[label]), timeout=30, seen=lambda: s.text(frame))
    s.step("the first %s row clicked" % label, "the list focused on its row", lambda: True,
           action=lambda: harness.press_button(s, frame, first[:40]))


def start_again(s, frame, why, update_check=False):
    s.quit_checked("Ctrl+Q before %s" % why, lambda: s.key("ctrl+q", into=frame), timeout=20)
    s.launch()
    if update_check:
        harness.decline_update_check(s, why)
    return s.step(why, "the main frame active", lambda: s.is_active(harness.FRAME_TITLE) and s.frame(), timeout=120)


def ok_focused(s, frame, viewer, what):
    """A step: Space presses the viewer's focused button, which is OK: it
    closes and nothing opens (Edit would open the editor, Attachments
    theirs)."""
    s.step("%s: Space presses the focused button" % what, "OK: the viewer closes, nothing opens",
           lambda: not viewer.shown() and not [w for w in s.windows() if w != frame],
           action=lambda: s.key("space", into=viewer), timeout=15,
           seen=lambda: "windows %r" % [w.title() for w in s.windows()])


def typed_where_it_starts(s, editor, item, what):
    where = harness.EDITOR_PANEL_FIRST.get(harness.kind_of(item), "the title box")
    s.step("%s: %r typed" % (what, TYPED), "the letters in %s" % where,
           lambda: harness.typed_where_editor_starts(s, editor, item, TYPED), action=lambda: s.type(TYPED, into=editor),
           timeout=15, seen=lambda: "the title box reads %r; the editor shows: %s" % (
               harness.editor_name(s, editor), s.text(editor)))


def height(window):
    return window.geometry()[3]


def scenario(s):
    make_items(s)
    frame = harness.authorise(s)
    harness.home_shows_notebooks(s, frame)
    served = harness.editable_items(s)
    labels = harness.all_my_stuff_by_title(s, frame)
    tasks = [i["name"] for i in served["Task"]]

    # -- a screen-high viewer, the session's first
    show_type(s, frame, labels, "Task", tasks[0])
    holder = {}
    tall = s.step("Return on %r" % TALL_TASK, "its viewer", lambda: holder.get("w"),
                  action=lambda: holder.update(w=open_row(s, frame, tasks.index(TALL_TASK), "Return", VIEWER)))
    fits_step(s, tall, "the first viewer, of a task of 150 lines")
    s.step("the tall viewer is screen-high", "its frame at least 90% of the work area's height",
           lambda: frame_box(s, tall) and frame_box(s, tall)[3] >= 0.9 * work_area(s)[3], timeout=10,
           seen=lambda: describe(s, tall))
    s.step("the tall viewer's OK in view", "the words 'OK' inside the work area",
           lambda: s.find_text("OK", tall), timeout=15, seen=lambda: describe(s, tall))
    close(s, tall)
    empty = s.step("Return on %r (an empty task) after the tall one closed untouched" % EMPTY_TASK, "its viewer",
                   lambda: holder.get("e"),
                   action=lambda: holder.update(e=open_row(s, frame, tasks.index(EMPTY_TASK), "Return", VIEWER)))
    fits_step(s, empty, "the empty task's viewer")
    s.step("the empty task's viewer is its own height", "under half the work area's height",
           lambda: frame_box(s, empty) and frame_box(s, empty)[3] < work_area(s)[3] / 2, timeout=10,
           seen=lambda: describe(s, empty))
    close(s, empty)

    # -- made smaller by the user, remembered
    tall = open_row(s, frame, tasks.index(TALL_TASK), "Return", VIEWER)
    fits_step(s, tall, "the tall task's viewer again")
    width = tall.geometry()[2]
    s.step("the tall viewer resized to %dx450 by the window manager" % width, "its height 450 or a little more",
           lambda: height(tall) <= 470, action=lambda: s.x.resize(tall, width, 450), timeout=15,
           seen=lambda: describe(s, tall))
    s.step("the smaller tall viewer's OK in view", "the words 'OK' in the viewer",
           lambda: s.find_text("OK", tall), timeout=15, seen=lambda: describe(s, tall))
    chosen = height(tall)
    close(s, tall)
    empty = open_row(s, frame, tasks.index(EMPTY_TASK), "Return", VIEWER)
    s.step("the next task's viewer opens at the height the user chose", "%d px high" % chosen,
           lambda: abs(height(empty) - chosen) <= 2, timeout=15, seen=lambda: describe(s, empty))
    close(s, empty)

    # -- a screen-high size the user chose, the first viewer after a start
    tall = open_row(s, frame, tasks.index(TALL_TASK), "Return", VIEWER)
    fits_step(s, tall, "the tall task's viewer, a third time")

    def screen_high():
        box = frame_box(s, tall)
        return box and box[3] == work_area(s)[3] and box
    s.step("the tall viewer made as high as the work area by the window manager", "its frame %d px high"
           % work_area(s)[3], screen_high,
           action=lambda: s.x.resize(tall, width, work_area(s)[3] - (frame_box(s, tall)[3] - height(tall))),
           timeout=15, seen=lambda: describe(s, tall))
    close(s, tall)
    # The first start after the authorisation asks before the update check;
    # the next shows no window before the viewer.
    frame = start_again(s, frame, "the first start again", update_check=True)
    frame = start_again(s, frame, "the second start again")
    harness.home_shows_notebooks(s, frame, "the home screen shows the notebooks again")
    labels = harness.all_my_stuff_by_title(s, frame)
    show_type(s, frame, labels, "Task", tasks[0])
    tall = s.step("Return on %r, the first viewer after the start" % TALL_TASK, "its viewer", lambda: holder.get("t"),
                  action=lambda: holder.update(t=open_row(s, frame, tasks.index(TALL_TASK), "Return", VIEWER)))
    fits_step(s, tall, "the first viewer after the start, at the screen-high size the user chose")
    s.step("its OK in view", "the words 'OK' in the viewer", lambda: s.find_text("OK", tall), timeout=15,
           seen=lambda: describe(s, tall))
    close(s, tall)

    # -- the note with a 3,000-character name
    notes = [i["name"] for i in served["Note"]]
    long_note = next(n for n in notes if len(n) == LONG_NOTE_LENGTH)
    show_type(s, frame, labels, "Note", notes[0])
    viewer = open_row(s, frame, notes.index(NOTE), "Return", VIEWER)
    fits_step(s, viewer, "the viewer of %r, a short note" % NOTE)
    s.step("the short note's viewer stays small", "under half the work area's height",
           lambda: frame_box(s, viewer) and frame_box(s, viewer)[3] < work_area(s)[3] / 2, timeout=10,
           seen=lambda: describe(s, viewer))
    close(s, viewer)
    viewer = open_row(s, frame, notes.index(long_note), "Return", VIEWER)
    fits_step(s, viewer, "the viewer of the note with a 3,000-character name")
    s.step("the long note's viewer is as high as the work area, for its 120 lines",
           "its frame at least 90% of the work area's height",
           lambda: frame_box(s, viewer) and frame_box(s, viewer)[3] >= 0.9 * work_area(s)[3], timeout=10,
           seen=lambda: describe(s, viewer))
    s.step("its OK in view", "the words 'OK' in the viewer", lambda: s.find_text("OK", viewer), timeout=15,
           seen=lambda: describe(s, viewer))
    width = viewer.geometry()[2]
    s.step("the long note's viewer resized to %dx450 by the window manager" % width,
           "its height 450 or a little more", lambda: height(viewer) <= 470,
           action=lambda: s.x.resize(viewer, width, 450), timeout=15, seen=lambda: describe(s, viewer))
    close(s, viewer)
    editor = open_row(s, frame, notes.index(long_note), "shift+Return", EDITOR)
    fits_step(s, editor, "the editor of the note with a 3,000-character name")
    close(s, editor)

    # -- a note's editor shows its whole title
    editor = open_row(s, frame, notes.index(NOTE), "shift+Return", EDITOR)
    fits_step(s, editor, "the editor of %r" % NOTE)
    first, last = harness.norm(NOTE.split()[0]), harness.norm(NOTE.split()[-1])

    def whole():
        for way in (0, 1):
            seen = harness.norm(harness.editor_name(s, editor, way))
            if first in seen and last in seen:
                return seen
        return False
    s.step("the editor of %r shows its whole title" % NOTE, "%r and %r in its title box" % (first, last), whole,
           timeout=15, seen=lambda: "the title box reads %r; %s" % (harness.editor_name(s, editor), describe(s, editor)))
    close(s, editor)

    # -- the restaurant's viewer: as tall as its rows
    restaurants = [i["name"] for i in served["Restaurant"]]
    show_type(s, frame, labels, "Restaurant", restaurants[0])
    viewer = open_row(s, frame, restaurants.index(RESTAURANT), "Return", VIEWER)
    fits_step(s, viewer, "the viewer of %r" % RESTAURANT)
    s.step("the viewer of %r no taller than its rows need" % RESTAURANT, "under 500 px high",
           lambda: height(viewer) < 500, timeout=10, seen=lambda: describe(s, viewer))
    close(s, viewer)

    # -- every type's viewer and editor: of its first item and its long one
    for kind in sorted(served, key=lambda k: harness.TYPE_LABELS[k]):
        label = harness.TYPE_LABELS[kind]
        names = [i["name"] for i in served[kind]]
        show_type(s, frame, labels, label, names[0])
        for row, item in enumerate(served[kind]):
            name = item["name"]
            long_one = name.startswith("Long ")
            if row != 0 and not long_one:
                continue
            for key, title, what in (("Return", VIEWER, "viewer"), ("shift+Return", EDITOR, "editor")):
                opened = {}
                window = s.step("%s row %d: %s" % (label, row + 1, key), "the %s of %r" % (what, name[:60]),
                                lambda: opened.get("w"), timeout=1,
                                action=lambda key=key, title=title, row=row: opened.update(
                                    w=open_row(s, frame, row, key, title)))
                fits_step(s, window, "the %s of %s %r" % (what, label, name[:60]))
                if what == "viewer":
                    ok_focused(s, frame, window, "the viewer of %s %r" % (label, name[:60]))
                    continue
                if long_one:
                    typed_where_it_starts(s, window, item, "the editor of %s %r" % (label, name[:60]))
                close(s, window)

    harness.exit_from_home(s, frame)


harness.main(scenario)
