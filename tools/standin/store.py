"""The stand-in's state file (--state FILE): the account and the tokens, so
that a client holding a token and a sync time carries on after a restart.

The file is one JSON object {"format": FORMAT, "version": VERSION,
"saved": ..., "service": {...}, "account": {...}}; it holds token secrets,
so it is written with mode 0600, always whole: a temporary file beside it,
flushed to disk, then renamed over it. A file that cannot be read, or that
an older or newer stand-in wrote, is set aside (renamed to
FILE.unreadable-<time>) with one line on standard error and a new account
starts; nothing of it is taken.
"""

import json
import os
import sys
import threading
import time

FORMAT = "brindle-standin-state"
VERSION = 1


class unreadable_t(Exception):
    pass


def read(path):
    """The stored parts ({"service", "account"}), None when there is no
    file; raises unreadable_t with the reason for any other trouble."""
    try:
        with open(path, "rb") as f:
            raw = f.read()
    except FileNotFoundError:
        return None
    except OSError as e:
        raise unreadable_t(e.strerror or str(e))
    try:
        value = json.loads(raw.decode("utf-8"))
    except (UnicodeDecodeError, ValueError) as e:
        raise unreadable_t("not JSON (%s)" % e)
    if not isinstance(value, dict) or value.get("format") != FORMAT:
        raise unreadable_t("not a stand-in state")
    if value.get("version") != VERSION:
        raise unreadable_t("format version %r, this stand-in reads %d" % (value.get("version"), VERSION))
    if not isinstance(value.get("service"), dict) or not isinstance(value.get("account"), dict):
        raise unreadable_t("parts are missing")
    return value


def set_aside(path, reason):
    """Renames the file out of the way and says so; raises OSError when it
    cannot be moved (then nothing may overwrite it)."""
    stamp = time.strftime("%Y%m%dT%H%M%S")
    target = "%s.unreadable-%s" % (path, stamp)
    n = 1
    while os.path.exists(target):
        n += 1
        target = "%s.unreadable-%s-%d" % (path, stamp, n)
    os.rename(path, target)
    sys.stderr.write("standin: the stored state %s cannot be read (%s); set aside as %s, "
                     "starting a new account\n" % (path, reason, target))
    sys.stderr.flush()
    return target


def write(path, text):
    folder = os.path.dirname(os.path.abspath(path))
    os.makedirs(folder, exist_ok=True)
    temporary = "%s.tmp-%d" % (path, os.getpid())
    fd = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    try:
        os.fchmod(fd, 0o600)
        with os.fdopen(fd, "wb") as f:
            f.write(text.encode("utf-8"))
            f.flush()
            os.fsync(f.fileno())
        os.rename(temporary, path)
    except BaseException:
        try:
            os.unlink(temporary)
        except OSError:
            pass
        raise
    try:
        dirfd = os.open(folder, os.O_RDONLY)
        try:
            os.fsync(dirfd)
        finally:
            os.close(dirfd)
    except OSError:
        pass


class saver_t:
    """Writes the state whenever its revision moved since the last write:
    `revision()` is cheap and called after every request, `parts()` gives
    (service part, account part as JSON text) for a write."""

    def __init__(self, path, revision, parts):
        self.path = path
        self.revision = revision
        self.parts = parts
        self.lock = threading.Lock()
        self.written = None

    def save(self, force=False):
        with self.lock:
            revision = self.revision()
            if not force and revision == self.written:
                return
            service, account_text = self.parts()
            text = '{"format": %s, "version": %d, "saved": %s, "service": %s, "account": %s}\n' % (
                json.dumps(FORMAT), VERSION, json.dumps(time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime())),
                json.dumps(service), account_text)
            try:
                write(self.path, text)
            except OSError as e:
                # The state stays in memory; the next change tries again.
                sys.stderr.write("standin: cannot write the state to %s: %s\n" % (self.path, e.strerror or e))
                sys.stderr.flush()
                return
            self.written = revision
