#!/usr/bin/python3
"""Pictures and titles as a person reads them, on the demo account:

  All My Stuff lists no "Tracking Number" type and counts no tracking
    number among Everything: a product's number shows with its product;
  the ribbon of the note "Apps to try" reads its counts: 1 notebook, 2
    tags, 2 attachments (each badge, a dark circle, read by OCR on its
    own);
  its attachments editor titles the rich note attachment with the text
    the reader shows: Priya said: "the green one". (no "&quot;");
  its editor's formatting toolbar: each of the eleven buttons shows its
    picture filling the button (the dark pixels span at least 40 per cent
    of its width and of its height), and no two pictures are alike.
"""

import os
import re
import subprocess

from PIL import Image, ImageOps

import harness
from harness import failure_t

NOTE = "Apps to try"
# Its badges on the ribbon: notebooks, tags, attachments.
COUNTS = ["1", "2", "2"]
ATTACHMENT_TITLE = 'Priya said: "the green one".'
RED = (255, 0, 0)
# The toolbar, left to right: how many buttons each group has; 5 pixels
# between groups (bold, italic, underline | left, centre, right | numbered,
# bulleted | link, unlink, image). The active alignment (left) shows red.
GROUPS = [3, 3, 2, 3]
GROUP_GAP = 5
FILL = 0.4


def _dark(pixel, limit):
    return max(pixel) < limit


def blobs(picture, limit=100, least=8):
    """Boxes (x, y, w, h in the picture) of the roughly square runs of
    columns that hold dark pixels, each as tall as its dark pixels: the
    ribbon's count badges (dark circles round a light digit)."""
    w, h = picture.size
    px = picture.load()
    columns = [[y for y in range(h) if _dark(px[x, y], limit)] for x in range(w)]
    found, start = [], None
    for x in range(w + 1):
        dark = x < w and columns[x]
        if dark and start is None:
            start = x
        elif not dark and start is not None:
            ys = [y for c in columns[start:x] for y in c]
            bw, bh = x - start, max(ys) - min(ys) + 1
            if bw >= least and bh >= least and 0.7 <= bw / bh <= 1.4:
                found.append((start, min(ys), bw, bh))
            start = None
    return found


def read_digit(s, picture, box, name):
    """One badge read by tesseract as a single character, digits only: the
    light digit inside the circle becomes black on white, enlarged."""
    x, y, w, h = box
    digit = Image.new("L", (w, h), 255)
    px, out = picture.load(), digit.load()
    for i in range(w):
        for j in range(h):
            dx, dy = (i + 0.5 - w / 2) / (w / 2), (j + 0.5 - h / 2) / (h / 2)
            if dx * dx + dy * dy < 0.75 and not _dark(px[x + i, y + j], 100):
                out[i, j] = 0
    digit = digit.resize((w * 8, h * 8), Image.LANCZOS).point(lambda v: 255 if v > 128 else 0)
    path = os.path.join(s.tmp, "%s.png" % name)
    ImageOps.expand(digit, border=24, fill=255).save(path)
    out = subprocess.run(["tesseract", path, "stdout", "--psm", "10", "-c", "tessedit_char_whitelist=0123456789"],
                         capture_output=True, text=True, timeout=harness.WAIT, env=s.base_env)
    return out.stdout.strip()


def ribbon_counts(s, frame, title):
    """What the badges on the ribbon under the row `title` read, left to
    right (None when the row is not on the screen)."""
    box = s.find_text(title, frame)
    if box is None:
        return None
    x, y, w, h = box
    region = (x - 4, y + h, x + 300, y + h + 60)
    picture = s.image().convert("RGB").crop(region)
    return [read_digit(s, picture, b, "badge-%d" % i) for i, b in enumerate(blobs(picture))]


def toolbar_buttons(s, editor):
    """The toolbar's buttons as boxes on the screen, found from the red
    strips of the active alignment button (the fourth): None without them."""
    red = harness.colour_box(s, RED, editor, least=(10, 10))
    if red is None:
        return None
    x, y, w, h = red
    first = x - GROUPS[0] * w - GROUP_GAP
    boxes, left = [], first
    for size in GROUPS:
        for _ in range(size):
            # The picture's part: inside the two-pixel strips.
            boxes.append((left, y + 2, w, h - 4))
            left += w
        left += GROUP_GAP
    return boxes


def ink(picture):
    """The picture's dark pixels (well below its own background) as a set
    of points, and their bounding box's width and height."""
    px = picture.load()
    w, h = picture.size
    values = sorted(max(px[i, j]) for i in range(w) for j in range(h))
    background = values[len(values) // 2]
    points = {(i, j) for i in range(w) for j in range(h)
              if max(px[i, j]) < background - 50 and not (px[i, j][0] > 200 and px[i, j][1] < 80)}
    if not points:
        return points, 0, 0
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return points, max(xs) - min(xs) + 1, max(ys) - min(ys) + 1


def toolbar_faults(s, editor):
    """What is wrong with the toolbar's pictures, as text ('' when nothing)."""
    boxes = toolbar_buttons(s, editor)
    if boxes is None:
        return "no red strips of the active alignment button"
    screen = s.image().convert("RGB")
    faults, masks = [], []
    for n, (x, y, w, h) in enumerate(boxes):
        points, iw, ih = ink(screen.crop((x, y, x + w, y + h)))
        masks.append(points)
        if iw < FILL * w or ih < FILL * h:
            faults.append("button %d: its picture spans %dx%d of %dx%d" % (n + 1, iw, ih, w, h))
    for a in range(len(masks)):
        for b in range(a + 1, len(masks)):
            if len(masks[a] ^ masks[b]) < 10:
                faults.append("buttons %d and %d look alike" % (a + 1, b + 1))
    return "; ".join(faults)


def count_beside(s, label, window):
    """The count right of a summary pane's label; None when not read. The
    label is read with it: alone, the number reads worse."""
    box = s.find_text(label, window)
    if box is None:
        return None
    x, y, w, h = box
    for ink in ("dark", "any"):
        for word in s.words(harness.region_t((x, y - 6, w + 90, h + 12)), ink):
            if re.fullmatch(r"\d+", word["text"]):
                return int(word["text"])
    return None


def scenario(s):
    frame = harness.authorise(s)
    harness.home_shows_notebooks(s, frame)
    served = harness.editable_items(s)
    labels = harness.all_my_stuff_by_title(s, frame)

    # -- tracking numbers: shown with their product, not as a type
    items = [i for i in s.standin.account()["items"] if not i.get("deleted")]
    numbers = [i for i in items if harness.kind_of(i) == "TrackingNumber"]
    if not numbers:
        raise failure_t("the demo account serves no tracking number")
    listed = sum(1 for i in items if harness.kind_of(i) in harness.TYPE_LABELS)
    s.step("All My Stuff's summary pane", "no 'Tracking Number' line; Everything counts %d items, none of the %d "
           "tracking numbers" % (listed, len(numbers)),
           lambda: not s.find_text("Tracking Number", frame) and count_beside(s, "Everything", frame) == listed,
           timeout=20, seen=lambda: "Everything %r; the pane reads %s" % (
               count_beside(s, "Everything", frame), s.text(frame)[:600]))

    # -- the ribbon's counts
    note = next(i for i in served["Note"] if i["name"] == NOTE)
    s.step("the Note view", "%r listed" % NOTE, lambda: s.find_text(NOTE, frame),
           action=lambda: harness.click_point(s, *labels["Note"]), timeout=30, seen=lambda: s.text(frame))
    s.pointer_to(2, 2)
    s.step("the ribbon of %r" % NOTE, "its badges read %r" % COUNTS,
           lambda: (ribbon_counts(s, frame, NOTE) or [])[-3:] == COUNTS, timeout=10,
           seen=lambda: "the badges read %r" % ribbon_counts(s, frame, NOTE))

    # -- the attachment's title
    s.step("a click on the row of %r" % NOTE, "the row clicked", lambda: True,
           action=lambda: harness.press_button(s, frame, NOTE))
    attachments = s.step("& opens the attachments editor", "'Edit Attachments' active",
                         lambda: s.is_active(r"^Edit Attachments$") and s.active(),
                         action=lambda: s.key("ampersand", into=frame), timeout=20)
    s.step("the note attachment's row", "titled %s, no entity shown" % ATTACHMENT_TITLE,
           lambda: s.find_text(ATTACHMENT_TITLE, attachments) and not re.search(r"quot|&", s.text(attachments)),
           timeout=20, seen=lambda: s.text(attachments))
    s.step("Escape closes the attachments editor", "the window gone", lambda: not attachments.shown(),
           action=lambda: s.key("Escape", into=attachments), timeout=20)

    # -- the note editor's toolbar
    editor = harness.open_editor(s, frame, labels, note, [i["name"] for i in served["Note"]])
    s.pointer_to(2, 2)
    s.step("the editor's formatting toolbar", "eleven pictures, each filling its button, no two alike",
           lambda: toolbar_faults(s, editor) == "", timeout=10, seen=lambda: toolbar_faults(s, editor))
    s.step("Escape closes the untouched editor", "the editor gone", lambda: not editor.shown(),
           action=lambda: s.key("Escape", into=editor), timeout=20)
    harness.exit_from_home(s, frame)


harness.main(scenario)
