#!/usr/bin/python3
"""Runs a command on an X server of its own with a screen of the given size.

  on_screen.py WIDTHxHEIGHT [NAME=VALUE...] COMMAND [ARGS...]

NAME=VALUE pairs before the command go into its environment. The server picks a free display number (-displayfd) and dies with this
script; the command's exit status is this script's.
"""

import ctypes
import os
import signal
import subprocess
import sys

WAIT = 20  # seconds: the bound of the server's start and end


def _die_with_parent():
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


def main():
    size, command = sys.argv[1], sys.argv[2:]
    extra = {}
    while command and "=" in command[0] and not command[0].startswith("/"):
        name, value = command.pop(0).split("=", 1)
        extra[name] = value
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", size + "x24", "-nolisten", "tcp",
                               "-noreset"], pass_fds=(write,), preexec_fn=_die_with_parent,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    try:
        while not number.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk:
                break
            number += chunk
    finally:
        os.close(read)
    try:
        if not number.strip().isdigit():
            print("Xvfb did not start", file=sys.stderr)
            return 1
        env = dict(os.environ, DISPLAY=":" + number.decode().strip(), **extra)
        env.pop("XAUTHORITY", None)
        return subprocess.call(command, env=env)
    finally:
        server.kill()
        server.wait(timeout=WAIT)


if __name__ == "__main__":
    sys.exit(main())
