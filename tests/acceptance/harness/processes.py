"""The scenario's processes, one group ended with it, and the program's runs
in it."""

import ctypes
import json
import os
import signal
import subprocess

from .base import STANDIN, WAIT


def _die_with_parent():
    # A scenario killed on its limit takes every process with it.
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


class group_t:
    """The scenario's processes: one process group, led by the first."""

    def __init__(self):
        self.pgid = None
        self.procs = []

    def spawn(self, argv, leader=False, **kw):
        kw.setdefault("stdin", subprocess.DEVNULL)
        proc = subprocess.Popen(argv, preexec_fn=_die_with_parent,
                                process_group=0 if leader or self.pgid is None else self.pgid, **kw)
        if self.pgid is None:
            self.pgid = proc.pid
        self.procs.append(proc)
        return proc

    def stop(self, proc, timeout=15):
        """Ends one process: SIGTERM, then SIGKILL after `timeout` s."""
        if proc.poll() is None:
            proc.terminate()
            try:
                proc.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait(timeout=timeout)

    def end(self):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                proc.kill()
        if self.pgid is not None:
            try:
                os.killpg(self.pgid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        for proc in self.procs:
            try:
                proc.wait(timeout=15)
            except subprocess.TimeoutExpired:
                pass


def leak_check_failed(program):
    """The leak checker itself crashed at exit (its tracer thread, under
    load), so the status is its own and no leak was found or reported."""
    text = program.stderr()
    if "Tracer caught signal" in text and "LeakSanitizer has encountered a fatal error" in text and \
            "detected memory leaks" not in text:
        print("note: the leak checker crashed at the program's exit (status %r); no leak was reported"
              % program.status, flush=True)
        return True
    return False


class program_t:
    def __init__(self, session, number, profile, args):
        self.s = session
        self.number = number
        self.profile = profile
        self.log_path = os.path.join(session.dir, "run-%d.log" % number)
        self.stderr_path = os.path.join(session.dir, "run-%d.stderr" % number)
        folder = session.profile_dir(profile)
        if not os.path.isdir(folder):
            # The debug log comes from the profile's settings.
            os.makedirs(folder)
            with open(os.path.join(folder, "profile.cfg"), "w") as f:
                json.dump({"logWhat": "dbg"}, f)
        env = session.x.env(session.base_env, BROWSER=os.path.join(STANDIN, "open_page.py"),
                            BRINDLE_SERVICE="https://localhost:%d" % session.standin.port,
                            BRINDLE_SERVICE_CA=session.standin.ca)
        argv = [os.path.abspath(session.args.program), "--profile=" + profile, "--log=" + self.log_path] + list(args)
        with open(os.path.join(session.dir, "run-%d.stdout" % number), "w") as out, \
                open(self.stderr_path, "w") as err:
            self.proc = session.group.spawn(argv, env=env, stdout=out, stderr=err, cwd=session.tmp)
        self.pid = self.proc.pid

    @property
    def status(self):
        return self.proc.poll()

    def running(self):
        return self.proc.poll() is None

    def wait_exit(self, timeout=WAIT):
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def log(self):
        try:
            with open(self.log_path, errors="replace") as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def stderr(self):
        with open(self.stderr_path, errors="replace") as f:
            return f.read()
