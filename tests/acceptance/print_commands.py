#!/usr/bin/python3
"""The console commands that only print write nothing: --block and
--dbblock print an item the first run downloaded, --readjson reads a file,
and after each the profile's files and its folder hold the same bytes with
the same modification times. First on the profile as the program leaves it
when it quits and as it leaves it when it is killed while it runs (both
leave the database's log and the log's index beside the file), then with
the file alone, as its last connection leaves it. The commands run
as a person runs them from a terminal: the real program, no display."""

import hashlib
import json
import os
import signal
import sqlite3
import subprocess

import harness
from harness import failure_t

MISSING = "0000abcd-0000-4000-8000-000000000000"


def snapshot(folder):
    """Every entry under `folder` (the folder itself too): its bytes' digest
    (None for a folder) and its modification time."""
    entries = {}
    for top, dirs, files in os.walk(folder):
        for name in [""] + dirs + files:
            path = os.path.join(top, name)
            st = os.lstat(path)
            digest = None
            if os.path.isfile(path):
                with open(path, "rb") as f:
                    digest = hashlib.sha256(f.read()).hexdigest()
            entries[os.path.relpath(path, folder)] = (digest, st.st_mtime_ns)
    return entries


def differences(before, after):
    return sorted("%s: %s" % (name, "made" if name not in before else "gone" if name not in after else
                              "bytes changed" if before[name][0] != after[name][0] else "modification time changed")
                  for name in set(before) | set(after) if before.get(name) != after.get(name))


def console(s, args):
    """One run of the program on the console road (no display); returns
    (status, standard output, standard error)."""
    argv = [os.path.abspath(s.args.program), "--profile=" + harness.PROFILE] + list(args)
    proc = s.group.spawn(argv, env=s.base_env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=s.tmp)
    try:
        out, err = proc.communicate(timeout=harness.WAIT)
    except subprocess.TimeoutExpired:
        proc.kill()
        out, err = proc.communicate(timeout=harness.WAIT)
        raise failure_t("%r did not end within %d s" % (args, harness.WAIT))
    return proc.returncode, out.decode(errors="replace"), err.decode(errors="replace")


def printed_item(item):
    """What --block and --dbblock must print for the served `item`."""
    def check(status, out, err):
        if status != 0:
            raise failure_t("status %r; %s" % (status, err[-800:]))
        printed = json.loads(out)
        if printed.get("uuid") != item["uuid"] or printed.get("name") != item["name"]:
            raise failure_t("printed %r %r" % (printed.get("uuid"), printed.get("name")))
        return True
    return check


def printed(status_wanted, text):
    def check(status, out, err):
        if (status, out) != (status_wanted, text):
            raise failure_t("status %r, printed %r; %s" % (status, out, err[-800:]))
        return True
    return check


def writes_nothing(s, when, commands):
    folder = s.profile_dir()
    for args, expect, check in commands:
        seen = {}

        def run():
            before = snapshot(folder)
            seen["run"] = console(s, args)
            seen["changed"] = differences(before, snapshot(folder))

        def held():
            check(*seen["run"])
            if seen["changed"]:
                raise failure_t("the profile changed: %s" % "; ".join(seen["changed"]))
            return True
        s.step("%s: %s" % (when, " ".join(args)), expect + "; every file and folder of the profile as it was",
               held, action=run, timeout=5)


def scenario(s):
    frame = harness.authorise(s)
    harness.home_shows_notebooks(s, frame)
    s.step("the first round ends", "the round's end in the log", lambda: harness.sync_round_done(s.program),
           timeout=120)
    s.quit_checked("Ctrl+Q", lambda: s.key("ctrl+q", into=frame), timeout=20)

    stored = {row[0] for row in s.db("SELECT uuid FROM blocks")}
    served = [i for i in s.standin.account()["items"]
              if not i.get("deleted") and i.get("name") and harness.bare_uuid(i["uuid"]) in stored]
    if not served:
        raise failure_t("no served item with a name is stored")
    item = served[0]
    ident = harness.bare_uuid(item["uuid"])
    good = os.path.join(s.tmp, "good.json")
    with open(good, "w") as f:
        json.dump({"a": [1, 2]}, f)
    commands = [
        (["--block", ident], "the item %r as a block" % item["name"], printed_item(item)),
        (["--dbblock", ident], "the item %r as its record" % item["name"], printed_item(item)),
        (["--block", MISSING], "not in database", printed(0, "Item %s not in database.\n" % MISSING)),
        (["--readjson=" + good], "the file read", printed(255, "JSON data apparently okay.\n")),
    ]
    writes_nothing(s, "after Ctrl+Q", commands)

    # Killed while it runs: the database's log and its index stay beside it.
    program = s.launch()
    # The first authorised start asks before the weekly update check.
    harness.decline_update_check(s, "start again")
    s.step("start again", "the main frame active", lambda: s.is_active(harness.FRAME_TITLE), timeout=120)
    s.step("its first round ends", "the round's end in the log", lambda: harness.sync_round_done(program),
           timeout=120)
    base = os.path.join(s.profile_dir(), "storage.sqlite")
    s.step("SIGKILL", "the program gone, the database's -wal and -shm left",
           lambda: program.status is not None and os.path.exists(base + "-wal") and os.path.exists(base + "-shm"),
           action=lambda: program.proc.send_signal(signal.SIGKILL), timeout=15,
           seen=lambda: "status %r, %r" % (program.status, sorted(os.listdir(s.profile_dir()))))
    writes_nothing(s, "after SIGKILL", commands)

    # Closed by its last connection: no log beside the file (the program's
    # quit leaves its log, as a kill does).
    with sqlite3.connect(base) as c:
        c.execute("SELECT count(*) FROM blocks").fetchone()
    c.close()
    s.step("the database closed by its last connection", "no -wal or -shm beside it",
           lambda: not os.path.exists(base + "-wal") and not os.path.exists(base + "-shm"), timeout=5)
    writes_nothing(s, "closed", commands)


harness.main(scenario)
