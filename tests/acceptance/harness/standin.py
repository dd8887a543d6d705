"""The stand-in service on loopback, as the scenario starts, restarts and
reads it."""

import json
import os
import select
import subprocess
import time
import urllib.request

from .base import failure_t, WAIT


def _has_option(script, option):
    try:
        out = subprocess.run(["/usr/bin/python3", script, "--help"], capture_output=True, text=True, timeout=30)
    except subprocess.TimeoutExpired:
        return False
    return option in out.stdout


class standin_t:
    """The stand-in service on loopback; its recorded requests survive a
    restart in the harness, each start being one epoch."""

    def __init__(self, session):
        self.s = session
        self.folder = session.dir
        self.script = os.path.join(session.args.standin, "standin.py")
        self.has_state = _has_option(self.script, "--state")
        self.state = os.path.join(self.folder, "standin-state.json")
        self.epoch = 0
        self.proc = None
        self.port = None
        self.start()

    def start(self):
        self.epoch += 1
        argv = ["/usr/bin/python3", self.script, "--demo", "--system-data", "--consumer", self.s.consumer,
                "--tls-dir", os.path.join(self.folder, "standin-tls")]
        if self.has_state:
            argv += ["--state", self.state]
        argv += list(self.options)
        err = open(os.path.join(self.folder, "standin-%d.stderr" % self.epoch), "w")
        self.proc = self.s.group.spawn(argv, stdout=subprocess.PIPE, stderr=err, env=self.s.base_env)
        line = b""
        deadline = time.monotonic() + WAIT
        while not line.endswith(b"\n") and time.monotonic() < deadline:
            ready, _, _ = select.select([self.proc.stdout], [], [], 1)
            if ready:
                chunk = os.read(self.proc.stdout.fileno(), 64)
                if not chunk:
                    break
                line += chunk
        if not line.strip().isdigit():
            raise failure_t("the stand-in did not start (see %s)" % err.name)
        self.port = int(line)
        self.ca = os.path.join(self.folder, "standin-tls", "ca.pem")

    def stop(self):
        if self.proc is None:
            return
        try:
            self._save()
        except OSError:
            pass
        self.s.group.stop(self.proc)
        self.proc = None

    def restart(self):
        self.stop()
        self.start()

    # Options given to every start besides the demo account's (relaunch).
    options = ()

    def relaunch(self, *options):
        """Starts the stand-in again on a new account made with these options
        too (e.g. "--bulk", "2000"), kept for its later restarts; before the
        program's first start, as the account then is the one it downloads."""
        self.stop()
        if os.path.exists(self.state):
            os.remove(self.state)
        self.options = tuple(options)
        self.start()

    def _save(self):
        with open(os.path.join(self.folder, "requests-%d.json" % self.epoch), "w") as f:
            json.dump(self.control("requests")["requests"], f, indent=1)

    def control(self, name, body=None):
        data = json.dumps(body).encode() if body is not None else None
        with urllib.request.urlopen("http://127.0.0.1:%d/_standin/%s" % (self.port, name), data=data,
                                    timeout=10) as reply:
            return json.load(reply)

    def mark(self):
        return (self.epoch, len(self.control("requests")["requests"]))

    def requests(self, since=None, path=None):
        """The requests recorded since `since` (a mark) whose path ends with
        `path`; a mark of an earlier start counts from this start."""
        found = self.control("requests")["requests"]
        if since is not None and since[0] == self.epoch:
            found = found[since[1]:]
        return [r for r in found if path is None or r["path"].endswith(path)]

    def account(self):
        return self.control("account")

    def tokens(self):
        return self.control("tokens")

    def notebooks(self):
        return [i["name"] for i in self.account()["items"]
                if i["type"] == "/Type(Workbook)/" and not i.get("deleted")]
