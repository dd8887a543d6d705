"""What the screen shows, read by tesseract: the session's words, text,
find_text and shows, and the word comparison they use."""

import difflib
import hashlib
import os
import re
import subprocess

from PIL import Image

from .base import WAIT


def norm(text):
    """A word as the screen's words are compared: lower-case letters and
    digits only, a "|" read as the "i" it mostly is."""
    return re.sub(r"[^a-z0-9]", "", text.lower().replace("|", "i"))


def like(a, b):
    return a == b or (len(a) > 3 and difflib.SequenceMatcher(None, a, b).ratio() >= 0.8)


class reader_t:
    """The session's screen-reading half: its words, text, find_text and
    shows, read through its image, tmp folder, base_env and OCR cache."""

    def words(self, window=None, ink="dark"):
        """The words tesseract reads on the screen or in a window: dicts with
        text, line (a key) and box (x, y, w, h on the screen). `ink`: "dark"
        reads only dark ink (text on patterned backgrounds reads better so),
        "light" only white ink (text on coloured tiles), "any" every shade."""
        origin = window.geometry()[:2] if window is not None else (0, 0)
        picture = self.image(window)
        # Polling reads the same picture again and again: each picture is read once.
        key = (ink, picture.size, hashlib.blake2b(picture.tobytes(), digest_size=16).digest())
        if key in self._ocr_cache:
            self._ocr_cache[key] = self._ocr_cache.pop(key)
            return [dict(w, box=(origin[0] + w["box"][0], origin[1] + w["box"][1]) + w["box"][2:])
                    for w in self._ocr_cache[key]]
        scale = 3  # small interface text reads better enlarged
        picture = picture.convert("L").resize((picture.width * scale, picture.height * scale), Image.LANCZOS)
        if ink == "dark":
            picture = picture.point(lambda v: 0 if v < 110 else 255)
        elif ink == "light":
            picture = picture.point(lambda v: 0 if v > 200 else 255)
        path = os.path.join(self.tmp, "ocr.png")
        picture.save(path)
        # Sparse text suits windows of labels; white text on tiles reads as a block.
        psm = "6" if ink == "light" else "11"
        out = subprocess.run(["tesseract", path, "stdout", "--psm", psm, "tsv"], capture_output=True, text=True,
                             timeout=WAIT, env=self.base_env)
        found = []
        for row in out.stdout.splitlines()[1:]:
            cells = row.split("\t")
            if len(cells) < 12 or not cells[11].strip():
                continue
            left, top, width, height = (int(c) // scale for c in cells[6:10])
            found.append({"text": cells[11].strip(), "line": tuple(cells[1:5]), "box": (left, top, width, height)})
        if out.returncode == 0:
            self._ocr_cache[key] = found
            while len(self._ocr_cache) > 64:
                del self._ocr_cache[next(iter(self._ocr_cache))]
        return [dict(w, box=(origin[0] + w["box"][0], origin[1] + w["box"][1]) + w["box"][2:]) for w in found]

    def text(self, window=None):
        """What the screen shows, line by line (" / " between lines), for reports."""
        lines = {}
        for w in self.words(window, ink="any"):
            lines.setdefault(w["line"], []).append(w["text"])
        return " / ".join(" ".join(words) for words in lines.values())

    def find_text(self, phrase, window=None, words=None):
        """Where the screen shows `phrase` (words in a row of one line, each
        read closely enough), or None; read in dark ink, then light, then any."""
        wanted = [norm(t) for t in phrase.split() if norm(t)]
        readings = [words] if words is not None else [lambda ink=ink: self.words(window, ink)
                                                      for ink in ("dark", "light", "any")]
        for reading in readings:
            lines = {}
            for w in reading() if callable(reading) else reading:
                if norm(w["text"]):
                    lines.setdefault(w["line"], []).append(w)
            for line in lines.values():
                for start in range(len(line) - len(wanted) + 1):
                    run = line[start:start + len(wanted)]
                    if all(like(a, norm(b["text"])) for a, b in zip(wanted, run)):
                        x0 = min(b["box"][0] for b in run)
                        y0 = min(b["box"][1] for b in run)
                        x1 = max(b["box"][0] + b["box"][2] for b in run)
                        y1 = max(b["box"][1] + b["box"][3] for b in run)
                        return (x0, y0, x1 - x0, y1 - y0)
        return None

    def shows(self, phrase, window=None):
        return self.find_text(phrase, window) is not None
