#!/usr/bin/python3
"""Nothing typed or kept is lost: items of the demo account as served,
changed and saved in the real windows with keys and the mouse.

  pastes longer than a limited field's room, with Ctrl+V from the
    clipboard of another program on the display: over the whole text of a
    book's Author (Ctrl+A first), at the end of a restaurant's Neighborhood,
    over a bookmark's URL (512 characters): each field keeps what fits, and
    OK sends that, never an empty field;
  a file's viewer, its file downloaded: Save chosen onto the downloaded copy
    itself (its path typed into the toolkit's save chooser, Replace
    confirmed) is refused with a message and the copy keeps its bytes; Save
    onto a device that is always full says so, the viewer shows the failure
    (not "Download Complete") and the copy keeps its bytes."""

import hashlib
import json
import os
import subprocess
import time

import harness

# Owns the display's clipboard with the text of a file until it is ended, as
# a program a person copies from does.
CLIPBOARD_OWNER = r"""
import sys
import gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GLib, Gtk
with open(sys.argv[1], encoding="utf-8") as f:
    text = f.read()
Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).set_text(text, -1)
GLib.idle_add(lambda: print("owned", flush=True) and False)
Gtk.main()
"""


def pasted_text(size):
    """A text whose every cut tells where it was made: "p0001-p0002-..."."""
    text, n = "", 0
    while len(text) < size:
        n += 1
        text += "p%04d-" % n
    return text[:size]


class clipboard_t:
    def __init__(self, s):
        self.s, self.proc = s, None

    def hold(self, text):
        """The clipboard holds `text` (its owner started on the display)."""
        self.end()
        path = os.path.join(self.s.tmp, "clipboard.txt")
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        self.proc = self.s.group.spawn(["/usr/bin/python3", "-c", CLIPBOARD_OWNER, path],
                                       env=self.s.x.env(self.s.base_env), stdout=subprocess.PIPE,
                                       stderr=open(os.path.join(self.s.dir, "clipboard.stderr"), "a"))
        line = self.proc.stdout.readline()
        if line.strip() != b"owned":
            raise harness.failure_t("the clipboard's owner did not start (see clipboard.stderr)")

    def end(self):
        if self.proc is not None:
            self.s.group.stop(self.proc)
            self.proc = None


def named(served, kind, name):
    item = next((i for i in served.get(kind, []) if i["name"] == name), None)
    if item is None:
        raise harness.failure_t("the demo account serves no %s named %r" % (kind, name))
    return item


def set_value(records, item, prop):
    """The value the records set for the item's `prop` (the last), or None."""
    own = harness.bare_uuid(item["uuid"])
    found = None
    for record in records:
        for c in record:
            if isinstance(c, list) and len(c) > 3 and c[0] == "set" and harness.bare_uuid(c[1]) == own and \
                    c[2] == prop:
                found = c[3]
    return found


def paste_into(s, clip, frame, labels, served, kind, name, prop, limit, over):
    """The field showing the item's `prop` clicked; its whole text selected
    (`over`) or the caret at its end; a paste of `limit` + 60 characters;
    OK: the value sent is the field's text with what fits of the paste."""
    item = named(served, kind, name)
    old = item["properties"][prop]
    text = pasted_text(limit + 60)
    expected = text[:limit] if over else old + text[:limit - len(old)]
    others = [i["name"] for i in served[kind]]
    editor = harness.open_editor(s, frame, labels, item, others)
    clip.hold(text)

    def paste():
        box = s.wait("the %s %r" % (prop, old), lambda: s.find_text(old, editor), 20)
        harness.click_point(s, box[0] + box[2] // 2, box[1] + box[3] // 2)
        s.key("ctrl+a" if over else "End", "ctrl+v")
    where = "over the whole text (Ctrl+A)" if over else "at the end (End)"
    # Judged by what OK sends; the screenshot shows the field.
    s.step("%s's %s: a paste of %d characters %s" % (name, prop, len(text), where), "the keys taken",
           lambda: True, action=paste, timeout=20)
    mark = s.standin.mark()
    s.step("OK on %r" % name, "the editor closes", lambda: not editor.shown(),
           action=lambda: harness.press_button(s, editor, "OK"), timeout=20)
    s.step("%r's %s reaches the stand-in with the paste cut to %d characters" % (name, prop, limit),
           "a record setting %s to %r...%r (%d characters), the change queue empty" % (
               prop, expected[:12], expected[-8:], len(expected)),
           lambda: not harness.changequeue(s) and set_value(harness.posted_records(s, mark), item, prop) == expected,
           timeout=60, seen=lambda: "posted %r; queued %r" % (
               set_value(harness.posted_records(s, mark), item, prop), harness.queued_records(s)))
    clip.end()


def cached_file(s, url):
    return os.path.join(s.profile_dir(), hashlib.sha1(url.encode("utf-8")).hexdigest())


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


def save_as(s, viewer, path, replace):
    """Save... (Alt+S) in the viewer, `path` typed into the save chooser's name box,
    Return (and Replace on the question whether to replace it)."""
    before = set(s.windows())
    s.key("alt+s", into=viewer)
    chooser = s.wait("the save chooser", lambda: (s.windows("^Save downloaded file$") or [None])[-1], 20)
    popups = set(s.popups())
    s.key("ctrl+a", into=chooser)
    s.type(path)
    # The name box's completion list can open under the typed path and would
    # take the Return: it is closed first (Escape closes it alone).
    time.sleep(1)
    if set(s.popups()) - popups:
        s.key("Escape")
        s.wait("the completion list closed", lambda: not set(s.popups()) - popups, 10)
    s.key("Return")
    if replace:
        def asked():
            return next((w for w in s.windows() if w not in before and w != chooser and s.shows("replace", w)), None)
        try:
            question = s.wait("the question whether to replace it", asked, 20)
        except harness.failure_t:
            # A Return the chooser let pass (nothing else opened): once more.
            if not chooser.shown() or [w for w in s.windows() if w not in before and w != chooser]:
                raise
            s.key("Return", into=chooser)
            question = s.wait("the question whether to replace it", asked, 20)
        # Its button by the mnemonic: the question's own text says "replace" too.
        s.key("alt+r", into=question)
    return s.wait("the chooser gone", lambda: not chooser.shown(), 20)


def error_box(s):
    return (s.windows("^Error$") or [None])[-1]


def save(s, frame, labels, served):
    item = named(served, "File", "Boarding pass.pdf")
    url = item["properties"]["url"]
    label = harness.TYPE_LABELS["File"]
    s.step("the %s view" % label, "%r listed" % item["name"], lambda: s.find_text(item["name"], frame),
           action=lambda: harness.click_point(s, *labels[label]), timeout=30, seen=lambda: s.text(frame))
    before = set(s.windows())
    viewer = s.step("a click on %r, Return" % item["name"], "its viewer",
                    lambda: next((w for w in s.windows("^Item Viewer$") if w not in before), None),
                    action=lambda: (harness.press_button(s, frame, item["name"]), s.key("Return", into=frame)),
                    timeout=20)
    cached = cached_file(s, url)
    # The buttons by their mnemonics: "Download" reads like the status's "Not Downloaded".
    s.step("Download (Alt+D)", "the viewer says Download Complete; the copy in the profile",
           lambda: s.find_text("Download Complete", viewer) and read(cached),
           action=lambda: s.key("alt+d", into=viewer), timeout=60, seen=lambda: s.text(viewer))
    kept = read(cached)

    def refused():
        box = error_box(s)
        return box and s.find_text("downloaded copy itself", box) and read(cached) == kept and box
    box = s.step("Save onto the downloaded copy itself (%s), Replace" % os.path.basename(cached),
                 "a box saying it is the downloaded copy itself; the copy keeps its %d bytes" % len(kept), refused,
                 action=lambda: save_as(s, viewer, cached, True), timeout=20,
                 seen=lambda: "the copy has %r bytes; the box reads %r" % (
                     len(read(cached) or b""), s.text(error_box(s)) if error_box(s) else None))
    s.step("OK on the box", "the box gone", lambda: not box.shown(),
           action=lambda: harness.press_button(s, box, "OK"), timeout=20)

    # A device that is always full: every write fails, for root too.
    target = "/dev/full"

    def failed():
        box = error_box(s)
        return box and s.find_text("could not be saved", box) and read(cached) == kept and box
    box = s.step("Save onto %s, Replace" % target, "a box saying it could not be saved; the copy kept", failed,
                 action=lambda: save_as(s, viewer, target, True), timeout=20,
                 seen=lambda: "the copy has %r bytes; the box reads %r" % (
                     len(read(cached) or b""), s.text(error_box(s)) if error_box(s) else None))
    s.step("OK on the box", "the box gone; the viewer's status says Save failed",
           lambda: not box.shown() and s.find_text("Save failed", viewer),
           action=lambda: harness.press_button(s, box, "OK"), timeout=20, seen=lambda: s.text(viewer))
    return viewer


def attachment_from_viewer(s, frame, labels, served):
    """A note attachment viewed from the attachments editor: the viewer opens
    over the editor and takes input; its Edit edits the editor's copy; text
    typed there reaches the stand-in, once, after both OKs."""
    item = named(served, "Note", "Apps to try")
    added = " Checked twice."
    s.step("the Note view", "%r listed" % item["name"], lambda: s.find_text(item["name"], frame),
           action=lambda: harness.click_point(s, *labels["Note"]), timeout=30, seen=lambda: s.text(frame))
    s.step("a click on the row of %r" % item["name"], "the row clicked", lambda: True,
           action=lambda: harness.press_button(s, frame, item["name"]))
    editor = s.step("& opens the attachments editor", "'Edit Attachments' active",
                    lambda: s.is_active(r"^Edit Attachments$"), action=lambda: s.key("ampersand", into=frame),
                    timeout=20)
    def view():
        # The row's picture button stands just left of its name.
        x, y, w, h = s.wait("the attachment's name", lambda: s.find_text("Priya said", editor), 20)
        harness.click_point(s, x - 24, y + h // 2)
    viewer = s.step("a click on the note attachment's picture button", "an 'Item Viewer' over the editor, active",
                    lambda: s.is_active(r"^Item Viewer$"), action=view, timeout=20)
    s.step("the viewer shows the attachment", "the attachment's text", lambda: s.shows("the green one", viewer),
           timeout=20, seen=lambda: s.text(viewer))
    def edit():
        # The Edit button ends the viewer's header, at its top right.
        x, y, w, h = viewer.geometry()
        harness.click_point(s, x + w - 28, y + 28)
    attachment = s.step("a click on the viewer's Edit button", "an 'Item Editor' on the attachment",
                        lambda: s.is_active(r"^Item Editor$"), action=edit, timeout=20,
                        seen=lambda: s.active().title() if s.active() else None)

    def type_more():
        s.click_text("green", attachment)
        s.key("ctrl+End")
        s.type(added)
    s.step("text typed at the attachment's end", "the editor shows it", lambda: s.shows(added.strip(), attachment),
           action=type_more, timeout=20, seen=lambda: s.text(attachment))
    s.step("OK (Alt+O) on the attachment", "back in 'Edit Attachments'", lambda: s.is_active(r"^Edit Attachments$"),
           action=lambda: s.key("alt+o", into=attachment), timeout=20)
    mark = s.standin.mark()
    s.step("OK on the attachments editor", "the editor closes", lambda: not editor.shown(),
           action=lambda: harness.press_button(s, editor, "OK"), timeout=20)

    def sent():
        return [r for r in harness.posted_records(s, mark) if added.strip() in json.dumps(r)]
    s.step("the attachment's new text reaches the stand-in once", "one record with %r, the queue empty" % added,
           lambda: len(sent()) == 1 and not harness.changequeue(s), timeout=60,
           seen=lambda: "posted %r; queued %r" % (sent(), harness.queued_records(s)))


def scenario(s):
    frame = harness.authorise(s)
    harness.home_shows_notebooks(s, frame)
    served = harness.editable_items(s)
    labels = harness.all_my_stuff_by_title(s, frame)
    clip = clipboard_t(s)
    try:
        paste_into(s, clip, frame, labels, served, "Book", "The Left Hand of Darkness", "author", 255, True)
        paste_into(s, clip, frame, labels, served, "Restaurant", "Taberna da Rua", "neighborhood", 255, False)
        paste_into(s, clip, frame, labels, served, "Bookmark", "Bread baking forum", "url", 512, True)
    finally:
        clip.end()
    attachment_from_viewer(s, frame, labels, served)
    viewer = save(s, frame, labels, served)
    s.step("Item Viewer closed with Escape", "the window gone", lambda: not viewer.shown(),
           action=lambda: s.key("Escape", into=viewer), timeout=20)
    harness.exit_from_home(s, frame)


harness.main(scenario)
