"""A model of the tag editor and the pick-list editor: two click lists and
the remembered values, stepped through the same operations as the dialog.

  twolists_model.py CASE.json   prints one JSON state per step

CASE: {"kind": "tags"|"list", "field": [...], "known": [...] (tags in use,
or the remembered values), "steps": [...]}. A state: {"current": rows,
"other": rows, "remembered": sorted values (lists only)}. Rows are the
entries shown, "(more...)" for the row that stands for hidden ones.

Entries are sorted by their UTF-8 bytes and compared exactly; a filter
matches a substring with ASCII letters compared without case.
"""

import json
import sys

MORE = "(more...)"


def key(text):
    return text.encode("utf-8")


def contains(text, filt):
    return key(filt).upper() in key(text).upper()


class clicklist:
    def __init__(self, entries):
        self.entries = sorted(entries, key=key)
        self.filter = ""
        self.refilter()

    def refilter(self):
        if not self.filter:
            self.visible = list(range(len(self.entries)))
            return
        self.visible = [i for i, e in enumerate(self.entries) if contains(e, self.filter)]
        if len(self.visible) < len(self.entries):
            self.visible.append(-1)

    def rows(self):
        return [self.entries[i] if i >= 0 else MORE for i in self.visible]

    def find(self, text):
        return self.entries.index(text) if text in self.entries else -1

    def insert(self, text):
        self.entries.append(text)
        self.entries.sort(key=key)
        self.refilter()

    def _remove(self, row, index):
        if row >= 0:
            del self.visible[row]
        if index >= 0:
            del self.entries[index]
            self.visible = [v - 1 if v > index else v for v in self.visible]

    def remove_visible(self, row):
        self._remove(row, self.visible[row])

    def remove_anywhere(self, index):
        self._remove(self.visible.index(index) if index in self.visible else -1, index)


def main(path):
    case = json.load(open(path, encoding="utf-8"))
    kind = case["kind"]
    field = case["field"]
    if kind == "tags":
        remembered = None
        held = set(field)
        current = clicklist(list(held))
        other = clicklist([t for t in set(case["known"]) if t not in held])
    else:
        remembered = set(case["known"])
        current = clicklist(list(field))
        other = clicklist([v for v in remembered if v not in set(field)])
    lists = {"current": current, "other": other}
    out = []
    for step in case["steps"]:
        op = step["op"]
        if op == "click":
            here = lists[step["list"]]
            there = other if here is current else current
            row = step["row"]
            if 0 <= row < len(here.visible):
                if here.visible[row] < 0:
                    here.filter = ""
                    here.refilter()
                else:
                    entry = here.entries[here.visible[row]]
                    here.remove_visible(row)
                    there.insert(entry)
        elif op == "type":
            text = step["text"]
            if text:
                if remembered is not None:
                    remembered.add(text)
                index = other.find(text)
                if index >= 0:
                    other.remove_anywhere(index)
                if current.find(text) < 0:
                    current.insert(text)
        elif op == "filter":
            here = lists[step["list"]]
            here.filter = step["text"]
            here.refilter()
        elif op == "remove":
            here = lists[step["list"]]
            row = step["row"]
            if 0 <= row < len(here.visible) and here.visible[row] >= 0 and step["answer"] == "ok":
                value = here.entries[here.visible[row]]
                here.remove_visible(row)
                remembered.discard(value)
        state = {"current": current.rows(), "other": other.rows()}
        if remembered is not None:
            state["remembered"] = sorted(remembered, key=key)
        out.append(state)
    print(json.dumps(out))


if __name__ == "__main__":
    main(sys.argv[1])
