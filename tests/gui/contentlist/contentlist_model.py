# The rows a content list shows, worked out from a storage.sqlite without the
# program: the items of each view from the stored blocks (decoded with the
# item-store tests' decoder), their summaries from the full items, the order
# and group labels from the sort orders' own models, the quick-search filter
# (ASCII letters without case) and the closing "QuickSort" label with the
# "more..." row.
#
# argv[1]: the storage file. stdin: {"locale", "now" (seconds), "types":
# {raw name: {"code", "visible", "dependent", "pos"}}, "display": {code: hex name},
# "views": [{"notebook", "type" (signed), "tag", "order", "filter"}]}.
# Prints one JSON array per view: "L" + label, "I" + identifier, "M".
import ctypes
import ctypes.util
import json
import locale
import os
import sqlite3
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
import sortby_models  # noqa: E402

# The binary form's decoder of the local database's oracle, without its run.
localdb_oracle = type(sys)("localdb_oracle")
with open(os.path.join(HERE, "..", "..", "core", "localdb_oracle.py")) as source:
    exec(source.read().rsplit("main(sys.argv[1])", 1)[0], localdb_oracle.__dict__)

ALL = "all"
UNFILED = localdb_oracle.UNFILED
ALERTS = -65510
EVERYTHING = -1
DUE_TYPES = ("Appointment", "Reminder", "DependentReminder")


def date(text):
    return int(text[6:-2]) if isinstance(text, str) and text.startswith("/Date(") else 0


def summary(u, item, types):
    """The summary of one stored item, in the sort models' row form."""
    p = item.get("properties") or {}
    raw = str(item.get("type", ""))[6:-2]
    due = None
    if raw in DUE_TYPES or (raw == "Task" and p.get("hasDueDate") is True):
        sub = p.get("date")
        due = date(((sub or {}).get("properties") or {}).get("date")) if isinstance(sub, dict) else 0
    tags = sorted({t for t in (p.get("tags") or []) if isinstance(t, str)}, key=lambda s: s.encode())
    return {"u": u, "title": item.get("name") or "", "cr": date(item.get("created")), "mo": date(item.get("modified")),
            "due": due, "ty": types.get(raw, {}).get("code", 0), "raw": raw, "tagset": tags,
            "e": False, "notebooks": notebooks(p)}


def notebooks(p):
    out = []
    for n in p.get("workbooks") or []:
        if isinstance(n, str) and localdb_oracle.CANON.match(n) and n.lower() not in out:
            out.append(n.lower())
    return out or [UNFILED]


def listed(view, items, alerts, types):
    nb, ty, tag = view["notebook"], view["type"], view["tag"]
    listable = [r for r in items.values() if r["raw"] not in ("Workbook", "ZuzedozavUser")]

    def in_notebook(r):
        return nb == ALL or nb in r["notebooks"]
    if tag:
        return [r for r in listable if tag in r["tagset"] and in_notebook(r)]
    if ty == ALERTS:
        return [items[u] for u in alerts if u in items and in_notebook(items[u])]
    if ty == EVERYTHING:
        # A dependent item (a tracking number) shows through its owner only.
        return [r for r in listable if types.get(r["raw"], {}).get("visible") and
                not types.get(r["raw"], {}).get("dependent") and in_notebook(r)]
    return [r for r in listable if r["ty"] == (ty & 0xFFFFFFFF) and in_notebook(r)]


def rows(view, chosen, data, fold):
    order, wanted = view["order"], view["filter"].encode().lower()
    pos = {str(k): v for k, v in data["pos"].items()}
    chosen = sorted(chosen, key=lambda r: sortby_models.keys(r, order, pos, fold))
    out, prev, hidden = [], None, False

    def lay(r):
        nonlocal prev
        text = sortby_models.label(order, prev, r, data["now"], data["display"])
        if text is not None:
            out.append("L" + text)
        out.append("M" if r["e"] else "I" + r["u"])
        prev = r
    for r in chosen:
        # bytes.lower() folds ASCII letters only.
        if wanted and wanted not in r["title"].encode().lower():
            hidden = True
            continue
        lay(r)
    if hidden:
        lay({"e": True, "title": "more...", "ty": -65500 & 0xFFFFFFFF, "tagset": [], "cr": 0, "mo": 0, "due": None})
    return out


def main(path):
    data = json.load(sys.stdin)
    locale.setlocale(locale.LC_CTYPE, data["locale"])
    libc = ctypes.CDLL(ctypes.util.find_library("c"))
    libc.towlower.restype = ctypes.c_uint32
    libc.towlower.argtypes = [ctypes.c_uint32]
    types = data["types"]
    data["pos"] = {str(t["code"]): t["pos"] for t in types.values()}
    c = sqlite3.connect(path)
    items = {}
    for u, js, ov in c.execute("SELECT uuid, json, override FROM blocks"):
        blob = ov if ov is not None else js
        item = localdb_oracle.decode(blob) if blob is not None else None
        if isinstance(item, dict) and not item.get("deleted"):
            items[u] = summary(u, item, types)
    alerts = [u for (u,) in c.execute("SELECT uuid FROM activealerts ORDER BY key")]
    for view in data["views"]:
        print(json.dumps(rows(view, listed(view, items, alerts, types), data, libc.towlower)))


if __name__ == "__main__":
    main(sys.argv[1])
