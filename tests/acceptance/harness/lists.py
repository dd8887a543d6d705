"""Roads of the browse and list-key scenarios: the content list, the
quick-search box, the summary pane and keys handled."""

import difflib
import os
import re
import subprocess
import time

from PIL import Image, ImageChops

from .base import failure_t, POLL, WAIT
from .ocr import norm
from .items import bare_uuid


# The desktop theme's selection colour: behind the focused row's title.
HIGHLIGHT = (53, 132, 228)
# The quick-search box's colours: something matched, nothing did.
SEARCH_GREEN = (152, 251, 152)
SEARCH_PINK = (250, 218, 221)
# Served items that no content list shows (a tracking number shows with its
# product).
NOT_LISTED = ("/Type(Workbook)/", "/Type(ZuzedozavUser)/", "/Type(TrackingNumber)/")


class region_t:
    """A box of the screen (x, y, w, h) that the screen readers take in the
    place of a window: s.words(region_t(box)), s.find_text(..., region)."""

    def __init__(self, box):
        self.box = tuple(int(v) for v in box)

    def geometry(self):
        return self.box

    def title(self):
        return "region %r" % (self.box,)


def served_time(value):
    """The milliseconds of a served "/Date(ms)/" (0 for anything else)."""
    m = re.match(r"/Date\((-?\d+)", str(value))
    return int(m.group(1)) if m else 0


def notebook_order(s):
    """The served notebooks as the home screen lays them out after All My
    Stuff (the system-data item's list; else as served): [(id, name)]."""
    items = s.standin.account()["items"]
    for i in items:
        if i["type"] == "/Type(ZuzedozavUser)/" and not i.get("deleted"):
            listed = i.get("properties", {}).get("workbooks") or []
            return [(bare_uuid(n["uuid"]), n.get("name", "")) for n in listed
                    if isinstance(n, dict) and not n.get("deleted")]
    return [(bare_uuid(i["uuid"]), i["name"]) for i in items if i["type"] == "/Type(Workbook)/" and not i.get("deleted")]


def notebook_id(s, name):
    found = [k for k, v in notebook_order(s) if v == name]
    if not found:
        raise failure_t("the stand-in serves no notebook %r" % name)
    return found[0]


def list_items(s, notebook=None):
    """The served items that the content list of the notebook named shows
    (None: every one, as All My Stuff does): not deleted, no notebooks."""
    wanted = notebook_id(s, notebook) if notebook is not None else None
    found = []
    for i in s.standin.account()["items"]:
        if i.get("deleted") or i["type"] in NOT_LISTED:
            continue
        books = [bare_uuid(w) for w in (i.get("properties", {}).get("workbooks") or []) if isinstance(w, str)]
        if wanted is None or wanted in books:
            found.append(i)
    return found


def newest_first(items):
    """The list's Date Created order."""
    return sorted(items, key=lambda i: -served_time(i.get("created")))


def title_order(items):
    """The list's Title order: code point by code point, case-sensitive."""
    return sorted(items, key=lambda i: i.get("name", ""))


def filter_keeps(title, text):
    """Whether the list's quick search keeps a title: the text inside it,
    ASCII letters of either case alike (other letters as they are)."""
    def upper(t):
        return "".join(c.upper() if "a" <= c <= "z" else c for c in t)
    return upper(text) in upper(title)


def titles_shown(s, titles, window=None):
    """Which of `titles` the screen (or a window) shows: read in dark ink,
    then (while some are missing) the focused row (white on the selection),
    light ink and any; one reading serves them all."""
    wanted = [t for t in titles if norm(t)]
    shown = set()
    for reading in ("dark", "focused", "light", "any"):
        if reading == "focused":
            focused = focused_title(s, window)
            shown |= {t for t in wanted if focused and same_title(focused, t)}
        else:
            words = s.words(window, reading)
            shown |= {t for t in wanted if t not in shown and s.find_text(t, words=words)}
        if len(shown) == len(wanted):
            break
    return shown


def same_title(read, title):
    """Whether OCR text reads as the title: its digits exactly, its letters
    closely (numbered titles differ in their digits alone)."""
    a, b = norm(read or ""), norm(title)
    if a == b:
        return True
    digits = lambda t: re.sub(r"\D", "", t)  # noqa: E731
    letters = lambda t: re.sub(r"\d", "", t)  # noqa: E731
    return bool(a) and digits(a) == digits(b) and difflib.SequenceMatcher(None, letters(a), letters(b)).ratio() >= 0.8


def colour_box(s, colour, window=None, least=(1, 1)):
    """The bounding box (x, y, w, h on the screen) of the pixels of exactly
    this colour on the screen or in a window; None when smaller than `least`."""
    picture = s.image(window).convert("RGB")
    masks = [band.point(lambda v, c=c: 255 if v == c else 0) for band, c in zip(picture.split(), colour)]
    box = ImageChops.multiply(ImageChops.multiply(masks[0], masks[1]), masks[2]).getbbox()
    if box is None or box[2] - box[0] < least[0] or box[3] - box[1] < least[1]:
        return None
    left, top = window.geometry()[:2] if window is not None else (0, 0)
    return (left + box[0], top + box[1], box[2] - box[0], box[3] - box[1])


def search_box(s, window=None):
    """Where the quick-search box shows (green or pink), or None."""
    for colour in (SEARCH_GREEN, SEARCH_PINK):
        box = colour_box(s, colour, window, least=(40, 8))
        if box:
            return box
    return None


def search_text(s, window=None):
    """What the quick-search box reads (None: no box shown), for reports."""
    box = search_box(s, window)
    if box is None:
        return None
    # One short line, maybe a single sign: read as one line, enlarged.
    picture = s.image(region_t(box)).convert("L")
    picture = picture.resize((picture.width * 4, picture.height * 4), Image.LANCZOS)
    path = os.path.join(s.tmp, "search-box.png")
    picture.save(path)
    out = subprocess.run(["tesseract", path, "stdout", "--psm", "7"], capture_output=True, text=True,
                         timeout=WAIT, env=s.base_env)
    return out.stdout.strip()


def focused_title(s, window=None):
    """The focused row's title as the screen shows it (white on the
    selection colour), or None when no row shows as focused."""
    box = colour_box(s, HIGHLIGHT, window, least=(6, 6))
    if box is None:
        return None
    x, y, w, h = box
    # Then the selection box alone: in light ink the white row around it
    # reads as a dark frame, which at times hides the title from tesseract.
    for region in (region_t((x - 3, y - 3, w + 6, h + 6)), region_t(box)):
        for ink in ("light", "any"):
            words = s.words(region, ink)
            if words:
                return " ".join(word["text"] for word in words)
    return ""


def number_beside(s, phrase, window=None, width=250):
    """The number the screen shows right of `phrase` on its row (as the
    summary pane's counts), or None."""
    box = s.find_text(phrase, window)
    if box is None:
        return None
    x, y, w, h = box
    for ink in ("dark", "light", "any"):
        for word in s.words(region_t((x + w, y - 6, width, h + 12)), ink):
            if re.fullmatch(r"\d+", word["text"]):
                return int(word["text"])
    return None


def click_row(s, window, title, timeout=20):
    """A click on a list row's title where the screen shows it; the focused
    row's (white on the selection) too."""
    def where():
        box = s.find_text(title, window)
        if box is None and same_title(focused_title(s, window), title):
            box = colour_box(s, HIGHLIGHT, window, least=(6, 6))
        return box
    x, y, w, h = s.wait("the row %r on the screen" % title, where, timeout)
    s.pointer_to(x + w // 2, y + h // 2)
    s.xdotool("click", "1")


def heading_shows(s, frame, name):
    """Whether the view's heading (top left, under the menu bar) names `name`."""
    x, y, w, _ = frame.geometry()
    return s.find_text(name, region_t((x, y + 28, w // 2, 80))) is not None


def log_count(program, text):
    """How many lines of the program's log hold `text`."""
    return sum(text in line for line in program.log())


def keys_handled(s, window, keys, handler, timeout=15):
    """Presses the keys one by one, each once the last one reached the
    handler (its line in the debug log); a key that does not is a failure."""
    for key in keys:
        count = log_count(s.program, handler)
        s.key(key, into=window)
        s.wait("%s to reach %s" % (key, handler), lambda: log_count(s.program, handler) > count, timeout)


def open_tile_by_keys(s, frame, name):
    """On the home screen: Home (the first tile, All My Stuff), Right to the
    notebook's tile, Return; each key handled by the home window."""
    index = [n for _, n in notebook_order(s)].index(name) + 1
    keys_handled(s, frame, ["Home"] + ["Right"] * index + ["Return"], "homewindow_t::onKeyDownHome")


def pick_with_mouse(s, frame, title, entry):
    """A menu of the frame's menu bar opened and its entry chosen with the
    mouse, as a person does when a key would not reach it."""
    s.activate(frame)
    before = set(s.popups())
    x, y, w, _ = frame.geometry()
    s.click_text(title, region_t((x, y, w, 30)))
    menu = s.wait("the %s menu" % title, lambda: [p for p in set(s.popups()) - before if p.geometry()[2] > 20], 10)[0]
    s.click_text(entry, menu)


def page_through(s, window, key="Page_Down", handler="contentlistwindow_t::onKeyDown", most=2000, timeout=30):
    """Presses `key` in the window until a press leaves the screen as it was.
    Each press must reach the handler (its line in the debug log) and the
    window settle within `timeout` s, else the program hangs (failure).
    Returns how many presses moved the view."""
    moved = 0
    previous = s.image(window).tobytes()
    for press in range(1, most + 1):
        handled = log_count(s.program, handler)
        s.key(key, into=window)
        deadline = time.monotonic() + timeout
        while log_count(s.program, handler) <= handled:
            if time.monotonic() > deadline:
                raise failure_t("press %d of %s not handled within %d s: the program hangs" % (press, key, timeout))
            time.sleep(0.05)
        # Settled: two looks a moment apart alike.
        now = s.image(window).tobytes()
        while True:
            time.sleep(0.15)
            again = s.image(window).tobytes()
            if again == now:
                break
            if time.monotonic() > deadline:
                raise failure_t("press %d of %s: the window did not settle within %d s" % (press, key, timeout))
            now = again
        if now == previous:
            return moved
        moved += 1
        previous = now
    raise failure_t("%d presses of %s and the view still moves" % (most, key))


def radio_checked(s, window, labels):
    """Which of a radio group's choices (their labels) is shown marked: the
    one whose indicator, left of its label, looks unlike the others'; None
    while the labels are not all read or no indicator stands out."""
    words = s.words(window, ink="any")
    boxes = [s.find_text(label, window, words=words) for label in labels]
    if None in boxes or len(boxes) < 2:
        return None
    picture = s.image()
    looks = []
    for x, y, w, h in boxes:
        side = max(8, int(h * 1.8))
        top = y + h // 2 - side // 2
        crop = picture.crop((max(0, x - side - 6), max(0, top), max(1, x - 4), top + side)).convert("RGB")
        pixels = list(crop.getdata()) or [(0, 0, 0)]
        looks.append([sum(p[c] for p in pixels) / len(pixels) for c in range(3)])
    distance = []
    for i, look in enumerate(looks):
        others = [l for j, l in enumerate(looks) if j != i]
        middle = [sum(l[c] for l in others) / len(others) for c in range(3)]
        distance.append(sum(abs(look[c] - middle[c]) for c in range(3)))
    ranked = sorted(range(len(labels)), key=lambda i: -distance[i])
    if distance[ranked[0]] < 6 or distance[ranked[0]] < 1.5 * distance[ranked[1]]:
        return None
    return labels[ranked[0]]


def settled(s, window, before, timeout=10):
    """Waits (bounded) until `window` looks other than the picture `before`
    (s.image(window) taken before a key or click) and then holds still:
    a focus moved by a mnemonic or a row added shows so; typing goes on
    only then. Returns whether it changed at all."""
    deadline = time.monotonic() + timeout
    last = s.image(window)
    while last.tobytes() == before.tobytes():
        if time.monotonic() > deadline:
            return False
        time.sleep(POLL)
        last = s.image(window)
    while time.monotonic() < deadline:
        time.sleep(0.4)
        now = s.image(window)
        if now.tobytes() == last.tobytes():
            break
        last = now
    return True
