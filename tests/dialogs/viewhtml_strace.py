#!/usr/bin/python3
"""Runs the viewers' HTML test under strace and checks that the process never
opened the picture that the hostile page names on disk.

  viewhtml_strace.py TEST_EXECUTABLE GTEST_FILTER

The probe file is made here and named to the test in BRINDLE_HTML_PROBE_FILE;
the test itself counts connections to its loopback listener. The exit status
is the test's, or 1 when the trace shows the file opened.
"""

import os
import subprocess
import sys
import tempfile


def main():
    exe, test_filter = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as folder:
        probe = os.path.join(folder, "probe-picture.png")
        with open(probe, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n" + bytes(64))
        trace = os.path.join(folder, "trace.txt")
        env = dict(os.environ, BRINDLE_HTML_PROBE_FILE=probe)
        status = subprocess.call(["strace", "-f", "-qq", "-e", "trace=open,openat,openat2,creat,execve",
                                  "-o", trace, exe, "--gtest_filter=" + test_filter], env=env, timeout=300)
        with open(trace, encoding="utf-8", errors="replace") as lines:
            opened = [line.strip() for line in lines if "probe-picture.png" in line and "execve" not in line]
        if opened:
            print("the picture on disk was opened:\n  " + "\n  ".join(opened[:10]), file=sys.stderr)
            return 1
        return status


if __name__ == "__main__":
    sys.exit(main())
