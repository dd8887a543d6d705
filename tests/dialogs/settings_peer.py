# The options tests' independent peer. "read PROFILE" prints, as one JSON
# object, what the profile holds: "file", profile.cfg read with json (null
# when absent), and "stored", the settings object under "config" in
# storage.sqlite, decoded with the oracle's reader of the binary form (null
# when absent). "autosync" reads a JSON list of stored interval minutes on
# standard input and prints, for each, the controls the AutoSync page shows
# and the minutes OK stores back.
import json
import os
import sqlite3
import sys


def _oracle_decoder():
    # The database oracle's reader of the binary form; the oracle runs its own
    # check when imported, so only its definitions before main() are taken.
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'core', 'localdb_oracle.py')
    with open(path, encoding='utf-8') as f:
        source = f.read()
    names = {}
    exec(compile(source[:source.index('\ndef main(')], path, 'exec'), names)
    return names['decode']


decode = _oracle_decoder()


def read(profile):
    out = {'file': None, 'stored': None}
    cfg = os.path.join(profile, 'profile.cfg')
    if os.path.exists(cfg):
        with open(cfg, encoding='utf-8') as f:
            out['file'] = json.load(f)
    db = os.path.join(profile, 'storage.sqlite')
    c = sqlite3.connect('file:%s?mode=ro' % db, uri=True)
    row = c.execute("SELECT value FROM binarysettings WHERE name='config'").fetchone()
    if row and row[0] is not None:
        out['stored'] = decode(row[0])
    print(json.dumps(out))


def autosync(minutes):
    out = []
    for m in minutes:
        if m == 0:
            shown = {'scheduled': False, 'hours': 2, 'minutes': 0}
        else:
            m2 = max(m, 10)
            shown = {'scheduled': True, 'hours': m2 // 60, 'minutes': m2 % 60}
        hours = min(shown['hours'], 96)
        floor = 10 if hours == 0 else 0
        mins = max(shown['minutes'], floor)
        if shown['scheduled']:
            s = max(hours * 3600 + mins * 60, 600)
        else:
            s = 0
        out.append({'shown': shown, 'stored': s // 60})
    print(json.dumps(out))


if __name__ == '__main__':
    if sys.argv[1] == 'read':
        read(sys.argv[2])
    else:
        autosync(json.load(sys.stdin))
