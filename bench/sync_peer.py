"""The yardstick for the first full sync: the same pages fetched by a plain
python3 client (one signed HTTPS connection a page, as the program makes),
each page's rows written by sqlite3 in a commit of its own as it arrives,
in a log-mode file synced as the program's is, so that a sync stopped
midway keeps every page taken in, as the program's does.

usage: sync_peer.py ORIGIN CA CONSUMER_KEY CONSUMER_SECRET TOKEN_KEY TOKEN_SECRET DBFILE
Prints: items seconds_fetch seconds_store

   or: sync_peer.py --replay ORIGIN CA CONSUMER_KEY CONSUMER_SECRET TOKEN_KEY TOKEN_SECRET REQUESTS
sends the requests the stand-in recorded (its /_standin/requests reply, in
the file REQUESTS) again, in order, each signed on a connection of its own.
Prints: requests seconds
"""
import http.client
import json
import sqlite3
import ssl
import sys
import time
import urllib.parse

from oauthlib import oauth1


def replay():
    origin, ca, ck, cs, tk, ts, recorded = sys.argv[2:9]
    host = urllib.parse.urlsplit(origin)
    context = ssl.create_default_context(cafile=ca)
    client = oauth1.Client(ck, client_secret=cs, resource_owner_key=tk, resource_owner_secret=ts)
    requests = json.load(open(recorded))["requests"]
    began = time.perf_counter()
    for r in requests:
        # The recorded signature goes; the peer signs afresh.
        query = urllib.parse.urlencode([(k, v) for k, v in urllib.parse.parse_qsl(r.get("query") or "",
                                                                                  keep_blank_values=True)
                                        if not k.startswith("oauth_")])
        url = origin + r["path"] + ("?" + query if query else "")
        headers = {k: v for k, v in r["headers"] if k.lower() in ("content-type", "x-zuzedozav-api-version")}
        body = r["body"].encode() if r["body"] else None
        signed, signed_headers, _ = client.sign(url, r["method"], headers=headers)
        conn = http.client.HTTPSConnection(host.hostname, host.port, context=context, timeout=30)
        path = urllib.parse.urlsplit(signed)
        conn.request(r["method"], path.path + ("?" + path.query if path.query else ""), body=body,
                     headers=signed_headers)
        reply = conn.getresponse()
        reply.read()
        conn.close()
        if reply.status >= 300:
            sys.exit("status %d for %s %s" % (reply.status, r["method"], r["path"]))
    print(len(requests), time.perf_counter() - began)


def main():
    if sys.argv[1] == "--replay":
        return replay()
    origin, ca, ck, cs, tk, ts, dbfile = sys.argv[1:8]
    host = urllib.parse.urlsplit(origin)
    context = ssl.create_default_context(cafile=ca)
    client = oauth1.Client(ck, client_secret=cs, resource_owner_key=tk, resource_owner_secret=ts)
    db = sqlite3.connect(dbfile, isolation_level=None)
    db.execute("PRAGMA journal_mode=WAL")
    db.execute("PRAGMA synchronous=NORMAL")
    db.execute("CREATE TABLE blocks (key INTEGER PRIMARY KEY, uuid TEXT UNIQUE, type INTEGER, json TEXT)")
    items = 0
    cursor = 0
    fetching = storing = 0.0
    while True:
        began = time.perf_counter()
        url = "%s/api/users/me/sync?limit=25&createdAfter=%d" % (origin, cursor)
        signed, headers, _ = client.sign(url, "GET")
        headers["X-Zuzedozav-Api-Version"] = "7"
        conn = http.client.HTTPSConnection(host.hostname, host.port, context=context, timeout=30)
        path = urllib.parse.urlsplit(signed)
        conn.request("GET", path.path + "?" + path.query, headers=headers)
        reply = conn.getresponse()
        body = reply.read()
        if reply.status != 200:
            sys.exit("status %d: %s" % (reply.status, body[:200]))
        page = json.loads(body)
        cursor = int(reply.getheader("X-Zuzedozav-Next-Page-Date"))
        conn.close()
        fetched = time.perf_counter()
        db.execute("BEGIN")
        db.executemany("INSERT OR REPLACE INTO blocks (uuid, type, json) VALUES (?, ?, ?)",
                       ((str(i.get("uuid")), len(str(i.get("type"))), json.dumps(i)) for i in page))
        db.execute("COMMIT")
        stored = time.perf_counter()
        fetching += fetched - began
        storing += stored - fetched
        items += len(page)
        if len(page) < 25:
            break
    db.close()
    print(items, fetching, storing)


if __name__ == "__main__":
    main()
