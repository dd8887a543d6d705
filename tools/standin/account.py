"""The stand-in's account: the demo account (demoaccount.py) or a seeded
generator of items of every user type, the paged /users/me/sync and
/users/me/commands, which records each body and applies its commands to the
stand-in's copy whole (a sub-item, such as an event's date, is named by its
own identifier; an "add" of a sub-item created or taken out of a list by a
command moves it, with all that was set on it, into the list; "remove" drops
a property, or an element of an array property). A command on a sub-item
that is no longer there (deleted, or since put into another list) does
nothing and the rest of its record applies; one naming an identifier the
account never held is refused (404). A sync page that reaches its limit
inside a run of items of one stamp goes on to the run's end, since the next
page starts after that stamp.

Items have the service's shape: "uuid" "/UUID(..)/", "type" "/Type(..)/",
"name", "created" and "modified" "/Date(ms)/", "deleted", "properties"; the
properties are those the program's item types read, in their kinds and
sub-item shapes (checklist entries CheckListItem with a "name" and
{"complete": true} or {}; contact entries in "contactInfo"; a product's
"trackingNumber" naming a TrackingNumber item; dates DateObject, alarms'
DateTimeObject; files and photos with a "url" on the stand-in's own file
storage), and an empty text is left out, as the service leaves it out.

With `typed` the items also carry the properties of their type (typedfields.py),
drawn from a stream of their own: identifiers, names, dates and the other
properties stay those of the same account without them.
"""

import bisect
import json
import random
import threading
import time
import urllib.parse
import uuid as uuidlib

import alarms
import demoaccount
import typedfields

TYPES = ["Note", "GeneralList", "Task", "Appointment", "Reminder", "Recipe", "Movie", "TVShow", "Book", "Wine",
         "Restaurant", "Business", "Product", "Person", "Bookmark", "File", "Photo", "Video"]
BASE_TIME = 1600000000000
HOUR = 3600000
# Where the generated files and photos are kept unless the stand-in names its own address.
ORIGIN = "https://localhost"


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


def bare_id(text):
    """An identifier's text without its "/UUID(" ")/" wrapper."""
    if isinstance(text, str) and text.upper().startswith("/UUID(") and text.endswith(")/"):
        return text[6:-2]
    return text


def service_form(value):
    """A value as the service holds it: an empty text in an object is left
    out, at any depth (list elements stay as they are)."""
    if isinstance(value, dict):
        return {k: service_form(v) for k, v in value.items() if v != ""}
    if isinstance(value, list):
        return [service_form(v) for v in value]
    return value


def subitem_of(item):
    """A created item as a sub-item: its identifier, type, name (when it was
    given one) and properties as set; the times belong to top-level items."""
    sub = {"uuid": item["uuid"], "type": item["type"]}
    if item.get("name"):
        sub["name"] = item["name"]
    sub["properties"] = item.get("properties") or {}
    return sub


def _identifiers(value, into):
    """Adds the identifier text of every sub-item inside `value` to `into`."""
    if isinstance(value, dict):
        if isinstance(value.get("uuid"), str):
            into.add(bare_id(value["uuid"]))
        value = list(value.values())
    if isinstance(value, list):
        for element in value:
            if isinstance(element, (dict, list)):
                _identifiers(element, into)


def _inside(value, wrapped):
    if isinstance(value, dict):
        if value.get("uuid") == wrapped:
            return value
        value = list(value.values())
    if isinstance(value, list):
        for element in value:
            if isinstance(element, (dict, list)):
                found = _inside(element, wrapped)
                if found is not None:
                    return found
    return None


class stamp_order_t:
    """The account's items by one stamp ("created" or "modified"), those of
    one stamp in the items' own order: what a stable sort of the items by
    that stamp gives, kept up to date item by item (put, drop) so that a page
    is found by bisection rather than by a sort of the whole account."""

    def __init__(self, key):
        self.key = key
        self.entries = []  # (stamp, place, identifier text), ascending
        self.entry = {}  # identifier text -> its entry

    def rebuild(self, items, places):
        self.entry = {text: (date_of(item[self.key]), places[text], text) for text, item in items.items()}
        self.entries = sorted(self.entry.values())

    def put(self, text, item, place):
        entry = (date_of(item[self.key]), place, text)
        old = self.entry.get(text)
        if old == entry:
            return
        if old is not None:
            del self.entries[bisect.bisect_left(self.entries, old)]
        bisect.insort(self.entries, entry)
        self.entry[text] = entry

    def drop(self, text):
        old = self.entry.pop(text, None)
        if old is not None:
            del self.entries[bisect.bisect_left(self.entries, old)]

    def page(self, after, limit):
        """The identifiers of the first `limit` items stamped after `after`,
        and the rest of the last one's stamp: the next page starts after it."""
        start = bisect.bisect_left(self.entries, (after + 1,))
        end = min(start + limit, len(self.entries))
        while start < end < len(self.entries) and self.entries[end][0] == self.entries[end - 1][0]:
            end += 1
        return [e[2] for e in self.entries[start:end]]


class account_t:
    """Guarded by `lock`; items keyed by identifier text, in creation order.
    The code that adds or removes an item, or changes its stamp, tells the
    orders by time (restamped, _removed); load and the constructor build
    them afresh."""

    def __init__(self, count, seed, system_data=None, typed=False, attachment_kinds=False, origin=ORIGIN,
                 demo=False, start=None, bulk=0):
        self.lock = threading.Lock()
        self.items = {}
        self.commands = []
        self.clock = BASE_TIME
        self.system_data = system_data
        self.origin = origin
        # (identifier, number) of the TrackingNumber items products name.
        self.tracking = []
        # Items a command created that no list holds yet: an "add" of one
        # moves it into the list, as the service keeps a new sub-item.
        self.unplaced = set()
        # Sub-items a command took out of a list, for an "add" that puts
        # them into another.
        self.detached = {}
        # Every sub-item identifier the account has held: one that is not
        # there now is gone, and commands on it do nothing.
        self.known = set()
        # The demo account lives in the present: its clock is the wall clock.
        self.realtime = demo
        if demo:
            start = int(time.time() * 1000) if start is None else int(start)
            notebooks = demoaccount.fill(self, random.Random(seed), start, bulk)
            self.clock = start
        else:
            notebooks = self._generate(count, seed, typed, attachment_kinds)
        # The first product naming each number, found once: a search per
        # number grows with the square of the account.
        naming = {}
        for i in self.items.values():
            named = i["properties"].get("trackingNumber")
            if isinstance(named, str):
                naming.setdefault(named, i)
        taken = {date_of(i[k]) for i in self.items.values() for k in ("created", "modified")} if demo else set()
        for text, number in self.tracking:
            # After every other item, so that those keep their times; only
            # the numbers a product still names.
            product = naming.get(wrap_id(text))
            if product is not None:
                self.clock += 1000
                # The demo account's lie in the past, made just after their
                # product; never at another item's time, so that the pages
                # by time keep to their limit.
                created = wrap_date(self.clock)
                if demo:
                    at = date_of(product["created"]) + 1
                    while at in taken:
                        at += 1
                    taken.add(at)
                    created = wrap_date(at)
                self.items[text] = {"uuid": wrap_id(text), "type": "/Type(TrackingNumber)/", "name": "",
                                    "created": created, "modified": created,
                                    "deleted": False, "properties": {"number": number}}
        for item in self.items.values():
            item["properties"] = service_form(item["properties"])
        if system_data:
            # The user's notebook list: the notebook objects themselves, in
            # display order, kept up to date as notebooks come and go.
            self.clock += 1000
            self.items[system_data] = {
                "uuid": wrap_id(system_data), "type": "/Type(ZuzedozavUser)/", "name": "",
                "created": wrap_date(self.clock), "modified": wrap_date(self.clock), "deleted": False,
                "properties": {"workbooks": [self.items[n] for n in notebooks]}}
        if demo:
            self.clock = max(self.clock, start)
        for item in self.items.values():
            _identifiers(item["properties"], self.known)
        self._reorder()

    # -- the orders by time that the sync pages walk

    def _reorder(self):
        # An item's place: where the items' dict keeps it (a key stored
        # again keeps its place; one taken out and stored again goes last).
        self.places = {text: n for n, text in enumerate(self.items)}
        self.next_place = len(self.places)
        self.orders = {key: stamp_order_t(key) for key in ("created", "modified")}
        for order in self.orders.values():
            order.rebuild(self.items, self.places)

    def restamped(self, item):
        """`item`, one of the account's items, was added or had a stamp changed."""
        text = bare_id(item["uuid"])
        if self.items.get(text) is not item:
            return
        if text not in self.places:
            self.places[text] = self.next_place
            self.next_place += 1
        for order in self.orders.values():
            order.put(text, item, self.places[text])

    def _removed(self, text):
        self.places.pop(text, None)
        for order in self.orders.values():
            order.drop(text)

    def _generate(self, count, seed, typed, attachment_kinds):
        """The generated account; returns its notebooks' identifiers."""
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
            self._subitems(rng, kind, props, i)
            if fields:
                fields.fill(kind, props, deleted)
            if i % 7 == 3:
                props["attachments"] = [{"uuid": wrap_id(ident(rng)), "type": "/Type(File)/",
                                         "name": "file-%d.txt" % i,
                                         "properties": {"isAttachment": True, "description": "file-%d.txt" % i,
                                                        "key": "file-%d.txt" % i, "metadata": {"size": 10 + i}}}]
            if attachment_kinds and i % 5 == 2:
                props.setdefault("attachments", []).extend(self._attachments(extra, i))
            item = self._add(rng, kind, "%s %d" % (kind, i + 1), props)
            if deleted:
                self.items[item]["deleted"] = True
        if fields:
            self.tracking.extend(fields.tracking)
        return notebooks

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

    def _subitems(self, rng, kind, props, i):
        """The type's sub-items and own properties, as the service holds
        them. The stream is drawn as it always was (the same identifiers and
        dates for the same seed); what needs no drawing comes from `i`."""
        sub = lambda t, p, **top: dict({"uuid": wrap_id(ident(rng)), "type": "/Type(%s)/" % t, "properties": p},
                                       **top)
        start = BASE_TIME + rng.randint(0, 10 ** 10)
        if kind in ("Task", "Appointment", "Reminder"):
            # Tasks and events hold DateObject sub-items, alarms DateTimeObject.
            props["date"] = sub("DateTimeObject" if kind == "Reminder" else "DateObject", {"date": wrap_date(start)})
            if rng.random() < 0.5:
                rule = sub("Frequency", weekly(rng.randint(1, 3)))
                if kind != "Task":
                    props["frequency"] = rule
        if kind == "Task":
            props["hasDueDate"] = True
        if kind == "Appointment":
            props["toDate"] = sub("DateObject", {"date": wrap_date(start + HOUR)})
        if kind == "GeneralList":
            props["items"] = [sub("CheckListItem", {"complete": True} if k % 2 == 0 else {}, name="entry %d" % k)
                              for k in range(rng.randint(1, 4))]
        if kind in ("Person", "Business", "Restaurant"):
            props["contactInfo"] = [
                sub("Phone", {"type": "Work Phone", "number": "+1 555 %04d" % rng.randint(0, 9999)}),
                sub("Account", {"label": "Home Email", "type": "Email",
                                "username": "someone%d@example.org" % rng.randint(0, 99)})]
        if kind == "Product":
            # The number lives in a TrackingNumber item of its own, made
            # after every other item (see __init__).
            text = ident(rng)
            self.tracking.append((text, "1Z%010d" % rng.randint(0, 10 ** 9)))
            props["trackingNumber"] = wrap_id(text)
        if kind == "Note":
            props["rich"] = True
            props["text"] = "<p>note text %d</p>" % rng.randint(0, 999)
        if kind == "File":
            props["url"] = "%s/files/file-%d.txt?size=%d" % (self.origin, i, 100 + i)
        if kind == "Photo":
            props["url"] = "%s/photos/photo-%d.jpg" % (self.origin, i)
        if kind == "Video":
            props["url"] = "%s/files/video-%d.mp4?size=%d" % (self.origin, i, 1000 + i)

    # -- the API

    def sync(self, query):
        alarms.tick(self)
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
            # The next page starts after the last item's stamp: the page
            # takes the rest of that stamp's items too, past the limit.
            page = [self.items[text] for text in self.orders[key].page(after, limit)]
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
                trouble = self._command(command)
                if trouble:
                    return trouble
            alarms.settle(self)
            return 200, {"result": "ok"}

    def _tick(self):
        self.clock = max(self.clock + 1, int(time.time() * 1000)) if self.realtime else self.clock + 1
        return wrap_date(self.clock)

    def _command(self, command):
        """Applies one command; (status, answer) when it cannot be."""
        verb = command[0]
        now = self._tick()
        if verb == "create" and len(command) >= 3:
            kind, text = str(command[1]), bare_id(command[2])
            self.known.add(text)
            self.items[text] = {"uuid": wrap_id(text), "type": "/Type(%s)/" % kind, "name": "",
                                "created": now, "modified": now, "deleted": False, "properties": {}}
            self.restamped(self.items[text])
            if kind == "Workbook":
                self._notebook_list(lambda books: books + [self.items[text]])
            else:
                self.unplaced.add(text)
            return None
        if len(command) < 2 or not isinstance(command[1], str):
            return 400, {"error": "a command needs an identifier"}
        text = bare_id(command[1])
        item = self.items.get(text)
        owner = item
        if item is None:
            # A sub-item is named by its own identifier; its item counts as
            # modified.
            owner, item = self._subitem(wrap_id(text))
        if item is None and text in self.detached:
            # Between leaving one list and joining another: the item it joins
            # counts as modified then.
            owner, item = None, self.detached[text]
        if item is None:
            # A sub-item another device deleted: nothing to change.
            return None if text in self.known else (404, {"error": "no such item"})
        if owner is not None:
            owner["modified"] = now
            self.restamped(owner)
        if verb == "delete":
            self._delete(owner, item)
            return None
        if len(command) < 4 or not isinstance(command[2], str):
            return 400, {"error": "a command needs a property and a value"}
        prop, value = command[2], command[3]
        target = item if prop == "name" else item.setdefault("properties", {})
        if not isinstance(target, dict):
            item["properties"] = target = {}
        if verb == "set":
            target[prop] = value
            _identifiers(value, self.known)
        elif verb == "add":
            if not isinstance(target.get(prop), list):
                target[prop] = []
            placed = self._placed(prop, value, target[prop])
            if isinstance(placed, tuple):
                return placed
            if placed is not None:
                _identifiers(placed, self.known)
                target[prop].append(placed)
        elif verb == "remove" and isinstance(target.get(prop), list) and not isinstance(value, list):
            kept = []
            for v in target[prop]:
                if same(v, value):
                    if isinstance(v, dict) and isinstance(v.get("uuid"), str):
                        self.detached[bare_id(v["uuid"])] = v
                else:
                    kept.append(v)
            target[prop] = kept
        elif verb == "remove":
            # One property: removed.
            target.pop(prop, None)
        elif verb == "move":
            try:
                at = int(command[4]) if len(command) > 4 else 0
            except (TypeError, ValueError):
                return 400, {"error": "a move needs a position"}
            have = target.get(prop) if isinstance(target.get(prop), list) else []
            values = [v for v in have if not same(v, value)]
            value = next((v for v in have if same(v, value)), None)
            if value is None:
                # Not in the list: a sub-item between lists goes in, and
                # anything else (gone, in another list, a value another
                # device removed) stays out.
                value = self._placed(prop, command[3], have, moving=True)
                if isinstance(value, tuple):
                    return value
                if value is None:
                    return None
            values.insert(at, value)
            target[prop] = values
        else:
            return 400, {"error": "unknown command " + str(verb)}
        return None

    def _placed(self, prop, value, into, moving=False):
        """What an "add" (or a "move" of what the list does not hold) puts
        into the list `into`: a sub-item named by identifier that a command
        created, or took out of another list, goes in whole, and an "add"
        takes one that another list holds from there, so that it is held
        once; nothing (None) for a sub-item that is gone, or that a "move"
        finds elsewhere; (status, answer) for the identifier of a sub-item
        the account never held, which no list of sub-items takes bare. An
        "add" puts any other value in as it is."""
        if not (isinstance(value, str) and value.upper().startswith("/UUID(")):
            return None if moving else value
        text = bare_id(value)
        if text in self.detached:
            return self.detached.pop(text)
        if text in self.items:
            if text in self.unplaced or prop == "attachments":
                self.unplaced.discard(text)
                self._removed(text)
                return subitem_of(self.items.pop(text))
            # An item named in a list of identifiers (a notebook membership).
            return None if moving else value
        if not moving:
            # Held by another list (or as a property): it moves here.
            held = self._take_out(wrap_id(text))
            if held is not None:
                return held
        if text in self.known:
            return None
        if moving or any(isinstance(v, dict) for v in into):
            return 404, {"error": "no such item"}
        return value

    def _delete(self, owner, item):
        if owner is None:
            # Out of every list already: gone.
            self.detached.pop(bare_id(item.get("uuid")), None)
            return
        attachments = owner.get("properties", {}).get("attachments") if item is not owner else None
        if isinstance(attachments, list) and any(a is item for a in attachments):
            # An attachment lives inside its parent: deleting it takes it
            # out of the parent's list.
            owner["properties"]["attachments"] = [a for a in attachments if a is not item]
            return
        if item is not owner:
            # A sub-item deleted from a list (a checklist's entry, a contact
            # entry) leaves the list, as on the service.
            lists = [k for k, v in owner["properties"].items()
                     if isinstance(v, list) and any(e is item for e in v)]
            if lists:
                owner["properties"][lists[0]] = [e for e in owner["properties"][lists[0]] if e is not item]
                return
        if isinstance(item.get("uuid"), str):
            self.detached.pop(bare_id(item["uuid"]), None)
        item["deleted"] = True
        if item.get("type") == "/Type(Workbook)/":
            self._notebook_list(lambda books: [b for b in books if b is not item])

    def _subitem(self, wrapped):
        """The item holding the sub-item named `wrapped` anywhere in its
        properties (a property value, an array element, or inside another
        sub-item), and the sub-item; (None, None) when none does."""
        for item in self.items.values():
            found = _inside(item.get("properties"), wrapped)
            if found is not None:
                return item, found
        return None, None

    def _take_out(self, wrapped):
        """The sub-item named `wrapped`, taken out of the list that holds it
        (left where it is when a property holds it); None when none does."""
        def search(value):
            if isinstance(value, dict):
                value = list(value.values())
            if not isinstance(value, list):
                return None
            for n, element in enumerate(value):
                if isinstance(element, dict) and element.get("uuid") == wrapped:
                    return value.pop(n)
            for element in value:
                if isinstance(element, (dict, list)):
                    found = search(element)
                    if found is not None:
                        return found
            return None
        for item in self.items.values():
            found = search(item.get("properties"))
            if found is not None:
                item["modified"] = wrap_date(self.clock)
                self.restamped(item)
                return found
        return None

    def _notebook_list(self, change):
        data = self.items.get(self.system_data) if self.system_data else None
        if data is not None:
            data["properties"]["workbooks"] = change(data["properties"].get("workbooks", []))
            data["modified"] = wrap_date(self.clock)
            self.restamped(data)

    def snapshot(self):
        with self.lock:
            return {"items": list(self.items.values()), "commands": list(self.commands)}

    # -- the state file (store.py)

    def save(self):
        """Everything the commands and the syncs go on from, as JSON text."""
        with self.lock:
            return json.dumps({"items": list(self.items.values()), "commands": self.commands,
                               "clock": self.clock, "system_data": self.system_data,
                               "realtime": self.realtime, "origin": self.origin,
                               "unplaced": sorted(self.unplaced), "detached": self.detached,
                               "known": sorted(self.known)})

    def load(self, value):
        """Takes back what save() wrote, whole or not at all: ValueError when
        it does not fit."""
        items = value.get("items")
        commands = value.get("commands")
        clock = value.get("clock")
        system_data = value.get("system_data")
        unplaced = value.get("unplaced", [])
        detached = value.get("detached", {})
        known = value.get("known", [])
        if not isinstance(items, list) or not all(
                isinstance(i, dict) and isinstance(i.get("uuid"), str) and isinstance(i.get("properties"), dict)
                for i in items):
            raise ValueError("items that are not items")
        if not isinstance(commands, list) or not isinstance(clock, int) or isinstance(clock, bool):
            raise ValueError("no commands or clock")
        if not isinstance(unplaced, list) or not isinstance(detached, dict):
            raise ValueError("bad pending sub-items")
        if not isinstance(known, list) or not all(isinstance(k, str) for k in known):
            raise ValueError("bad sub-item identifiers")
        table = {bare_id(i["uuid"]): i for i in items}
        if system_data is not None and system_data not in table:
            raise ValueError("the notebook list is missing")
        if system_data is not None:
            # The notebook list holds the notebook items themselves.
            books = table[system_data]["properties"].get("workbooks")
            if isinstance(books, list):
                table[system_data]["properties"]["workbooks"] = [
                    table.get(bare_id(b.get("uuid")), b) if isinstance(b, dict) else b for b in books]
        with self.lock:
            self.items = table
            self.commands = commands
            self.clock = clock
            self.system_data = system_data
            self.realtime = bool(value.get("realtime", False))
            self.origin = value.get("origin", self.origin)
            self.unplaced = set(unplaced)
            self.detached = detached
            # A file written before they were kept: those held now.
            self.known = set(known)
            for item in table.values():
                _identifiers(item["properties"], self.known)
            _identifiers(list(detached.values()), self.known)
            self._reorder()
