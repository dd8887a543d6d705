"""Roads of the editor scenarios (edit, untouched): the items by type, an
editor opened from the summary or the menu bar, its name box read, the
records it posts."""

import difflib
import json
import os
import subprocess

from PIL import Image

from .base import PROFILE, WAIT
from .ocr import norm
from .items import bare_uuid, changequeue, texts_of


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
        box = s.find_text(label, words=[w for w in words if norm(w["text"]) == norm(label.split()[0])] +
                          [w for w in words if norm(w["text"]) != norm(label.split()[0])])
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
    s.xdotool("key", "--delay", "80", "Right", "Right", "Right", "Down", "Down", "Down", "Return")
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
    a, b = norm(seen.strip(" |[]")), norm(name)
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
    s.xdotool("click", str(button))


def press_button(s, window, label, timeout=20):
    """A click on the button whose label the window shows."""
    x, y, w, h = s.wait("the words %r on the screen" % label, lambda: s.find_text(label, window), timeout)
    click_point(s, x + w // 2, y + h // 2)
