"""The stand-in's pictures and files outside the API, and the theme sets.

Paths (GET, outside the API prefix):
  /backgrounds/NAME.png|.jpg|.gif   a generated picture (Pillow), the same
                                    bytes for the same name
  /photos/NAME.png|.jpg|.gif        the same, for the photos items name
  /zuzedozav/images/icons/NAME      a generated PNG icon
  /files/NAME?size=N                N bytes of a fixed pattern (file storage)
Any of them takes ?delay=S (at most 10 seconds) before the reply, so that
simultaneous requests can be seen. Each host (the Host line as sent) has a
count of requests in progress, the most seen at once and the total.

API: GET themes/notebooks gives {"themes": [...], "accents": [...]}.

Control (POST unless noted; JSON):
  themes       {"themes": [...], "accents": [...]} replaces the sets
  damage       {"path", "count"}: the next `count` replies of that picture
               are 200 with bytes that are no picture
  GET connections  {"hosts": {host: {"current", "max", "total"}}}
The stand-in's clear also clears the counts and the damage.
"""

import hashlib
import io
import threading
import time
import urllib.parse

from PIL import Image

MAX_DELAY = 10.0
MAX_FILE = 1 << 31
FORMATS = {".png": ("PNG", "image/png"), ".jpg": ("JPEG", "image/jpeg"), ".gif": ("GIF", "image/gif")}

DEFAULT_THEMES = [
    {"key": "dots", "name": "Dots", "backgroundPattern": "/backgrounds/dots.gif"},
    {"key": "paper", "name": "Paper", "backgroundPattern": "/backgrounds/paper.png"},
    {"key": "plain", "name": "Plain"},
    {"key": "wood", "name": "Wood", "backgroundPattern": "/backgrounds/wood.jpg"},
]
DEFAULT_ACCENTS = [
    {"key": "blue", "backgroundColor": "#1f4e9c", "foregroundColor": "#ffffff"},
    {"key": "red", "backgroundColor": "#a11d1d", "foregroundColor": "#ffffff"},
]


def picture(name, fmt):
    """A small picture whose colours come from its name."""
    seed = hashlib.sha1(name.encode("utf-8")).digest()
    img = Image.new("RGB", (48, 32), tuple(seed[:3]))
    for x in range(0, 48, 6):
        for y in range(32):
            img.putpixel((x, y), tuple(seed[3:6]))
    out = io.BytesIO()
    img.save(out, fmt)
    return out.getvalue()


def pattern(size):
    block = bytes(range(256)) * 4096  # 1 MiB
    whole, rest = divmod(size, len(block))
    return block * whole + block[:rest]


class media_t:
    def __init__(self):
        self.lock = threading.Lock()  # guards everything below
        self.themes = list(DEFAULT_THEMES)
        self.accents = list(DEFAULT_ACCENTS)
        self.damage = {}     # path -> replies left that are damaged
        self.hosts = {}      # host -> {"current", "max", "total"}
        self.pictures = {}   # path -> bytes, made once

    def clear(self):
        with self.lock:
            self.damage.clear()
            self.hosts.clear()

    def theme_sets(self):
        with self.lock:
            return {"themes": list(self.themes), "accents": list(self.accents)}

    def route(self, method, path, query, host):
        """(status, body, content type) for a media path, or None."""
        kind = None
        for prefix in ("/backgrounds/", "/photos/", "/zuzedozav/images/icons/", "/files/"):
            if path.startswith(prefix) and len(path) > len(prefix):
                kind = prefix
        if kind is None:
            return None
        if method != "GET":
            return 405, b"GET only", "text/plain"
        params = dict(urllib.parse.parse_qsl(query))
        try:
            delay = min(float(params.get("delay", 0)), MAX_DELAY)
            size = int(params.get("size", 0))
        except ValueError:
            return 400, b"bad delay or size", "text/plain"
        with self.lock:
            h = self.hosts.setdefault(host, {"current": 0, "max": 0, "total": 0})
            h["current"] += 1
            h["total"] += 1
            h["max"] = max(h["max"], h["current"])
        try:
            if delay > 0:
                time.sleep(delay)
            return self._body(kind, path, size)
        finally:
            with self.lock:
                self.hosts[host]["current"] -= 1

    def _body(self, kind, path, size):
        if kind == "/files/":
            if size < 0 or size > MAX_FILE:
                return 400, b"bad size", "text/plain"
            return 200, pattern(size), "application/octet-stream"
        name = path.rsplit("/", 1)[1]
        ext = name[name.rfind("."):].lower() if "." in name else ".png"
        if kind == "/zuzedozav/images/icons/":
            ext = ".png"
        if ext not in FORMATS:
            return 404, b"no such picture", "text/plain"
        fmt, ctype = FORMATS[ext]
        with self.lock:
            left = self.damage.get(path, 0)
            if left > 0:
                self.damage[path] = left - 1
                return 200, b"\x89PNG\r\n\x1a\n this is no picture", ctype
            if path not in self.pictures:
                self.pictures[path] = picture(path, fmt)
            return 200, self.pictures[path], ctype

    def control(self, name, method, args):
        """(status, JSON value) for a media control, or None."""
        if name == "connections" and method == "GET":
            with self.lock:
                return 200, {"hosts": {k: dict(v) for k, v in self.hosts.items()}}
        if method != "POST":
            return None
        if name == "themes":
            themes, accents = args.get("themes", []), args.get("accents", [])
            if not isinstance(themes, list) or not isinstance(accents, list):
                return 400, {"error": "themes and accents are arrays"}
            with self.lock:
                self.themes, self.accents = themes, accents
            return 200, {"ok": True}
        if name == "damage":
            path = args.get("path")
            if not isinstance(path, str):
                return 400, {"error": "damage needs a path"}
            with self.lock:
                self.damage[path] = int(args.get("count", 1))
            return 200, {"ok": True}
        return None
