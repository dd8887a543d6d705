# Recomputes the notebook tables, the tags with their counts and the parent
# links of an item database from the items stored in "blocks", and compares
# them with what the file holds. The blobs are read with the decoder below,
# written from the binary form's tag table, not with the program's reader.
# Prints "same", or the differences.
import collections
import re
import sqlite3
import struct
import sys

UNFILED = '00000000-0000-0000-0000-000000000000'
CANON = re.compile(r'^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$')
WRAPPED = re.compile(r'^/uuid\((.*)\)/$', re.I)


class Reader:
    def __init__(self, data):
        self.b, self.p = data, 0

    def byte(self):
        if self.p >= len(self.b):
            raise ValueError('blob ends early')
        c = self.b[self.p]
        self.p += 1
        return c

    def take(self, n):
        if self.p + n > len(self.b):
            raise ValueError('blob ends early')
        out = self.b[self.p:self.p + n]
        self.p += n
        return out

    def size(self, short):
        return self.byte() if short else struct.unpack('>I', self.take(4))[0]

    def tag(self):
        t = chr(self.byte())
        while t == 'N':
            t = chr(self.byte())
        return t

    def value(self, t=None):
        t = t or self.tag()
        fixed = {'B': ('>b', 1), 'i': ('>h', 2), 'I': ('>i', 4), 'L': ('>q', 8), 'D': ('<d', 8), 'd': ('<f', 4)}
        if t == 'Z':
            return None
        if t in 'TF':
            return t == 'T'
        if t in fixed:
            fmt, n = fixed[t]
            return struct.unpack(fmt, self.take(n))[0]
        if t in 'hHsS':
            text = self.take(self.size(t.islower())).decode('utf-8')
            return int(text) if t in 'hH' else text
        if t in 'rR':
            return bytes(self.take(self.size(t.islower())))
        if t in 'aA':
            n = self.size(t.islower())
            out = []
            if t == 'a' and n == 255:
                while True:
                    k = self.tag()
                    if k == 'E':
                        return out
                    out.append(self.value(k))
            for _ in range(n):
                out.append(self.value())
            return out
        if t in 'oO':
            n = self.size(t.islower())
            out = {}
            open_ended = t == 'o' and n == 255
            count = 0
            while open_ended or count < n:
                k = self.tag()
                if open_ended and k == 'E':
                    break
                if k not in 'sS':
                    raise ValueError('member key of tag %r' % k)
                key = self.value(k)
                out[key] = self.value()
                count += 1
            return out
        raise ValueError('tag %r' % t)


def decode(blob):
    r = Reader(bytes(blob))
    v = r.value()
    if r.p != len(r.b):
        raise ValueError('bytes after the value')
    return v


def bare(text):
    m = WRAPPED.match(text) if isinstance(text, str) else None
    return m.group(1) if m else text


def children(props):
    def one(v):
        if isinstance(v, dict) and isinstance(v.get('uuid'), str) and bare(v['uuid']):
            yield bare(v['uuid'])
    for v in props.values():
        for e in (v if isinstance(v, list) else [v]):
            yield from one(e)


def main(path):
    c = sqlite3.connect(path)
    items = {}
    for u, js, ov in c.execute('SELECT uuid, json, override FROM blocks'):
        blob = ov if ov is not None else js
        items[u] = decode(blob) if blob is not None else None
    nbrows, tagrows, counts = collections.defaultdict(set), collections.Counter(), collections.Counter()
    att, plain = {}, {}
    for u, j in items.items():
        if not isinstance(j, dict):
            continue
        p = j.get('properties') or {}
        if isinstance(p, dict):
            for ch in children(p):
                plain[ch] = u
        if str(j.get('type', ''))[6:-2] in ('Workbook', 'ZuzedozavUser'):
            continue
        nbs = []
        for n in p.get('workbooks') or []:
            if isinstance(n, str) and CANON.match(n) and n not in nbs:
                nbs.append(n)
        nbs = nbs or [UNFILED]
        for n in nbs:
            nbrows[n].add((u, int(j['modified'][6:-2]), 1 if p.get('flagged') is True else 0))
        for t in p.get('tags') or []:
            counts[t] += 1
            tagrows[(u, t, '')] += 1
            for n in nbs:
                tagrows[(u, t, n)] += 1
        for a in p.get('attachments') or []:
            if isinstance(a, dict) and a.get('uuid'):
                att[bare(a['uuid']) + '*'] = u
    bad = []
    for (name,) in c.execute("SELECT name FROM sqlite_master WHERE type='table' AND name LIKE 'notebook-%'"):
        got = set(c.execute('SELECT uuid, modified, flagged FROM "%s"' % name.replace('"', '""')))
        want = nbrows.pop(name[9:], set())
        if got != want:
            bad.append(('notebook table', name, sorted(got ^ want)))
    for n, rows in nbrows.items():
        if rows:
            bad.append(('missing notebook table', n))
    got = collections.Counter(c.execute('SELECT t.uuid, i.tag, t.notebook FROM tags t JOIN tagIds i ON i.[index] = t.tag'))
    if got != tagrows:
        bad.append(('tag rows', sorted((got - tagrows).items()), sorted((tagrows - got).items())))
    gotc = {t: n for t, n in c.execute('SELECT tag, [count] FROM tagIds') if n}
    if gotc != dict(counts):
        bad.append(('tag counts', gotc, dict(counts)))
    links = dict(c.execute('SELECT name, value FROM parentobjects'))
    gota = {n: v for n, v in links.items() if n.endswith('*')}
    if gota != att:
        bad.append(('attachment links', sorted(set(gota.items()) ^ set(att.items()))))
    missing = sorted((ch, u) for ch, u in plain.items() if links.get(ch) != u)
    if missing:
        bad.append(('plain links missing', missing))
    stale = sorted((n, v) for n, v in links.items() if not n.endswith('*') and v not in items)
    if stale:
        bad.append(('plain links to erased parents', stale))
    print(bad if bad else 'same')


main(sys.argv[1])
