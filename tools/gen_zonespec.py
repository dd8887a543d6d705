#!/usr/bin/env python3
"""Writes resources/date_time_zonespec.csv, the program's zone database in the
CSV form that Boost.Date_Time's tz_database loads, from the system's tzdata.

Every TZif file (version 2 and later) ends with a POSIX TZ rule for the times
after its table; that rule gives every column. Run after a tzdata update:

    python3 tools/gen_zonespec.py [--zoneinfo /usr/share/zoneinfo] [--out FILE]
"""

import argparse
import os
import re
import sys

HEADER = ('"ID","STD ABBR","STD NAME","DST ABBR","DST NAME","GMT offset","DST adjustment",'
          '"DST Start Date rule","Start time","DST End date rule","End time"')

# Folders and files under zoneinfo that are not regions of their own.
SKIP_DIRS = {"posix", "right"}
SKIP_FILES = {"localtime", "posixrules", "Factory"}

NAME = r"(?:<[^>]*>|[A-Za-z]+)"
OFFSET = r"[+-]?\d{1,3}(?::\d{1,2}){0,2}"
RULE = r"M\d{1,2}\.\d\.\d(?:/" + OFFSET + r")?"
POSIX_TZ = re.compile(
    rf"^(?P<std>{NAME})(?P<stdoff>{OFFSET})"
    rf"(?:(?P<dst>{NAME})(?P<dstoff>{OFFSET})?,(?P<start>{RULE}),(?P<end>{RULE}))?$")


def seconds(text):
    """[+-]hh[:mm[:ss]] in seconds, signed as written."""
    sign = -1 if text.startswith("-") else 1
    parts = [int(p) for p in text.lstrip("+-").split(":")]
    parts += [0] * (3 - len(parts))
    return sign * (parts[0] * 3600 + parts[1] * 60 + parts[2])


def duration(secs):
    """The CSV's length of time: a mandatory sign, hh:mm[:ss]."""
    sign = "-" if secs < 0 else "+"
    secs = abs(secs)
    text = f"{sign}{secs // 3600:02d}:{secs // 60 % 60:02d}"
    return text + (f":{secs % 60:02d}" if secs % 60 else "")


def abbrev(name):
    return name[1:-1] if name.startswith("<") else name


def date_rule(rule):
    """Mm.w.d[/time] as the CSV's "week;weekday;month" (week 5 is the last)
    and the time of day (02:00 when not given)."""
    date, _, time = rule.partition("/")
    month, week, day = date[1:].split(".")
    week = "-1" if week == "5" else week
    return f"{week};{day};{month}", duration(seconds(time) if time else 7200)


def footer(path):
    with open(path, "rb") as f:
        data = f.read()
    if not data.startswith(b"TZif") or data[4:5] in (b"\0", b""):
        return None
    return data.rstrip(b"\n").rsplit(b"\n", 1)[-1].decode("ascii")


def row(region, tz):
    m = POSIX_TZ.match(tz)
    if not m:
        raise ValueError(f"{region}: rule not understood: {tz}")
    std = abbrev(m["std"])
    # POSIX offsets count west of UTC; the CSV's count east.
    std_east = -seconds(m["stdoff"])
    fields = [region, std, std, "", "", duration(std_east), "+00:00", "", "", "", ""]
    if m["dst"]:
        dst = abbrev(m["dst"])
        dst_east = -seconds(m["dstoff"]) if m["dstoff"] else std_east + 3600
        start, start_time = date_rule(m["start"])
        end, end_time = date_rule(m["end"])
        fields[3:] = [dst, dst, duration(std_east), duration(dst_east - std_east), start, start_time, end, end_time]
    return ",".join(f'"{f}"' for f in fields)


def regions(root):
    for folder, dirs, files in os.walk(root):
        if folder == root:
            dirs[:] = [d for d in dirs if d not in SKIP_DIRS]
        for name in files:
            path = os.path.join(folder, name)
            region = os.path.relpath(path, root)
            if region in SKIP_FILES:
                continue
            tz = footer(path)
            if tz:
                yield region, tz


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--zoneinfo", default="/usr/share/zoneinfo")
    ap.add_argument("--out", default=os.path.join(here, "..", "resources", "date_time_zonespec.csv"))
    args = ap.parse_args()

    lines = [row(region, tz) for region, tz in sorted(regions(args.zoneinfo))]
    if not lines:
        sys.exit(f"no zone files under {args.zoneinfo}")
    with open(args.out, "w", newline="\n") as f:
        f.write(HEADER + "\n")
        f.write("\n".join(lines) + "\n")
    print(f"{len(lines)} zones written to {os.path.normpath(args.out)}")


if __name__ == "__main__":
    main()
