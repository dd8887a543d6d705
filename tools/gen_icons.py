#!/usr/bin/python3
"""Builds resources/icons.zip, the program's pictures, from the Adwaita icon theme.

Every picture comes from the theme Debian installs under /usr/share/icons/Adwaita
(package adwaita-icon-theme; licence in tools/icons/LICENSE-adwaita): the
largest PNG the theme has of an icon, full-colour first, scaled with Pillow to
the size the program reads. The theme's symbolic icons are black shapes on a
transparent ground; they are painted in one colour here. A few pictures join
two theme icons into one (a list with a tick is a checklist). Pictures the
theme has nothing for are drawn: the count circles, the price tag, the wine
glass, the program's own mark and the wizard's banner, the busy animation and
the home screen's background. tools/icons/mapping.txt lists the choice for
every picture, written from MAPPING below.

Sizes: "brindle256.png" is 256 x 256, "wizard.png" is 164 x 312, every other
still picture is 72 x 72, all RGBA PNG. "throbber.gif" is a looping animation,
"default-background.jpg" a 640 x 480 picture.

The output depends only on this script, the theme's files and Pillow: entries
are sorted, carry a fixed date, and the encoders run with fixed settings, so
running it again gives the same archive. The archive is committed; the test
that regenerates it and compares the pixels shows when the theme or the
script has changed.

usage: gen_icons.py [output.zip] [--mapping mapping.txt]
       (defaults: resources/icons.zip; the mapping file is written only when asked)
"""
import io
import os
import sys
import zipfile

from PIL import Image, ImageDraw

THEME = "/usr/share/icons/Adwaita"
SIZES = ["512x512", "256x256", "96x96", "64x64", "48x48", "32x32", "24x24", "16x16"]
FIXED_DATE = (1980, 1, 1, 0, 0, 0)
SIDE = 72

# The picture names the type catalogue and the windows use.
TYPE_PICTURES = [
    "alarm", "album", "book", "bookmark", "business", "checklist", "contact", "event", "favorite",
    "file", "photo", "hyperlink", "group", "map", "movie", "video", "musicalnote", "stickynote", "notebook",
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

INK = (46, 52, 54)  # the theme's own dark grey, for the toolbar's symbolic shapes

# picture -> (how, theme icon(s), colour for a symbolic icon, why)
#   "icon":   one theme icon; "symbolic": a symbolic one in the colour given;
#   "join":   a function of this script that joins theme icons;
#   "drawn":  drawn here, nothing in the theme fits.
MAPPING = {
    "alarm": ("symbolic", "alarm-symbolic", (192, 28, 40), "alarm clock"),
    "album": ("icon", "media-optical", None, "a disc"),
    "book": ("icon", "accessories-dictionary", None, "an open book"),
    "bookmark": ("icon", "bookmark-new", None, "a bookmark ribbon"),
    "business": ("icon", "contact-new", None, "a business card"),
    "checklist": ("join", "x-office-document + emblem-default", None, "a page with a tick"),
    "contact": ("icon", "x-office-address-book", None, "an address book"),
    "event": ("icon", "x-office-calendar", None, "a calendar page"),
    "favorite": ("icon", "starred", None, "a star"),
    "file": ("icon", "text-x-generic", None, "a document page"),
    "photo": ("icon", "emblem-photos", None, "photographs"),
    "hyperlink": ("icon", "web-browser", None, "a globe with a pointer"),
    "group": ("icon", "emblem-documents", None, "a stack of pages"),
    "map": ("icon", "mark-location", None, "a map pin"),
    "movie": ("icon", "video-x-generic", None, "a film frame with a play mark"),
    "video": ("icon", "camera-video", None, "a video camera"),
    "musicalnote": ("icon", "audio-x-generic", None, "a musical note"),
    "stickynote": ("icon", "accessories-text-editor", None, "a notepad and pencil"),
    "notebook": ("icon", "folder-documents", None, "a folder holding a page"),
    "cardboardbox": ("icon", "emblem-package", None, "a taped cardboard box"),
    "apron": ("join", "text-x-generic + emoji-food-symbolic", None, "a recipe card: a page with fork and knife"),
    "restaurant": ("symbolic", "emoji-food-symbolic", (152, 65, 6), "fork and knife"),
    "tv": ("icon", "video-display", None, "a screen"),
    "task": ("symbolic", "checkbox-checked-symbolic", (26, 95, 180), "a ticked box, as the task rows show"),
    "wine": ("drawn", "", None, "a wine glass"),
    "everything": ("symbolic", "view-app-grid-symbolic", (229, 165, 10), "a grid of all kinds"),
    "edit": ("symbolic", "document-edit-symbolic", INK, "a pencil"),
    "refresh": ("symbolic", "view-refresh-symbolic", INK, "a circular arrow"),
    "bold": ("symbolic", "format-text-bold-symbolic", INK, "a bold letter"),
    "italic": ("symbolic", "format-text-italic-symbolic", INK, "a slanted letter"),
    "underline": ("symbolic", "format-text-underline-symbolic", INK, "an underlined letter"),
    "leftjustify": ("symbolic", "format-justify-left-symbolic", INK, "lines flush left"),
    "center": ("symbolic", "format-justify-center-symbolic", INK, "lines centred"),
    "rightjustify": ("symbolic", "format-justify-right-symbolic", INK, "lines flush right"),
    "numberedlist": ("symbolic", "view-list-ordered-symbolic", INK, "lines numbered 1 2 3"),
    "bulletlist": ("symbolic", "view-list-bullet-symbolic", INK, "lines with bullets"),
    "link": ("symbolic", "insert-link-symbolic", INK, "a chain link"),
    "unlink": ("join", "insert-link-symbolic + a red stroke", None, "a chain link struck through"),
    "image": ("symbolic", "insert-image-symbolic", INK, "a framed picture"),
    "flagged": ("icon", "emblem-favorite", None, "a heart: liked"),
    "alerts": ("symbolic", "preferences-system-notifications-symbolic", (229, 165, 10), "a bell"),
    "corkboard": ("icon", "x-office-presentation", None, "a board on a stand"),
    "tags": ("drawn", "", None, "a price tag with its hole"),
    "todo_unchecked": ("symbolic", "checkbox-symbolic", INK, "an empty box"),
    "todo_checked": ("symbolic", "checkbox-checked-symbolic", INK, "a ticked box"),
    "brindle": ("drawn", "", None, "the program's own mark"),
    "brindle256": ("drawn", "", None, "the program's own mark, large"),
    "trashcan": ("icon", "user-trash", None, "a waste bin: out of the notebook"),
    "shredder": ("icon", "edit-delete", None, "a red cross: deleted for good"),
    "ellipses": ("symbolic", "view-more-horizontal-symbolic", INK, "three dots"),
    "paperclip": ("icon", "mail-attachment", None, "a paper clip"),
    "grip": ("symbolic", "list-drag-handle-symbolic", INK, "a drag handle of dots"),
    "circle_checked": ("icon", "emblem-default", None, "a green disc with a white tick"),
    "circle_unchecked": ("symbolic", "radio-symbolic", (119, 118, 123), "an empty ring"),
    "notebooktagpaperclip": ("join", "folder-documents + tag + mail-attachment", None,
                             "notebook, tag and clip together"),
    "no": ("icon", "process-stop", None, "a stop sign"),
    "homebutton": ("symbolic", "go-home-symbolic", INK, "a house"),
    "addbutton": ("icon", "list-add", None, "a plus"),
    "editbutton": ("symbolic", "text-editor-symbolic", INK, "a page with a pencil"),
    "missing": ("icon", "image-missing", None, "the theme's missing picture"),
    "wizard": ("drawn", "", None, "a tall banner with the program's mark and a globe (web-browser)"),
}
for _k in range(10):
    MAPPING["circle%d" % _k] = ("drawn", "", None, "a red disc with the digit %d" % _k)
MAPPING["circleplus"] = ("drawn", "", None, "a red disc with 9+")


# ---- the theme

def theme_file(name):
    """The largest PNG of icon `name`: full-colour first, then the symbolic form."""
    for suffix in (".png", ".symbolic.png"):
        for size in SIZES:
            folder = os.path.join(THEME, size)
            if not os.path.isdir(folder):
                continue
            for context in sorted(os.listdir(folder)):
                path = os.path.join(folder, context, name + suffix)
                if os.path.isfile(path):
                    return path
    raise SystemExit("gen_icons.py: the theme has no icon '%s' (is adwaita-icon-theme installed?)" % name)


def theme_icon(name, side):
    image = Image.open(theme_file(name)).convert("RGBA")
    if image.size != (side, side):
        image = image.resize((side, side), Image.LANCZOS)
    return image


def painted(image, rgb):
    """A symbolic shape in one colour. Some shapes (the empty box and ring) come
    translucent, for the toolkit to paint faint; here every shape's strongest
    pixel is made opaque, so empty and ticked boxes are equally dark."""
    alpha = image.getchannel("A")
    top = alpha.getextrema()[1] or 255
    out = Image.new("RGBA", image.size, rgb + (0,))
    out.putalpha(alpha.point(lambda a: min(255, (a * 255 + top // 2) // top)))
    return out


def symbolic(name, rgb, side=SIDE, inset=6):
    """Symbolic icons fill their box; an inset gives them the margin full-colour icons have."""
    canvas = Image.new("RGBA", (side, side), (0, 0, 0, 0))
    inner = side - 2 * inset
    canvas.alpha_composite(painted(theme_icon(name, inner), rgb), (inset, inset))
    return canvas


# ---- drawn here

RED_DISC = (192, 28, 40)

# 5 x 7 glyphs for the count circles and the program's mark.
FONT = {
    "0": "01110100011001110101110011000101110", "1": "00100011000010000100001000010001110",
    "2": "01110100010000100010001000100011111", "3": "11110000010000101110000010000111110",
    "4": "00010001100101010010111110001000010", "5": "11111100001111000001000011000101110",
    "6": "00110010001000011110100011000101110", "7": "11111000010001000100010000100001000",
    "8": "01110100011000101110100011000101110", "9": "01110100011000101111000010001001100",
    "+": "00000001000010011111001000010000000", "B": "11110100011000111110100011000111110",
}


def draw_text(image, text, box, fill):
    """The glyphs of `text`, scaled whole pixels, centred in box (x0, y0, x1, y1)."""
    x0, y0, x1, y1 = box
    glyphs = [FONT[c] for c in text]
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


def supersampled(draw, side, factor=4):
    """Draws at `factor` times the size and scales down, for smooth edges."""
    big = Image.new("RGBA", (side * factor, side * factor), (0, 0, 0, 0))
    draw(big, ImageDraw.Draw(big), factor)
    return big.resize((side, side), Image.LANCZOS)


def count_circle(text):
    def draw(im, d, f):
        d.ellipse([4 * f, 4 * f, 68 * f - 1, 68 * f - 1], fill=(255, 255, 255, 255))
        d.ellipse([7 * f, 7 * f, 65 * f - 1, 65 * f - 1], fill=RED_DISC + (255,))
    image = supersampled(draw, SIDE)
    inset = 20 if len(text) == 1 else 16
    draw_text(image, text, (inset, 20, SIDE - inset, SIDE - 20), (255, 255, 255, 255))
    return image


def wine_glass():
    def draw(im, d, f):
        glass = (186, 189, 182, 255)
        wine = (128, 20, 44, 255)
        d.chord([16 * f, -2 * f, 56 * f, 46 * f], 0, 180, fill=glass)        # the bowl
        d.rectangle([16 * f, 8 * f, 56 * f, 22 * f], fill=glass)
        d.chord([19 * f, 4 * f, 53 * f, 43 * f], 0, 180, fill=wine)          # the wine in it
        d.rectangle([19 * f, 20 * f, 53 * f, 24 * f], fill=wine)
        d.rectangle([34 * f, 43 * f, 38 * f, 62 * f], fill=glass)            # the stem
        d.ellipse([20 * f, 60 * f, 52 * f, 68 * f], fill=glass)             # the foot
    return supersampled(draw, SIDE)


def price_tag(side=SIDE):
    def draw(im, d, f):
        s = side / 72.0
        p = lambda x, y: (x * s * f, y * s * f)
        body = [p(8, 36), p(30, 12), p(64, 12), p(64, 60), p(30, 60)]
        d.polygon(body, fill=(201, 112, 0, 255))
        inner = [p(12, 36), p(32, 15), p(61, 15), p(61, 57), p(32, 57)]
        d.polygon(inner, fill=(246, 211, 45, 255))
        d.ellipse([p(21, 31)[0], p(21, 31)[1], p(31, 41)[0], p(31, 41)[1]], fill=(0, 0, 0, 0))
        d.line([p(38, 28), p(56, 28)], fill=(201, 112, 0, 255), width=int(4 * s * f))
        d.line([p(38, 44), p(52, 44)], fill=(201, 112, 0, 255), width=int(4 * s * f))
    return supersampled(draw, side)


def brindle_mark(side):
    """The program's own mark: a striped brown tile with a B. The middle of its
    left half stays one flat colour, as small scaled copies are checked there."""
    def draw(im, d, f):
        s = side * f
        d.rounded_rectangle([s // 24, s // 24, s - 1 - s // 24, s - 1 - s // 24], radius=s // 6,
                            fill=(99, 69, 44, 200))
        d.rounded_rectangle([s // 12, s // 12, s - 1 - s // 12, s - 1 - s // 12], radius=s // 8,
                            fill=(152, 106, 68, 255))
        stripe = (120, 82, 52, 255)
        for k in range(4):
            x = s * (0.56 + 0.09 * k)
            d.polygon([(x, s * 0.12), (x + s * 0.04, s * 0.12), (x + s * 0.04 - s * 0.08, s * 0.88),
                       (x - s * 0.08, s * 0.88)], fill=stripe)
    image = supersampled(draw, side, 2 if side > 100 else 4)
    draw_text(image, "B", (side * 7 // 16, side // 4, side * 13 // 16, side * 3 // 4), (255, 255, 255, 255))
    return image


def wizard_banner():
    w, h = 164, 312
    image = Image.new("RGBA", (w, h))
    px = image.load()
    for y in range(h):
        t = y / (h - 1)
        for x in range(w):
            px[x, y] = (int(53 + 40 * t), int(132 - 40 * t), int(228 - 80 * t), 255)
    image.alpha_composite(theme_icon("web-browser", 96), ((w - 96) // 2, 40))
    image.alpha_composite(brindle_mark(96), ((w - 96) // 2, 176))
    return image


# ---- joined from theme icons

def checklist():
    image = theme_icon("x-office-document", SIDE)
    image.alpha_composite(theme_icon("emblem-default", 40), (30, 30))
    return image


def recipe():
    image = theme_icon("text-x-generic", SIDE)
    image.alpha_composite(painted(theme_icon("emoji-food-symbolic", 36), (152, 65, 6)), (30, 30))
    return image


def unlink():
    image = symbolic("insert-link-symbolic", INK)
    d = ImageDraw.Draw(image)
    d.line([(14, 60), (58, 12)], fill=(255, 255, 255, 255), width=9)
    d.line([(14, 60), (58, 12)], fill=(192, 28, 40, 255), width=5)
    return image


def notebook_tag_paperclip():
    image = Image.new("RGBA", (SIDE, SIDE), (0, 0, 0, 0))
    image.alpha_composite(theme_icon("folder-documents", 44), (0, 2))
    image.alpha_composite(price_tag(36), (34, 34))
    image.alpha_composite(theme_icon("mail-attachment", 36), (36, 0))
    return image


def picture(name):
    how, icon, rgb, _ = MAPPING[name]
    if how == "icon":
        return theme_icon(icon, SIDE)
    if how == "symbolic":
        return symbolic(icon, rgb)
    joined = {"checklist": checklist, "apron": recipe, "unlink": unlink,
              "notebooktagpaperclip": notebook_tag_paperclip}
    if name in joined:
        return joined[name]()
    if name.startswith("circle"):
        return count_circle("9+" if name == "circleplus" else name[6:])
    drawn = {"wine": wine_glass, "tags": price_tag, "brindle": lambda: brindle_mark(SIDE),
             "brindle256": lambda: brindle_mark(256), "wizard": wizard_banner}
    return drawn[name]()


# ---- the animation and the background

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


def png(image):
    out = io.BytesIO()
    image.save(out, "PNG", optimize=False, compress_level=9)
    return out.getvalue()


def entries():
    for name in TYPE_PICTURES + GUI_PICTURES + WINDOW_PICTURES:
        yield name + ".png", png(picture(name))
    yield "throbber.gif", throbber()
    yield "default-background.jpg", background()


def mapping_text():
    lines = ["# Picture in icons.zip -> what it is made of (Adwaita icon names) -> what it shows.",
             "# icon: a full-colour theme icon; symbolic: a symbolic theme icon in one colour;",
             "# join: theme icons put together; drawn: drawn by tools/gen_icons.py.",
             "# Written by tools/gen_icons.py --mapping; do not edit by hand.", ""]
    for name in TYPE_PICTURES + GUI_PICTURES + WINDOW_PICTURES:
        how, icon, rgb, why = MAPPING[name]
        source = icon
        if how == "icon":
            source = "%s (%s)" % (icon, os.path.relpath(theme_file(icon), THEME))
        elif how == "symbolic":
            source = "%s (%s) in #%02x%02x%02x" % ((icon, os.path.relpath(theme_file(icon), THEME)) + rgb)
        lines.append("%-22s %-9s %s: %s" % (name + ".png", how, source or "-", why))
    return "\n".join(lines) + "\n"


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    args = sys.argv[1:]
    mapping = None
    if "--mapping" in args:
        at = args.index("--mapping")
        mapping = args[at + 1]
        del args[at:at + 2]
    target = args[0] if args else os.path.join(root, "resources", "icons.zip")
    with zipfile.ZipFile(target, "w") as z:
        for name, data in sorted(entries()):
            info = zipfile.ZipInfo(name, FIXED_DATE)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            z.writestr(info, data)
    if mapping:
        with open(mapping, "w") as out:
            out.write(mapping_text())


if __name__ == "__main__":
    main()
