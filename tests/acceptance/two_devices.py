#!/usr/bin/python3
"""Two devices, one account: two real programs on one display, each with
its own profile authorised to the same stand-in account (A and B), each
driven with keys and clicks; F5 (Synchronize) makes the rounds happen.

  a checklist: A's editor is open when B adds an entry and A downloads
    it; A ticks another entry in that editor and presses OK;
  a note: A's viewer is open when B adds a line and A downloads it; A
    presses the viewer's Edit (not Reload), the editor shows the note as
    stored now, A adds a line and presses OK;
  a book's genres: A's editor is open when B adds a genre through "..."
    (Edit List) and A downloads it; A adds another genre through "..."
    in that editor and presses OK.

After both programs synchronise again, the stand-in and both profiles
hold everything B did, A's change too, each exactly once."""

import json
import re

import harness

B_PROFILE = "second"
CHECKLIST = "Groceries"
B_ENTRY = "Dish soap"
A_TICKS = "Lemons"
NOTE = "Wi-Fi password for guests"
B_LINE = "Router in the hall"
A_LINE = "Ask before sharing"
BOOK = "Salt, Fat, Acid, Heat"
B_GENRE = "Food science"
A_GENRE = "Weeknight meals"
VIEWER_TITLE = r"^Item Viewer$"
LIST_TITLE = r"^Edit List$"


class device_t:
    """One of the two programs: its run, profile, frame and summary pane."""

    def __init__(self, s, name, frame):
        self.s, self.name, self.frame = s, name, frame
        self.program = s.program
        self.profile = self.program.profile
        self.labels = None

    def use(self):
        self.s.use(self.program)
        self.s.activate(self.frame)
        return self

    def step(self, name, *args, **kw):
        return self.s.step("%s: %s" % (self.name, name), *args, **kw)

    def stored(self, item):
        """The profile's copy of the item: its properties as stored, None
        while a local change of it waits."""
        block = harness.stored_block(self.s, item["uuid"], self.profile)
        return block[0].get("properties", {}) if block and block[0] and block[1] is None else None

    def sync(self, why, item=None, holds=lambda props: True):
        """F5 in the frame; the round's end in the log, nothing left in the
        queue, and the profile's copy of `item` such that `holds` it."""
        s = self.s
        self.use()
        after = len(self.program.log())
        self.step("F5 synchronises (%s)" % why, "a finished round in the log",
                  lambda: harness.sync_round_done(self.program, after) and not harness.changequeue(s, self.profile)
                  and (item is None or (self.stored(item) is not None and holds(self.stored(item)))),
                  action=lambda: s.key("F5", into=self.frame), timeout=90,
                  seen=lambda: "log tail %r; %d records waiting; stored %r" % (
                      self.program.log()[-3:], len(harness.changequeue(s, self.profile)),
                      self.stored(item) if item is not None else None))

    def editor(self, served, item):
        self.use()
        others = [i["name"] for i in served[harness.kind_of(item)]]
        return harness.open_editor(self.s, self.frame, self.labels, item, others)

    def ok(self, editor, item, sent):
        """OK on the editor; the record reaches the stand-in: `sent(served
        item)` holds and nothing waits in the profile's queue."""
        s = self.s
        self.step("OK on %r" % item["name"], "the editor closes", lambda: not editor.shown(),
                  action=lambda: (s.activate(editor), harness.press_button(s, editor, "OK")), timeout=20)
        self.step("the change to %r reaches the stand-in" % item["name"], "the change served, the queue empty",
                  lambda: not harness.changequeue(s, self.profile) and sent(served_item(s, item)), timeout=60,
                  seen=lambda: "queued %r; served %s" % (harness.queued_records(s, self.profile),
                                                         json.dumps(served_item(s, item)["properties"])))


def named(served, kind, name):
    item = next((i for i in served.get(kind, []) if i["name"] == name), None)
    if item is None:
        raise harness.failure_t("the demo account serves no %s named %r" % (kind, name))
    return item


def served_item(s, item):
    return harness.served_items(s)[harness.bare_uuid(item["uuid"])]


def entries(props):
    """A checklist's entries: [(name, ticked)]."""
    return [(e.get("name", ""), bool(e.get("properties", {}).get("complete"))) for e in props.get("items") or []
            if isinstance(e, dict)]


def text_lines(props):
    """A plain note's text, line by line, blanks dropped."""
    return [line.strip() for line in re.split(r"\n|<br\s*/?>|</p>", props.get("text", "")) if line.strip()]


def click_left_of(s, window, name, dx):
    box = s.wait("the entry %r" % name, lambda: s.find_text(name, window), 20)
    harness.click_point(s, box[0] + dx, box[1] + box[3] // 2)


def genres_button(s, editor):
    """A click on the "..." button at the end of the editor's Genre row."""
    s.activate(editor)
    x, y, w, h = s.wait("the Genre label", lambda: s.find_text("Genre:", editor), 20)
    left, top, width, _ = editor.geometry()
    # The button ends the row: the rightmost patch of the row's height unlike the background.
    row = s.x.image((left, y - 4, width, h + 8)).convert("L")
    background = row.getpixel((width - 2, row.height // 2))
    found = None
    for px in range(width - 3, x + w - left, -1):
        column = [row.getpixel((px, py)) for py in range(row.height)]
        if sum(abs(v - background) > 12 for v in column) > row.height // 2:
            found = px
            break
    if found is None:
        raise harness.failure_t("no button on the Genre row")
    harness.click_point(s, left + found - 8, y + h // 2)


def add_genre(device, editor, genre):
    """Steps: "..." opens Edit List; the genre typed into its New box,
    Return; OK: the editor's Genre row shows it."""
    s = device.s
    dialog = device.step("the Genre row's \"...\" button", "the 'Edit List' dialog",
                         lambda: (s.windows(LIST_TITLE) or [None])[-1], action=lambda: genres_button(s, editor),
                         timeout=20)
    device.step("%r typed into the New box, Return" % genre, "%r in the Current list" % genre,
                lambda: s.find_text(genre, dialog), action=lambda: (s.type(genre, into=dialog), s.key("Return")),
                timeout=15, seen=lambda: s.text(dialog))
    device.step("OK in Edit List", "the dialog gone, the Genre row shows %r" % genre,
                lambda: not dialog.shown() and s.find_text(genre, editor),
                action=lambda: harness.press_button(s, dialog, "OK"), timeout=20, seen=lambda: s.text(editor))


def checklist(s, a, b, served):
    item = named(served, "GeneralList", CHECKLIST)
    before = entries(item["properties"])
    a_editor = a.editor(served, item)

    b_editor = b.editor(served, item)
    b.step("New Item, %r typed" % B_ENTRY, "the new entry shown", lambda: s.find_text(B_ENTRY, b_editor),
           action=lambda: (harness.press_button(s, b_editor, "New Item"), s.type(B_ENTRY)))
    b.ok(b_editor, item, lambda now: (B_ENTRY, False) in entries(now["properties"]))
    a.sync("B's entry downloaded, A's editor open", item, lambda props: (B_ENTRY, False) in entries(props))

    s.activate(a_editor)
    a.step("tick %r in the editor opened before" % A_TICKS, "the entry still shown",
           lambda: s.find_text(A_TICKS, a_editor), action=lambda: click_left_of(s, a_editor, A_TICKS, -23))
    a.ok(a_editor, item, lambda now: (A_TICKS, True) in entries(now["properties"]))

    expected = [(n, True if n == A_TICKS else done) for n, done in before] + [(B_ENTRY, False)]

    def kept(props):
        got = entries(props)
        return sorted(got) == sorted(expected)
    s.step("%r keeps B's entry and A's tick, each once" % CHECKLIST, "the entries %r" % sorted(expected),
           lambda: kept(served_item(s, item)["properties"]), timeout=10,
           seen=lambda: "served %r" % entries(served_item(s, item)["properties"]))
    return item, kept


def note(s, a, b, served):
    item = named(served, "Note", NOTE)
    before = text_lines(item["properties"])
    a.use()
    a.step("the Note view", "%r listed" % NOTE, lambda: s.find_text(NOTE, a.frame),
           action=lambda: harness.click_point(s, *a.labels["Note"]), timeout=30, seen=lambda: s.text(a.frame))
    opened = set(s.windows(VIEWER_TITLE))
    viewer = a.step("a click on %r, Return" % NOTE, "its viewer with the note's text",
                    lambda: next((w for w in s.windows(VIEWER_TITLE) if w not in opened and s.shows("Lindenhof", w)),
                                 None),
                    action=lambda: (harness.press_button(s, a.frame, NOTE), s.key("Return", into=a.frame)),
                    timeout=30)

    b_editor = b.editor(served, item)
    b.step("a line typed at the note's end", "the line shown", lambda: s.find_text(B_LINE, b_editor),
           action=lambda: (s.key("ctrl+End", "Return", into=b_editor), s.type(B_LINE)),
           seen=lambda: s.text(b_editor))
    b.ok(b_editor, item, lambda now: B_LINE in text_lines(now["properties"]))
    a.sync("B's line downloaded, A's viewer open", item, lambda props: B_LINE in text_lines(props))

    def the_viewer():
        return (s.windows(VIEWER_TITLE) or [viewer])[-1]
    s.activate(the_viewer())
    # The pointer off the viewer, whose tooltip would cover its warning row.
    s.pointer_to(5, harness.SCREEN[1] - 5)
    a.step("the open viewer shows the outside change", "B's line, or the warning that the item changed",
           lambda: s.shows(B_LINE, the_viewer()) or s.shows("This item may have", the_viewer()), timeout=30,
           seen=lambda: s.text(the_viewer()))

    def edit():
        # The Edit button ends the viewer's header, at its top right.
        x, y, w, _ = the_viewer().geometry()
        s.activate(the_viewer())
        harness.click_point(s, x + w - 28, y + 28)
    a_editor = a.step("a click on the viewer's Edit button", "an 'Item Editor'",
                      lambda: s.is_active(harness.EDITOR_TITLE), action=edit, timeout=20,
                      seen=lambda: s.active().title() if s.active() else None)
    a.step("the editor opens on the note as stored now", "B's line %r in the editor" % B_LINE,
           lambda: s.shows(B_LINE, a_editor), timeout=15, seen=lambda: s.text(a_editor))
    a.step("a line typed at the note's end", "the line shown", lambda: s.find_text(A_LINE, a_editor),
           action=lambda: (s.key("ctrl+End", "Return", into=a_editor), s.type(A_LINE)),
           seen=lambda: s.text(a_editor))
    a.ok(a_editor, item, lambda now: A_LINE in text_lines(now["properties"]))
    s.step("the viewer closed with Escape", "the window gone", lambda: not s.windows(VIEWER_TITLE),
           action=lambda: [s.key("Escape", into=w) for w in s.windows(VIEWER_TITLE)], timeout=20)

    def kept(props):
        lines = text_lines(props)
        return all(lines.count(line) == 1 for line in before + [B_LINE, A_LINE]) and \
            len(lines) == len(before) + 2
    s.step("%r keeps B's line and A's, each once" % NOTE, "the lines %r" % (before + [B_LINE, A_LINE]),
           lambda: kept(served_item(s, item)["properties"]), timeout=10,
           seen=lambda: "served %r" % served_item(s, item)["properties"].get("text"))
    return item, kept


def book(s, a, b, served):
    item = named(served, "Book", BOOK)
    before = list(item["properties"].get("genres") or [])
    a_editor = a.editor(served, item)

    b_editor = b.editor(served, item)
    add_genre(b, b_editor, B_GENRE)
    b.ok(b_editor, item, lambda now: B_GENRE in (now["properties"].get("genres") or []))
    a.sync("B's genre downloaded, A's editor open", item, lambda props: B_GENRE in (props.get("genres") or []))

    add_genre(a, a_editor, A_GENRE)
    a.ok(a_editor, item, lambda now: A_GENRE in (now["properties"].get("genres") or []))

    def kept(props):
        return sorted(props.get("genres") or []) == sorted(before + [B_GENRE, A_GENRE])
    s.step("%r keeps B's genre and A's, each once" % BOOK, "the genres %r" % sorted(before + [B_GENRE, A_GENRE]),
           lambda: kept(served_item(s, item)["properties"]), timeout=10,
           seen=lambda: "served %r" % served_item(s, item)["properties"].get("genres"))
    return item, kept


def scenario(s):
    a = device_t(s, "A", harness.authorise(s))
    harness.home_shows_notebooks(s, a.frame, "A: the home screen shows the demo notebooks")
    a.labels = harness.all_my_stuff_by_title(s, a.frame)
    b = device_t(s, "B", harness.authorise(s, profile=B_PROFILE))
    harness.home_shows_notebooks(s, b.frame, "B: the home screen shows the demo notebooks")
    b.labels = harness.all_my_stuff_by_title(s, b.frame)
    served = harness.editable_items(s)

    outcomes = [checklist(s, a, b, served), note(s, a, b, served), book(s, a, b, served)]

    b.sync("the last round")
    a.sync("the last round")
    for item, kept in outcomes:
        s.step("the stand-in still holds %r as agreed" % item["name"], "its outcome served",
               lambda: kept(served_item(s, item)["properties"]), timeout=5,
               seen=lambda: json.dumps(served_item(s, item)["properties"]))
        for device in (a, b):
            s.step("%s's profile holds %r as served" % (device.name, item["name"]),
                   "the stored copy agrees, no local change waiting",
                   lambda: device.stored(item) is not None and kept(device.stored(item)), timeout=30,
                   seen=lambda: repr(harness.stored_block(s, item["uuid"], device.profile)))
    for device in (b, a):
        device.use()
        harness.exit_from_home(s, device.frame)


harness.main(scenario)
