#!/usr/bin/python3
"""Draws the program's pictures and writes them into resources/icons.zip.

Every picture is the program's own, drawn here: a coloured badge with a glyph
on a transparent ground. Each has the three kinds of alpha the faded forms
treat differently: a fully transparent ground (0), a translucent rim (200)
and an opaque body (255). "brindle256.png" is 256 pixels high and
"wizard.png" is a tall banner; every other still picture is 72 x 72.
"throbber.gif" is a looping animation. "default-background.jpg" is the home
screen's default background: a soft gradient with a faint weave.

The output depends only on this script and the imaging library: entries are
sorted and carry a fixed date, so running it again gives the same archive.

usage: gen_icons.py [output.zip]    (default: resources/icons.zip)
"""
import hashlib
import io
import os
import sys
import zipfile

from PIL import Image, ImageDraw

# The picture names the type catalogue and the windows use.
TYPE_PICTURES = [
    "alarm", "album", "book", "bookmark", "business", "checklist", "contact", "event", "favorite",
    "file", "photo", "hyperlink", "group", "map", "movie", "musicalnote", "stickynote", "notebook",
    "cardboardbox", "apron", "restaurant", "tv", "task", "wine", "everything",
]
GUI_PICTURES = [
    "circle0", "circle1", "circle2", "circle3", "circle4", "circle5", "circle6", "circle7", "circle8",
    "circle9", "circleplus", "edit", "refresh", "bold", "italic", "underline", "leftjustify", "center",
    "rightjustify", "numberedlist", "bulletlist", "link", "unlink", "image", "flagged", "alerts",
    "corkboard", "tags", "todo_unchecked", "todo_checked", "brindle", "brindle256", "trashcan",
    "shredder", "ellipses", "paperclip", "grip", "circle_checked", "circle_unchecked",
    "notebooktagpaperclip", "no", "homebutton", "addbutton", "editbutton", "missing",
]
WINDOW_PICTURES = ["wizard"]

RIM_ALPHA = 200
FIXED_DATE = (1980, 1, 1, 0, 0, 0)

# 5 x 7 glyphs for the letters and digits drawn on the badges.
FONT = {
    "0": "01110100011001110101110011000101110", "1": "00100011000010000100001000010001110",
    "2": "01110100010000100010001000100011111", "3": "11110000010000101110000010000111110",
    "4": "00010001100101010010111110001000010", "5": "11111100001111000001000011000101110",
    "6": "00110010001000011110100011000101110", "7": "11111000010001000100010000100001000",
    "8": "01110100011000101110100011000101110", "9": "01110100011000101111000010001001100",
    "+": "00000001000010011111001000010000000", "?": "01110100010000100010001000000000100",
    "A": "01110100011000111111100011000110001", "B": "11110100011000111110100011000111110",
    "C": "01110100011000010000100001000101110", "D": "11110100011000110001100011000111110",
    "E": "11111100001000011110100001000011111", "F": "11111100001000011110100001000010000",
    "G": "01110100011000010111100011000101111", "H": "10001100011000111111100011000110001",
    "I": "01110001000010000100001000010001110", "J": "00111000100001000010000101001001100",
    "K": "10001100101010011000101001001010001", "L": "10000100001000010000100001000011111",
    "M": "10001110111010110101100011000110001", "N": "10001100011100110101100111000110001",
    "O": "01110100011000110001100011000101110", "P": "11110100011000111110100001000010000",
    "Q": "01110100011000110001101011001001101", "R": "11110100011000111110101001001010001",
    "S": "01111100001000001110000010000111110", "T": "11111001000010000100001000010000100",
    "U": "10001100011000110001100011000101110", "V": "10001100011000110001100010101000100",
    "W": "10001100011000110101101011010101010", "X": "10001100010101000100010101000110001",
    "Y": "10001100010101000100001000010000100", "Z": "11111000010001000100010001000011111",
    ".": "00000000000000000000000000110001100",
}


def colour(name):
    h = hashlib.sha1(name.encode()).digest()
    # Mid-tone colours, so the white glyph stays readable.
    return tuple(60 + h[i] % 140 for i in range(3))


def label(name):
    if name.startswith("circle") and name[6:] in list("0123456789"):
        return name[6:]
    special = {"circleplus": "9+", "missing": "?", "ellipses": "...", "no": "NO", "everything": "ALL",
               "brindle": "BR", "brindle256": "BR", "wizard": "W"}
    if name in special:
        return special[name]
    return name[:2].upper()


def draw_text(image, text, box, fill):
    """The glyphs of `text`, scaled whole pixels, centred in box (x0, y0, x1, y1)."""
    x0, y0, x1, y1 = box
    glyphs = [FONT.get(c, FONT["?"]) for c in text]
    width_units = 6 * len(glyphs) - 1
    scale = max(1, min((x1 - x0) // width_units, (y1 - y0) // 7))
    left = x0 + ((x1 - x0) - width_units * scale) // 2
    top = y0 + ((y1 - y0) - 7 * scale) // 2
    d = ImageDraw.Draw(image)
    for n, g in enumerate(glyphs):
        for i, bit in enumerate(g):
            if bit == "1":
                gx = left + (n * 6 + i % 5) * scale
                gy = top + (i // 5) * scale
                d.rectangle([gx, gy, gx + scale - 1, gy + scale - 1], fill=fill)


def badge(name, width, height):
    """Transparent ground, a rim of alpha RIM_ALPHA, an opaque body with a glyph."""
    image = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    r, g, b = colour(name)
    m = max(2, min(width, height) // 12)
    rim = max(2, min(width, height) // 18)
    d.rounded_rectangle([m, m, width - 1 - m, height - 1 - m], radius=min(width, height) // 6,
                        fill=(r // 2, g // 2, b // 2, RIM_ALPHA))
    d.rounded_rectangle([m + rim, m + rim, width - 1 - m - rim, height - 1 - m - rim],
                        radius=min(width, height) // 8, fill=(r, g, b, 255))
    inner = m + rim + max(2, min(width, height) // 10)
    draw_text(image, label(name), (inner, inner, width - inner, height - inner), (255, 255, 255, 255))
    return image


def png(image):
    out = io.BytesIO()
    image.save(out, "PNG", optimize=False)
    return out.getvalue()


def throbber():
    frames = []
    for k in range(8):
        f = Image.new("RGBA", (32, 32), (0, 0, 0, 0))
        d = ImageDraw.Draw(f)
        for i in range(8):
            shade = 255 - 28 * ((i - k) % 8)
            d.pieslice([2, 2, 29, 29], i * 45, i * 45 + 30, fill=(shade, shade, shade, 255))
        frames.append(f.convert("P", palette=Image.ADAPTIVE, colors=32))
    out = io.BytesIO()
    frames[0].save(out, "GIF", save_all=True, append_images=frames[1:], duration=100, loop=0)
    return out.getvalue()


def background():
    w, h = 640, 480
    im = Image.new("RGB", (w, h))
    px = im.load()
    for y in range(h):
        t = y / (h - 1)
        for x in range(w):
            weave = 6 if ((x + y) // 24 + (x - y) // 24) % 2 == 0 else 0
            px[x, y] = (int(214 - 40 * t) + weave, int(208 - 36 * t) + weave, int(196 - 30 * t) + weave)
    out = io.BytesIO()
    im.save(out, "JPEG", quality=85)
    return out.getvalue()


def entries():
    for name in TYPE_PICTURES + GUI_PICTURES:
        size = 256 if name == "brindle256" else 72
        yield name + ".png", png(badge(name, size, size))
    yield "wizard.png", png(badge("wizard", 164, 312))
    yield "throbber.gif", throbber()
    yield "default-background.jpg", background()


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "resources", "icons.zip")
    with zipfile.ZipFile(target, "w") as z:
        for name, data in sorted(entries()):
            info = zipfile.ZipInfo(name, FIXED_DATE)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            z.writestr(info, data)


if __name__ == "__main__":
    main()
