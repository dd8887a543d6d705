#!/usr/bin/python3
"""A model of the home window's tile arithmetic, written from the formulas of
its description: tile geometry, the grid of tiles and the wrapping of a name
with a fixed-width measurer. Reads JSON cases on standard input, one a line,
and prints one JSON answer a line.

  {"kind": "tiles", "w": .., "h": .., "look": .., "client": [cw, ch], "count": n}
    -> {"tile": [w, h], "cell": [w, h], "bar": b, "columns": c, "rows": r,
        "pageRows": p, "virtual": [w, h], "rects": [[x, y, w, h], ...]}
  {"kind": "wrap", "text": "...", "char": cw, "width": w}
    -> {"lines": ["...", ...]}
"""
import json
import sys


def tiles(c):
    w, h = c["w"], c["h"]
    height = max(6 * h, w + w // 4)
    bar = h + h // 2
    width = height if c["look"] == 1 else height * 17 // 22
    cell = [width + width // 5, height + height // 5]
    cw, ch = c["client"]
    n = c["count"]
    columns = max(cw // cell[0], 1)
    rows = (columns + n - 1) // columns
    page = max(ch // cell[1], 1)
    colw = cw // columns if columns < n else cell[0]
    rowh = cell[1]
    # Integer division as C++ does it: toward zero.
    off = [int((colw - width) / 2), int((rowh - height) / 2)]
    rects = []
    for i in range(n):
        col, row = i % columns, i // columns
        rects.append([colw * col + off[0], rowh * row + off[1], width, height])
    return {"tile": [width, height], "cell": cell, "bar": bar, "columns": columns, "rows": rows,
            "pageRows": page, "virtual": [colw * columns, rowh * rows], "rects": rects}


def is_break(ch):
    return ch in "\t\n\r "


def wrap(c):
    text, unit, width = c["text"], c["char"], c["width"]
    n = len(text)

    def fits(s, e):
        return (e - s) * unit <= width

    lines = []
    pos = 0
    while True:
        while pos < n and is_break(text[pos]):
            pos += 1
        if pos >= n:
            break
        s = pos
        good = s
        cand = s
        while True:
            while cand < n and is_break(text[cand]):
                cand += 1
            while cand < n and not is_break(text[cand]):
                cand += 1
            if fits(s, cand):
                if cand == n:
                    lines.append(text[s:cand])
                    pos = cand
                    break
                good = cand
                continue
            if good > s:
                lines.append(text[s:good])
                pos = good
                break
            while cand > s and not fits(s, cand):
                cand -= 1
            if cand == s:
                lines.append(text[s])
                pos = s + 1
            else:
                lines.append(text[s:cand])
                pos = cand
            break
    return {"lines": lines}


def answer(case):
    return tiles(case) if case["kind"] == "tiles" else wrap(case)


if __name__ == "__main__":
    for line in sys.stdin:
        print(json.dumps(answer(json.loads(line)), sort_keys=True))
