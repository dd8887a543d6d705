"""The stand-in's account: a seeded generator of items of every user type,
the paged /users/me/sync and /users/me/commands, which records each body and
applies its commands to the stand-in's copy (a sub-item, such as an event's
date, is named by its own identifier; "remove" drops a property, or an element
of an array property).

Items have the service's shape: "uuid" "/UUID(..)/", "type" "/Type(..)/",
"name", "created" and "modified" "/Date(ms)/", "deleted", "properties".

With `typed` the items also carry the properties of their type (typedfields.py),
drawn from a stream of their own: identifiers, names, dates and the other
properties stay those of the same account without them.
"""

import json
import random
import threading
import urllib.parse
import uuid as uuidlib

import typedfields

TYPES = ["Note", "GeneralList", "Task", "Appointment", "Reminder", "Recipe", "Movie", "TVShow", "Book", "Wine",
         "Restaurant", "Business", "Product", "Person", "Bookmark", "File", "Photo", "Video"]
BASE_TIME = 1600000000000
# The demo account: a few dozen items of every type.
DEMO_ITEMS = 36 * len(TYPES)


def ident(rng):
    return str(uuidlib.UUID(int=rng.getrandbits(128), version=4))


def wrap_id(text):
    return "/UUID(%s)/" % text


def wrap_date(ms):
    return "/Date(%d)/" % ms


def same(element, value):
    """A list element against a command's value; sub-items go by identifier."""
    if isinstance(element, dict) and isinstance(value, str):
        return element.get("uuid") == value
    return element == value


def weekly(every):
    """A weekly rule on Mondays in the service's form: every `every` weeks."""
    rule = {"repeat": "Weekly", "repeatOnMo": True}
    if every > 1:
        rule["repeatEvery"] = every
    return rule


def date_of(text):
    if isinstance(text, str) and text.startswith("/Date("):
        return int(text[6:text.index(")")])
    return int(text or 0)


class account_t:
    """Guarded by `lock`; items keyed by identifier text, in creation order."""

    def __init__(self, count, seed, system_data=None, typed=False, attachment_kinds=False):
        self.lock = threading.Lock()
        self.items = {}
        self.commands = []
        self.clock = BASE_TIME
        self.system_data = system_data
        rng = random.Random(seed)
        # Its own sequence: the other items come out the same with or without.
        extra = random.Random(seed * 7919 + 1)
        notebooks = []
        for n in range(max(1, min(5, count // 20 or 1))):
            notebooks.append(self._add(rng, "Workbook", "Notebook %d" % (n + 1), {"theme-class": "default"}))
        tags = ["home", "work", "later", "ideas", "travel"]
        fields = typedfields.fields_t(random.Random("typed-%d" % seed)) if typed else None
        for i in range(count):
            kind = TYPES[i % len(TYPES)]
            deleted = i % 11 == 10
            # Notebook memberships are bare identifier texts.
            props = {"workbooks": [rng.choice(notebooks)],
                     "tags": rng.sample(tags, rng.randint(0, 2))}
            self._subitems(rng, kind, props)
            if fields:
                fields.fill(kind, props, deleted)
            if i % 7 == 3:
                props["attachments"] = [{"uuid": wrap_id(ident(rng)), "type": "/Type(File)/",
                                         "properties": {"filename": "file-%d.txt" % i, "size": 10 + i}}]
            if attachment_kinds and i % 5 == 2:
                props.setdefault("attachments", []).extend(self._attachments(extra, i))
            item = self._add(rng, kind, "%s %d" % (kind, i + 1), props)
            if deleted:
                self.items[item]["deleted"] = True
        if fields:
            # The TrackingNumber items that products name, after every other
            # item so that those keep their times.
            for text, number in fields.tracking:
                self.clock += 1000
                self.items[text] = {"uuid": wrap_id(text), "type": "/Type(TrackingNumber)/", "name": "",
                                    "created": wrap_date(self.clock), "modified": wrap_date(self.clock),
                                    "deleted": False, "properties": {"number": number}}
        if system_data:
            # The user's notebook list: the notebook objects themselves, in
            # display order, kept up to date as notebooks come and go.
            self.clock += 1000
            self.items[system_data] = {
                "uuid": wrap_id(system_data), "type": "/Type(ZuzedozavUser)/", "name": "",
                "created": wrap_date(self.clock), "modified": wrap_date(self.clock), "deleted": False,
                "properties": {"workbooks": [self.items[n] for n in notebooks]}}

    def _add(self, rng, kind, name, props):
        self.clock += rng.randint(1, 5) * 1000
        text = ident(rng)
        self.items[text] = {"uuid": wrap_id(text), "type": "/Type(%s)/" % kind, "name": name,
                            "created": wrap_date(self.clock), "modified": wrap_date(self.clock + rng.randint(0, 500)),
                            "deleted": False, "properties": props}
        self.clock += 500
        return text

    def _attachments(self, rng, i):
        """One attachment of every kind and state: a note, a link, a video, a
        photo on a website and one hosted by the service, a file hosted and
        one not yet uploaded (no metadata)."""
        def one(kind, name, props):
            return {"uuid": wrap_id(ident(rng)), "type": "/Type(%s)/" % kind, "name": name,
                    "properties": dict(props, isAttachment=True)}
        return [
            one("Note", "", {"text": "first line %d\nsecond" % i, "metadata": {"size": 3}}),
            one("Hyperlink", "Link %d" % i, {"url": "https://example.org/page/%d" % i, "description": ""}),
            one("Video", "", {"url": "https://video.example.org/v/%d" % i, "description": "Video %d" % i}),
            one("Photo", "", {"url": "https://photos.example.org/%d.jpg" % i, "description": "Photo %d" % i}),
            one("Photo", "", {"key": "photos/%d.jpg" % i, "metadata": {"width": 640, "height": 480},
                              "description": "Hosted photo %d" % i}),
            one("File", "", {"key": "files/%d.pdf" % i, "metadata": {"size": 1000 + i},
                             "description": "Hosted file %d" % i}),
            one("File", "", {"description": "Upload %d" % i}),
        ]

    def _subitems(self, rng, kind, props):
        sub = lambda t, p: {"uuid": wrap_id(ident(rng)), "type": "/Type(%s)/" % t, "properties": p}
        when = wrap_date(BASE_TIME + rng.randint(0, 10 ** 10))
        if kind in ("Task", "Appointment", "Reminder"):
            props["date"] = sub("DateTimeObject", {"date": when})
            if rng.random() < 0.5:
                props["frequency"] = sub("Frequency", weekly(rng.randint(1, 3)))
        if kind == "GeneralList":
            props["items"] = [sub("CheckListItem", {"text": "entry %d" % k, "checked": k % 2 == 0})
                              for k in range(rng.randint(1, 4))]
        if kind in ("Person", "Business", "Restaurant"):
            props["phones"] = [sub("Phone", {"number": "+1 555 %04d" % rng.randint(0, 9999)})]
            props["emails"] = [sub("Email", {"address": "someone%d@example.org" % rng.randint(0, 99)})]
        if kind == "Product":
            props["trackingNumbers"] = [sub("TrackingNumber", {"number": "1Z%010d" % rng.randint(0, 10 ** 9)})]
        if kind == "Note":
            props["text"] = "<p>note text %d</p>" % rng.randint(0, 999)

    # -- the API

    def sync(self, query):
        params = dict(urllib.parse.parse_qsl(query, keep_blank_values=True))
        try:
            limit = int(params.get("limit", "25"))
        except ValueError:
            return 400, "bad limit", []
        key = "created" if "createdAfter" in params else "modified" if "modifiedAfter" in params else None
        if key is None or limit <= 0:
            return 400, "createdAfter or modifiedAfter, and a positive limit", []
        try:
            after = int(params["createdAfter" if key == "created" else "modifiedAfter"])
        except ValueError:
            return 400, "bad cursor", []
        with self.lock:
            chosen = sorted((i for i in self.items.values() if date_of(i[key]) > after), key=lambda i: date_of(i[key]))
            page = chosen[:limit]
            cursor = date_of(page[-1][key]) if page else after
            headers = [("X-Zuzedozav-Next-Page-Date", str(cursor)), ("X-Zuzedozav-Sync-Time", wrap_date(self.clock))]
            return 200, json.loads(json.dumps(page)), headers

    def apply(self, body):
        try:
            commands = json.loads(body)
        except ValueError:
            return 400, {"error": "the body is not JSON"}
        if not isinstance(commands, list) or not all(isinstance(c, list) and c for c in commands):
            return 400, {"error": "commands are a list of arrays"}
        with self.lock:
            self.commands.append(commands)
            for command in commands:
                verb = command[0]
                self.clock += 1
                if verb == "create" and len(command) >= 3:
                    text = command[2][6:-2] if command[2].startswith("/UUID(") else command[2]
                    self.items[text] = {"uuid": wrap_id(text), "type": "/Type(%s)/" % command[1], "name": "",
                                        "created": wrap_date(self.clock), "modified": wrap_date(self.clock),
                                        "deleted": False, "properties": {}}
                    if command[1] == "Workbook":
                        self._notebook_list(lambda books: books + [self.items[text]])
                    continue
                if len(command) < 2:
                    return 400, {"error": "a command needs an identifier"}
                text = command[1][6:-2] if command[1].startswith("/UUID(") else command[1]
                item = self.items.get(text)
                owner = item
                if item is None:
                    # A sub-item is named by its own identifier; its item
                    # counts as modified.
                    owner, item = self._subitem(wrap_id(text))
                if item is None:
                    return 404, {"error": "no such item"}
                owner["modified"] = wrap_date(self.clock)
                attachments = owner["properties"].get("attachments") if item is not owner else None
                if verb == "delete" and isinstance(attachments, list) and any(a is item for a in attachments):
                    # An attachment lives inside its parent: deleting it
                    # takes it out of the parent's list.
                    owner["properties"]["attachments"] = [a for a in attachments if a is not item]
                    continue
                if verb == "delete" and item is not owner:
                    # A sub-item deleted from a list (a checklist's entry, a
                    # contact entry) leaves the list, as on the service.
                    lists = [k for k, v in owner["properties"].items()
                             if isinstance(v, list) and any(e is item for e in v)]
                    if lists:
                        owner["properties"][lists[0]] = [e for e in owner["properties"][lists[0]] if e is not item]
                        continue
                if verb == "delete":
                    item["deleted"] = True
                    if item["type"] == "/Type(Workbook)/":
                        self._notebook_list(lambda books: [b for b in books if b is not item])
                    continue
                if len(command) < 4:
                    return 400, {"error": "a command needs a property and a value"}
                prop, value = command[2], command[3]
                target = item if prop == "name" else item.setdefault("properties", {})
                if not isinstance(target, dict):
                    item["properties"] = target = {}
                if verb == "set":
                    target[prop] = value
                elif verb == "add":
                    # An item just created and added as an attachment moves
                    # into its parent.
                    if prop == "attachments" and isinstance(value, str) and value.startswith("/UUID("):
                        value = self.items.pop(value[6:-2], value)
                    target.setdefault(prop, []).append(value)
                elif verb == "remove" and isinstance(target.get(prop), list) and not isinstance(value, list):
                    target[prop] = [v for v in target[prop] if not same(v, value)]
                elif verb == "remove":
                    # One property: removed.
                    target.pop(prop, None)
                elif verb == "move":
                    values = [v for v in target.get(prop, []) if not same(v, value)]
                    value = next((v for v in target.get(prop, []) if same(v, value)), value)
                    values.insert(int(command[4]) if len(command) > 4 else 0, value)
                    target[prop] = values
                else:
                    return 400, {"error": "unknown command " + str(verb)}
            return 200, {"result": "ok"}

    def _subitem(self, wrapped):
        """The item owning the sub-item named `wrapped` (a property value or an
        array element), and the sub-item; (None, None) when none does."""
        for item in self.items.values():
            props = item.get("properties")
            if not isinstance(props, dict):
                continue
            for value in props.values():
                for element in value if isinstance(value, list) else [value]:
                    if isinstance(element, dict) and element.get("uuid") == wrapped:
                        return item, element
        return None, None

    def _notebook_list(self, change):
        data = self.items.get(self.system_data) if self.system_data else None
        if data is not None:
            data["properties"]["workbooks"] = change(data["properties"].get("workbooks", []))
            data["modified"] = wrap_date(self.clock)

    def snapshot(self):
        with self.lock:
            return {"items": list(self.items.values()), "commands": list(self.commands)}
