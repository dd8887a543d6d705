#!/usr/bin/python3
"""Scenario: where the keyboard focus starts in each window, and Escape.

The first download is left with Escape, as Cancel leaves it there: no
question (the program holds its token now), the wizard gone, the download
finished later from the main frame (F5). Then one item of every type of the
demo account (one with attachments where the type has any), from All My
Stuff's view of its type sorted by title:
  Return opens its viewer, Space closes it: OK has the focus, not Edit or
    Attachments in the header; Return again, Escape closes it;
  Shift+Return opens its editor, typed letters go where the editor starts
    (the text of a named note or bookmark, a video's Description, else the
    title box), Escape asks before dropping them and Yes closes it; opened
    again untouched, Escape closes it without a question.
Last, viewers of items another device deletes: the viewer shows the deleted
state, and Escape still closes it: a note's as it opened, and of books and
movies one with the focus put on the Edit button (which the deletion
disables), one that showed a rename first; and an untouched editor of a
deleted item."""

import harness

VIEWER_TITLE = r"^Item Viewer$"
QUESTION_TITLE = r"^Confirm\?$"
WARNING_TITLE = r"^Warning$"
# Typed into an editor: one word, so that no space presses a focused button.
TYPED = "Quokka"
# The first download's request, held back so that the download lasts.
SYNC_PATH = "/api/users/me/sync"
STALL = 20


def others_than(s, frame):
    return [w for w in s.windows() if w != frame]


def first_download_left_with_escape(s):
    """The wizard as a person goes through it up to the first download;
    Escape there ends it without a question. Returns the main frame."""
    s.launch()
    wizard = s.step("start: the main frame and the wizard open", "the frame and the 'Authorization Wizard'",
                    lambda: s.windows(harness.FRAME_TITLE) and (s.windows(harness.WIZARD_TITLE) or [None])[-1],
                    timeout=120)
    s.step("the wizard is the active window", "the wizard active, over the frame",
           lambda: s.is_active(harness.WIZARD_TITLE), timeout=10)
    s.step("introduction: Next", "the account question",
           lambda: s.shows("Do you have a Zuzedozav account", wizard),
           action=lambda: s.key("alt+n", into=wizard), repeat=5, seen=lambda: s.text(wizard))
    s.step("account question: a click on 'Yes, I already have'", "the answer chosen", lambda: True,
           action=lambda: s.click_text("Yes, I already have", wizard))
    s.step("Next passes over the account creation", "the authorisation page with its button",
           lambda: s.shows("authorize Brindle", wizard) and not s.shows("account-creation", wizard),
           action=lambda: s.key("alt+n", into=wizard), repeat=5, seen=lambda: s.text(wizard))
    mark = s.standin.mark()
    s.step("a click on the authorise button", "a temporary token, approved through the browser's page",
           lambda: any(t["approved"] for t in s.standin.tokens()["temporary"]),
           action=lambda: s.click_text("authorize Brindle", wizard), seen=lambda: s.standin.tokens())
    s.standin.control("fault", {"path": SYNC_PATH, "kind": "stall", "seconds": STALL, "count": 1})
    s.step("Next after the browser: the authorisation is confirmed, the download under way",
           "an access token issued, the wizard downloading",
           lambda: s.standin.tokens()["access"] and s.shows("Downloading records", wizard),
           action=lambda: s.key("alt+n", into=wizard), repeat=3, timeout=90,
           seen=lambda: "%r; the wizard shows: %s" % (s.standin.tokens(), s.text(wizard)))
    s.step("Escape during the first download does what Cancel does there",
           "the wizard gone without a question, the main frame active",
           lambda: not wizard.shown() and not s.windows(WARNING_TITLE) and s.is_active(harness.FRAME_TITLE),
           action=lambda: s.key("Escape", into=wizard), timeout=15,
           seen=lambda: "windows %r" % [w.title() for w in s.windows()])
    frame = s.frame()
    served = {i["uuid"][6:-2] for i in s.standin.account()["items"] if not i.get("deleted")}
    s.step("F5 finishes the download with the token the wizard left",
           "every item the stand-in serves in the profile's storage.sqlite",
           lambda: served <= {row[0] for row in s.db("SELECT uuid FROM blocks")},
           action=lambda: s.key("F5", into=frame), repeat=STALL + 10, timeout=STALL + 120,
           seen=lambda: "%d of %d stored; requests since the token: %r" % (
               len(served & {r[0] for r in s.db("SELECT uuid FROM blocks")}), len(served),
               [(r["path"], r["status"]) for r in s.standin.requests(mark)][-6:]))
    return frame


def pick(items):
    """The type's item to open: the first with attachments, else the first."""
    return next((i for i in items if i.get("properties", {}).get("attachments")), items[0])


class walk_t:
    def __init__(self, s, frame, labels, served):
        self.s, self.frame, self.labels, self.served = s, frame, labels, served

    def row(self, item, why):
        s = self.s
        s.step("%s: a click on the row of %r" % (why, item["name"]), "the row shown, no other window",
               lambda: not others_than(s, self.frame),
               action=lambda: harness.click_row(s, self.frame, item["name"]), timeout=30)

    def viewer(self, item, why):
        s = self.s
        self.row(item, why)
        return s.step("%s: Return opens the viewer of %r" % (why, item["name"]), "an 'Item Viewer' showing the name",
                      lambda: next((w for w in s.windows(VIEWER_TITLE) if s.shows(item["name"], w)), None),
                      action=lambda: s.key("Return", into=self.frame), timeout=30,
                      seen=lambda: "windows %r" % [w.title() for w in s.windows()])

    def editor(self, item, why):
        s = self.s
        self.row(item, why)
        others = [i["name"] for i in self.served[harness.kind_of(item)]]
        holder = {}

        def opened():
            found = s.windows(harness.EDITOR_TITLE)
            if found:
                holder["editor"] = found[-1]
            return found and harness.editor_shows(s, found[-1], item["name"], others) and found[-1]
        return s.step("%s: Shift+Return opens the editor of %r" % (why, item["name"]), "its 'Item Editor'",
                      opened, action=lambda: s.key("shift+Return", into=self.frame), timeout=30,
                      seen=lambda: "the editor's title box reads %r" % (
                          harness.editor_name(s, holder["editor"]) if holder.get("editor") else None))

    def type_of(self, kind):
        s = self.s
        label = harness.TYPE_LABELS[kind]
        item = pick(self.served[kind])
        s.step("the %s view" % label, "%r listed" % item["name"], lambda: s.find_text(item["name"], self.frame),
               action=lambda: harness.click_point(s, *self.labels[label]), timeout=30,
               seen=lambda: s.text(self.frame))

        # -- the viewer: OK holds the focus; Escape closes it
        viewer = self.viewer(item, label)
        s.step("%s viewer: Space presses the focused button" % label,
               "OK: the viewer closes and nothing opens (Edit would open the editor, Attachments their editor)",
               lambda: not viewer.shown() and not others_than(s, self.frame),
               action=lambda: s.key("space", into=viewer), timeout=15,
               seen=lambda: "windows %r" % [w.title() for w in s.windows()])
        viewer = self.viewer(item, label + " again")
        s.step("%s viewer: Escape" % label, "the viewer closes, nothing opens",
               lambda: not viewer.shown() and not others_than(s, self.frame),
               action=lambda: s.key("Escape", into=viewer), timeout=15,
               seen=lambda: "windows %r" % [w.title() for w in s.windows()])

        # -- the editor: typing goes where it starts; Escape closes it
        editor = self.editor(item, label)
        panel = harness.EDITOR_PANEL_FIRST.get(kind)
        where = "%s, the title box still showing the name" % panel if panel else "the title box"
        s.step("%s editor: %r typed" % (label, TYPED), "the letters in %s" % where,
               lambda: harness.typed_where_editor_starts(s, editor, item, TYPED),
               action=lambda: s.type(TYPED, into=editor), timeout=15,
               seen=lambda: "the title box reads %r; the editor shows: %s" % (harness.editor_name(s, editor),
                                                                            s.text(editor)))
        question = s.step("%s editor: Escape after typing" % label, "the 'Confirm?' question about the changes",
                          lambda: (s.windows(QUESTION_TITLE) or [None])[-1],
                          action=lambda: s.key("Escape", into=editor), timeout=15,
                          seen=lambda: "windows %r" % [w.title() for w in s.windows()])
        s.step("%s editor: Yes drops the changes" % label, "the editor closes, nothing else open",
               lambda: not editor.shown() and not others_than(s, self.frame),
               action=lambda: s.click_text("Yes", question), timeout=15,
               seen=lambda: "windows %r" % [w.title() for w in s.windows()])
        editor = self.editor(item, label + " again")
        s.step("%s editor untouched: Escape" % label, "the editor closes without a question",
               lambda: not editor.shown() and not others_than(s, self.frame),
               action=lambda: s.key("Escape", into=editor), timeout=15,
               seen=lambda: "windows %r" % [w.title() for w in s.windows()])


def elsewhere(s, frame, item, commands, what):
    """Another device's change record; F5 brings it."""
    s.standin.control("change", {"commands": commands})
    after = len(s.program.log())
    s.step("another device %s %r; F5" % (what, item["name"]), "a finished round in the log",
           lambda: harness.sync_round_done(s.program, after), action=lambda: s.key("F5", into=frame), timeout=90,
           seen=lambda: "log tail %r" % s.program.log()[-3:])


def deleted_then_escape(s, frame, item, window, what, closed):
    """Steps: another device deletes the item, F5 brings it, the window
    shows the deletion, and Escape closes the window (nothing else open)."""
    elsewhere(s, frame, item, [["delete", item["uuid"]]], "deletes")
    s.activate(window)
    s.pointer_to(5, harness.SCREEN[1] - 5)
    s.step("%s shows the deletion" % what, "'This item has been deleted.'",
           lambda: s.shows("has been deleted", window), timeout=30, seen=lambda: s.text(window))
    s.step("Escape closes %s of the deleted item" % what, closed,
           lambda: not window.shown() and not others_than(s, frame),
           action=lambda: s.key("Escape", into=window), timeout=15,
           seen=lambda: "windows %r" % [w.title() for w in s.windows()])


def deleted_elsewhere(s, frame, walk, item, edit_focused=False, renamed_first=False):
    """The item's viewer open; another device deletes the item (renames it
    first: the viewer shows the change, then the deletion); F5 brings each;
    Escape closes the viewer."""
    label = harness.TYPE_LABELS[harness.kind_of(item)]
    s.step("the %s view" % label, "%r listed" % item["name"], lambda: s.find_text(item["name"], frame),
           action=lambda: harness.click_point(s, *walk.labels[label]), timeout=30, seen=lambda: s.text(frame))
    viewer = walk.viewer(item, "to delete elsewhere")
    if edit_focused:
        def press_and_slide_off():
            # The Edit button ends the header, at the viewer's top right. A
            # press takes the focus; released off the button, it clicks nothing.
            x, y, w, h = viewer.geometry()
            s.activate(viewer)
            s.pointer_to(x + w - 28, y + 28)
            s.xdotool("mousedown", "1")
            s.pointer_to(x + w // 2, y + h // 2)
            s.xdotool("mouseup", "1")
        s.step("the Edit button pressed and the pointer slid off it", "the viewer still open, alone",
               lambda: viewer.shown() and others_than(s, frame) == [viewer], action=press_and_slide_off,
               timeout=10, seen=lambda: "windows %r" % [w.title() for w in s.windows()])
    if renamed_first:
        elsewhere(s, frame, item, [["set", item["uuid"], "name", item["name"] + " (renamed)"]], "renames")
        s.activate(viewer)
        s.pointer_to(5, harness.SCREEN[1] - 5)
        s.step("the viewer shows the change", "'This item may have been changed'",
               lambda: s.shows("may have been changed", viewer), timeout=30, seen=lambda: s.text(viewer))
    deleted_then_escape(s, frame, item, viewer, "the viewer", "the viewer gone, nothing else open")


def editor_of_deleted(s, frame, walk, item):
    """The item's editor open, untouched; another device deletes the item;
    F5 brings the deletion; Escape closes the editor without a question."""
    label = harness.TYPE_LABELS[harness.kind_of(item)]
    s.step("the %s view" % label, "%r listed" % item["name"], lambda: s.find_text(item["name"], frame),
           action=lambda: harness.click_point(s, *walk.labels[label]), timeout=30, seen=lambda: s.text(frame))
    editor = walk.editor(item, "to delete elsewhere")
    deleted_then_escape(s, frame, item, editor, "the untouched editor", "the editor gone without a question")


def scenario(s):
    frame = first_download_left_with_escape(s)
    harness.home_shows_notebooks(s, frame)
    served = harness.editable_items(s)
    labels = harness.all_my_stuff_by_title(s, frame)
    walk = walk_t(s, frame, labels, served)
    for kind in sorted(served, key=lambda k: harness.TYPE_LABELS[k]):
        walk.type_of(kind)

    # Items without attachments: their viewer's header has only Edit. A
    # note's panel takes the focus as it is filled; a book's and a movie's
    # hold no control.
    def plain(*kinds):
        return [i for k in kinds for i in served.get(k, []) if not i["properties"].get("attachments")]
    notes, others = plain("Note"), plain("Book", "Movie")
    if not notes or len(others) < 3:
        raise harness.failure_t("the demo account serves too few notes, books and movies without attachments")
    deleted_elsewhere(s, frame, walk, notes[0])
    deleted_elsewhere(s, frame, walk, others[0], edit_focused=True)
    deleted_elsewhere(s, frame, walk, others[1], renamed_first=True)
    editor_of_deleted(s, frame, walk, others[2])
    harness.exit_from_home(s, frame)


harness.main(scenario)
