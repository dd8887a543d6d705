"""Roads of the item, offline and options scenarios: the served items, the
posted commands, the profile's stored blocks and settings."""

import json
import os

from .base import failure_t, PROFILE
from .binjson import decode_blob


def bare_uuid(text):
    """An identifier as the profile keeps it: "/UUID(x)/" or "x", lower case."""
    text = str(text)
    if text.upper().startswith("/UUID(") and text.endswith(")/"):
        text = text[6:-2]
    return text.lower()


def served_items(s):
    """The stand-in's items (deleted ones too) by bare identifier."""
    return {bare_uuid(i["uuid"]): i for i in s.standin.account()["items"]}


def sent_commands(s, since=None):
    """The commands of the change records the program posted since a mark
    (s.standin.mark()) and the stand-in took, in order; each a list
    ["create", kind, id], ["set", id, property, value], ["delete", id], ..."""
    found = []
    for r in s.standin.requests(since, "users/me/commands"):
        if r["method"] != "POST" or r["status"] != 200:
            continue
        try:
            body = json.loads(r["body"])
        except ValueError:
            continue
        found.extend(c for c in body if isinstance(c, list) and c)
    return found


def texts_of(value):
    """Every text inside a served value (properties, sub-items, lists)."""
    if isinstance(value, str):
        yield value
    elif isinstance(value, dict):
        for v in value.values():
            yield from texts_of(v)
    elif isinstance(value, list):
        for v in value:
            yield from texts_of(v)


def changequeue(s, profile=PROFILE):
    """The change records waiting in the profile, oldest first."""
    return [row[0] for row in s.db("SELECT value FROM changequeue ORDER BY key", profile=profile)]


def open_notebook(s, frame, name):
    """A step: a click on the notebook's tile on the home screen opens it;
    the screen then shows one of the items the stand-in serves in it.
    Returns the names of those items."""
    books = {bare_uuid(i["uuid"]): i["name"] for i in s.standin.account()["items"]
             if i["type"] == "/Type(Workbook)/" and not i.get("deleted")}
    wanted = [k for k, v in books.items() if v == name]
    if not wanted:
        raise failure_t("the stand-in serves no notebook %r" % name)
    inside = [i["name"] for i in s.standin.account()["items"]
              if not i.get("deleted") and i.get("name") and
              wanted[0] in [bare_uuid(w) for w in (i.get("properties", {}).get("workbooks") or [])
                            if isinstance(w, str)]]

    def shown():
        words = s.words(frame)
        return [n for n in inside if s.find_text(n, words=words)]
    s.step("open the notebook %r with a click on its tile" % name, "one of its items %r listed" % inside[:5],
           shown, action=lambda: s.click_text(name, frame), timeout=60, seen=lambda: s.text(frame))
    return inside


def context_menu(s, phrase, window, *keys):
    """A right click on the words `phrase` where `window` shows them; then
    the pop-up menu's entry by `keys` (mnemonics)."""
    s.activate(window)
    box = s.wait("the words %r on the screen" % phrase, lambda: s.find_text(phrase, window), 20)
    before = set(s.popups())
    s.pointer_to(box[0] + box[2] // 2, box[1] + box[3] // 2)
    s.xdotool("click", "3")
    s.wait("the pop-up menu on %r" % phrase, lambda: set(s.popups()) - before, 10)
    s.xdotool("key", "--delay", "80", *keys)


def settings_row(s, profile=PROFILE):
    """The profile's stored settings (the database's "config" object), as a
    dict; {} when none is stored."""
    for (value,) in s.db("SELECT value FROM binarysettings WHERE name = 'config'", profile=profile):
        return decode_blob(bytes(value)) or {}
    return {}


def stored_block(s, uuid, profile=PROFILE):
    """The profile's copy of an item: (the stored value, the local override)
    decoded, or None when the profile has no row for it."""
    for value, override in s.db("SELECT json, override FROM blocks WHERE uuid = ?", (bare_uuid(uuid),),
                                profile=profile):
        return (decode_blob(bytes(value)) if value else None, decode_blob(bytes(override)) if override else None)
    return None


def profile_cfg(s, profile=PROFILE):
    """The profile's profile.cfg as a dict."""
    with open(os.path.join(s.profile_dir(profile), "profile.cfg")) as f:
        return json.load(f)
