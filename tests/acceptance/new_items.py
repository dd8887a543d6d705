#!/usr/bin/python3
"""Scenario 6, New Item of each type: in a notebook, Items > New Item, the
type chosen in the chooser by typing its name and Return, the editor's main
fields typed key by key, OK. Each new item is listed, stored in the profile
and reaches the stand-in: a create record with the typed fields, and the
item served back with them. Album and Musician/Band have no editor yet: the
chooser keeps them disabled. Last, Items > Shred on one of them, confirmed:
the delete reaches the stand-in."""


import harness

NOTEBOOK = "Travel"
# The chooser's name, the type as the service names it, and the fields
# after the title: how the focus gets there (a label's mnemonic, "body": a
# click in the middle of the editor) and the text typed there.
TYPES = [
    ("Alarm", "Reminder", [("alt+m", "Water the ferns")]),
    ("Book", "Book", [("alt+a", "Ursula Vernon")]),
    ("Bookmark", "Bookmark", [("alt+u", "https://localhost/ferry-times")]),
    ("Business", "Business", []),
    ("Checklist", "GeneralList", [("alt+n", "Sunscreen")]),
    ("Contact", "Person", [("alt+t", "Harbour master")]),  # and the company, below
    ("Event", "Appointment", [("alt+l", "Ferry terminal")]),
    ("Movie", "Movie", [("alt+l", "A ferry crosses the bay")]),
    ("Note", "Note", [("body", "Bring the blue bag")]),
    ("Product", "Product", [("alt+b", "Osprey")]),
    ("Recipe", "Recipe", [("alt+m", "Sardines")]),
    ("Restaurant", "Restaurant", [("alt+n", "Alfama")]),
    ("TV Show", "TVShow", [("alt+l", "Detectives by the sea")]),
    ("Task", "Task", [("alt+e", "Print the tickets")]),
    ("Video", "Video", [("alt+u", "https://localhost/harbour.mp4")]),
    ("Wine", "Wine", [("alt+v", "Quinta do Vale")]),
]
COMPANY = "Harbour-Office"
NOT_EDITABLE = ["Album", "Musician/Band"]
CHOOSER_TITLE = r"^New Item Type$"
EDITOR_TITLE = r"^Item Editor$"


def title_of(name):
    return "Typed %s" % name.replace("/", " ")


def scenario(s):
    frame = harness.authorise(s)
    harness.home_shows_notebooks(s, frame)
    listed = harness.open_notebook(s, frame, NOTEBOOK)
    words = s.words(frame)
    # The row right-clicked for the pop-up menu: one the screen shows (the
    # focused row, white on blue, does not read); then each new item, listed
    # first and not focused.
    target = {"row": next((n for n in listed if s.find_text(n, words=words)), listed[0])}

    # The entry's own key, then the menu bar from the keyboard; then the
    # row's context menu, the Items menu as a pop-up, creates the items.
    chooser = s.step("Ctrl+I in the list opens the New Item chooser", "the 'New Item Type' window",
                     lambda: (s.windows(CHOOSER_TITLE) or [None])[-1], action=lambda: s.key("ctrl+i", into=frame),
                     timeout=10)
    s.step("Escape closes the chooser", "the chooser gone", lambda: not chooser.shown(),
           action=lambda: s.key("Escape", into=chooser), timeout=10)

    def menu_bar_items():
        before = set(s.popups())
        s.key("alt+i", into=frame)
        return before
    state = {}
    s.step("Alt+I in the list opens the Items menu", "a menu pops up",
           lambda: set(s.popups()) - state["before"], action=lambda: state.update(before=menu_bar_items()),
           timeout=10)
    # Whatever the keys left behind (a search box, a menu) goes with Escape;
    # should the notebook have gone with it, it is opened again.
    s.key("Escape", into=frame)
    if not s.shows(target["row"], frame):
        harness.open_notebook(s, frame, NOTEBOOK)

    def open_chooser():
        if s.windows(CHOOSER_TITLE):
            return
        # The focused row, white on blue, does not read: any row that does.
        words = s.words(frame)
        rows = [target["row"]] + [c[2] for c in reversed(list(created.values()))] + listed
        row = next((r for r in rows if s.find_text(r, words=words)), target["row"])
        harness.context_menu(s, row, frame, "i")
    created = {}
    for name, kind, fields in TYPES:
        title = title_of(name)
        chooser = s.step("%s: Items > New Item (the row's pop-up menu)" % name, "the chooser, active",
                         lambda: s.is_active(CHOOSER_TITLE), action=open_chooser, repeat=15, timeout=40)
        mark = s.standin.mark()
        editor = s.step("%s: typed in the chooser's search, Return" % name, "the 'Item Editor', active",
                        lambda: not chooser.shown() and s.is_active(EDITOR_TITLE),
                        action=lambda: (s.type(name, into=chooser), s.key("Return")), timeout=30)

        def fill(title=title, fields=fields, editor=editor):
            s.type(title, into=editor)
            for how, text in fields:
                before = s.image(editor)
                if how == "body":
                    _, _, w, h = editor.geometry()
                    s.click(editor, w // 2, h // 2)
                else:
                    s.key(how)
                # The caret blinks: a change is seen at the latest with it.
                harness.settled(s, editor, before)
                s.type(text)
        s.step("%s: the title and main fields typed" % name, "the title on the editor",
               lambda: s.shows(title, editor), action=fill, timeout=20, seen=lambda: s.text(editor))
        if name == "Contact":
            # The text has no space, which would press a focused button.
            def company_by_mnemonic(editor=editor):
                before = s.image(editor)
                s.key("alt+m", into=editor)
                harness.settled(s, editor, before)
                s.type(COMPANY)
            s.step("Contact: Alt+M, the company typed", "%r in the Company field" % COMPANY,
                   lambda: s.shows(COMPANY, editor) and not s.windows(r"^Confirm\?$"),
                   action=company_by_mnemonic, timeout=10, seen=lambda: s.text(editor))
            fields = fields + [("alt+m", COMPANY)]
        s.step("%s: OK (Alt+O)" % name, "the editor closed", lambda: not editor.shown(),
               action=lambda: s.key("alt+o", into=editor), timeout=20)
        if editor.shown():
            s.step("%s: a click on OK" % name, "the editor closed", lambda: not editor.shown(),
                   action=lambda: s.click_text("OK", editor), timeout=20)
        texts = [title] + [text for _, text in fields]

        def reached(kind=kind, title=title, texts=texts, mark=mark):
            commands = harness.sent_commands(s, mark)
            made = [harness.bare_uuid(c[2]) for c in commands if c[0] == "create" and c[1] == kind and len(c) > 2]
            for uuid in made:
                # The item's own commands and those of the sub-items added
                # to it (a checklist's entries are items of their own).
                family = {uuid} | {harness.bare_uuid(c[3]) for c in commands
                                   if c[0] == "add" and len(c) > 3 and harness.bare_uuid(c[1]) == uuid
                                   and isinstance(c[3], str)}
                values = [str(v) for c in commands if len(c) > 3 and harness.bare_uuid(c[1]) in family
                          for v in harness.texts_of(c[3])]
                named = any(c[0] == "set" and c[2] == "name" and c[3] == title
                            for c in commands if len(c) > 3 and harness.bare_uuid(c[1]) == uuid)
                if named and all(any(t in v for v in values) for t in texts[1:]):
                    return uuid
            return None
        uuid = s.step("%s: the create record reaches the stand-in" % name,
                      "a create of %s with the name and every typed text" % kind, reached, timeout=90,
                      seen=lambda mark=mark: harness.sent_commands(s, mark))
        created[name] = (uuid, kind, title)
        if kind == "GeneralList":
            def no_empty_entry(mark=mark):
                commands = harness.sent_commands(s, mark)
                entries = [c[2] for c in commands if c[0] == "create" and c[1] == "CheckListItem"]
                named = {harness.bare_uuid(c[1]) for c in commands if c[0] == "set" and c[2:3] == ["name"]
                         and len(c) > 3 and c[3]}
                return all(harness.bare_uuid(e) in named for e in entries)
            s.step("%s: no empty entry sent" % name, "only the typed entry created", no_empty_entry, timeout=5)

        def served_back(uuid=uuid, title=title, texts=texts):
            item = harness.served_items(s).get(uuid)
            return (item is not None and not item.get("deleted") and item.get("name") == title and
                    all(any(t in v for v in harness.texts_of(item.get("properties", {}))) for t in texts[1:]))
        s.step("%s: served back with the typed fields" % name, "GET /_standin/account has it", served_back,
               timeout=30, seen=lambda uuid=uuid: harness.served_items(s).get(uuid))

        def stored(uuid=uuid, title=title):
            block = harness.stored_block(s, uuid)
            return block is not None and any(b and b.get("name") == title for b in block)
        s.step("%s: stored in the profile" % name, "a block with the title", stored, timeout=30,
               seen=lambda uuid=uuid: harness.stored_block(s, uuid))
        s.step("%s: listed in the notebook" % name, "the title in the list", lambda: s.shows(title, frame),
               timeout=30, seen=lambda: s.text(frame))
        target["row"] = title

    for name in NOT_EDITABLE:
        chooser = s.step("%s: Items > New Item" % name, "the chooser, active", lambda: s.is_active(CHOOSER_TITLE),
                         action=open_chooser, repeat=15, timeout=40)
        mark = s.standin.mark()
        s.step("%s: typed in the search" % name, "the chooser open, no editor",
               lambda: chooser.shown() and not s.windows(EDITOR_TITLE),
               action=lambda: s.type(name, into=chooser), timeout=5)
        # The type is disabled: the chooser names Cancel as Return's choice.
        s.step("%s: Return takes the named choice, Cancel" % name, "the chooser gone, no editor",
               lambda: not chooser.shown() and not s.windows(EDITOR_TITLE),
               action=lambda: s.key("Return", into=chooser), timeout=10)
        s.step("%s: nothing made" % name, "nothing sent", lambda: not harness.sent_commands(s, mark), timeout=20,
               seen=lambda: harness.sent_commands(s, mark))

    # Shred the note: the row's Items pop-up, Shred, Yes in the question.
    uuid, kind, title = created["Note"]
    mark = s.standin.mark()
    confirm = s.step("Items > Shred on %r" % title, "the 'Confirm' question",
                     lambda: (s.windows("^Confirm$") or [None])[-1],
                     action=lambda: harness.context_menu(s, title, frame, "s"), timeout=20)
    s.step("Yes in the question", "the question gone", lambda: not confirm.shown(),
           action=lambda: s.click_text("Yes", confirm), timeout=20)
    s.step("the delete reaches the stand-in", "a delete of the note, served deleted",
           lambda: any(c[0] == "delete" and harness.bare_uuid(c[1]) == uuid for c in harness.sent_commands(s, mark))
           and harness.served_items(s)[uuid].get("deleted"), timeout=90,
           seen=lambda: harness.sent_commands(s, mark))
    s.step("the shredded note leaves the list", "its title no longer shown", lambda: not s.shows(title, frame),
           timeout=30)
    # The list eats Alt+F (as Alt+I): the menus from the home screen.
    s.key("Escape", into=frame)
    harness.home_shows_notebooks(s, frame, "Escape: back on the home screen")
    s.quit_checked("File > Exit from the keyboard (Alt+F, x)", lambda: s.menu(frame, "alt+f", "x"))


harness.main(scenario)
