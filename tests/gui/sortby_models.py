# The sort orders' rules written independently of the program: age groups
# with datetime, the orders as sort keys (ranks), the labels of a walk over
# rows in a given order. Case folding of tags is the C library's towlower in
# the locale the program runs in (ctypes), as the program's code-point
# comparison ignoring case uses it. Input on stdin, mode in argv[1].
import ctypes, ctypes.util, json, locale, sys
from datetime import datetime, timedelta, timezone

EPOCH = datetime(1970, 1, 1, tzinfo=timezone.utc)
PAST = ["In the last 24 hours", "Yesterday", "Two days ago", "Three days ago", "Earlier this week",
        "Last week", "Earlier this month", "Last month"] + \
       ["Last " + m for m in ["January", "February", "March", "April", "May", "June", "July", "August",
                              "September", "October", "November", "December"]] + ["More than a year ago"]
FUTURE = ["In the next 24 hours", "Tomorrow", "Two days from now", "Three days from now", "Later this week",
          "Next week", "Later this month", "Next month"] + \
         ["Next " + m for m in ["January", "February", "March", "April", "May", "June", "July", "August",
                                "September", "October", "November", "December"]] + ["More than a year from now"]
AGE = PAST + FUTURE


def group(t, now):
    T, N = EPOCH + timedelta(seconds=t), EPOCH + timedelta(seconds=now)
    future = t > now
    earlier, later = (N, T) if future else (T, N)
    d = (later.date() - earlier.date()).days
    if d < 14:
        if abs(t - now) < 86400:
            g = 0
        else:
            g = 1 if d < 2 else 2 if d < 3 else 3 if d < 4 else 4 if d < 7 else 5
    elif d > 365:
        g = 20
    else:
        months = (later.year * 12 + later.month) - (earlier.year * 12 + earlier.month)
        g = 6 if months == 0 else 7 if months == 1 else 7 + T.month
    return (21 if future else 0) + g


def seconds(ms):
    return -((-ms) // 1000) if ms < 0 else ms // 1000


def row(r):
    r["title"] = bytes.fromhex(r["t"]).decode("utf-8")
    r["tagset"] = sorted((bytes.fromhex(x).decode("utf-8") for x in r["tags"]), key=lambda s: s.encode())
    return r


def keys(r, order, pos, fold):
    title = r["title"].encode()
    if order == 0:
        return (-r["cr"],)
    if order == 1:
        return (-r["mo"],)
    if order == 2:
        return (0, r["due"], title) if r["due"] is not None else (1, 0, title)
    if order == 3:
        return (title,)
    if order == 4:
        return (pos[str(r["ty"])], r["ty"], title)
    tags = r["tagset"]
    return (0 if tags else 1, [tuple(fold(ord(c)) for c in t) for t in tags], title)


def title_group(t):
    for c in t:
        if c in " \t":
            continue
        o = ord(c)
        if 65 <= o <= 90 or 48 <= o <= 57 or o >= 128:
            return o
        if 97 <= o <= 122:
            return o - 32
        return 0
    return 0


def label(order, prev, cur, now, display):
    if cur["e"] and (prev is None or not prev["e"]):
        return "QuickSort"
    if order in (0, 1):
        f = "cr" if order == 0 else "mo"
        g = group(seconds(cur[f]), now)
        if prev is None:
            return AGE[g]
        return None if group(seconds(prev[f]), now) == g else AGE[g]
    if order == 2:
        if prev is None:
            return AGE[group(seconds(cur["due"]), now)] if cur["due"] is not None else None
        a, b = prev["due"], cur["due"]
        if a is not None and b is not None:
            g = group(seconds(b), now)
            return None if group(seconds(a), now) == g else AGE[g]
        return "No due date" if (a is None) != (b is None) else None
    if order == 3:
        g = title_group(cur["title"])
        if prev is not None and title_group(prev["title"]) == g:
            return None
        return chr(g) if g else "Other"
    if order == 4:
        if prev is not None and prev["ty"] == cur["ty"]:
            return None
        return bytes.fromhex(display[str(cur["ty"])]).decode("utf-8")
    if prev is not None and prev["tagset"] == cur["tagset"]:
        return None
    return " * ".join(cur["tagset"]) if cur["tagset"] else "(No tags)"


def main():
    mode = sys.argv[1]
    data = json.load(sys.stdin)
    if mode == "age":
        for t, now in data:
            print(group(t, now))
        return
    if mode == "rank":
        locale.setlocale(locale.LC_CTYPE, data["locale"])
        libc = ctypes.CDLL(ctypes.util.find_library("c"))
        libc.towlower.restype = ctypes.c_uint32
        libc.towlower.argtypes = [ctypes.c_uint32]
        fold = libc.towlower
        for case in data["cases"]:
            rows = [row(r) for r in case]
            for order in range(6):
                ks = [keys(r, order, data["pos"], fold) for r in rows]
                ordered = sorted({repr(k): k for k in ks}.values())
                rank = {repr(k): i for i, k in enumerate(ordered)}
                print(" ".join(str(rank[repr(k)]) for k in ks))
        return
    if mode == "label":
        for case in data["cases"]:
            rows = [row(r) for r in case["rows"]]
            out, prev = [], None
            for r in rows:
                text = label(case["order"], prev, r, data["now"], data["display"])
                out.append("-" if text is None else "h" + text.encode().hex())
                prev = r
            print(" ".join(out))


if __name__ == "__main__":
    main()
