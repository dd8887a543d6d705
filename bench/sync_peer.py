"""The limit for the first full sync: the same pages fetched by a plain
python3 client (one signed HTTPS connection a page, as the program makes),
then the same rows written by sqlite3 in one transaction.

usage: sync_peer.py ORIGIN CA CONSUMER_KEY CONSUMER_SECRET TOKEN_KEY TOKEN_SECRET DBFILE
Prints: items seconds_fetch seconds_store
"""
import http.client
import json
import sqlite3
import ssl
import sys
import time
import urllib.parse

from oauthlib import oauth1


def main():
    origin, ca, ck, cs, tk, ts, dbfile = sys.argv[1:8]
    host = urllib.parse.urlsplit(origin)
    context = ssl.create_default_context(cafile=ca)
    client = oauth1.Client(ck, client_secret=cs, resource_owner_key=tk, resource_owner_secret=ts)
    items = []
    cursor = 0
    began = time.perf_counter()
    while True:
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
        items.extend(page)
        if len(page) < 25:
            break
    fetched = time.perf_counter()
    db = sqlite3.connect(dbfile)
    db.execute("CREATE TABLE blocks (key INTEGER PRIMARY KEY, uuid TEXT UNIQUE, type INTEGER, json TEXT)")
    with db:
        db.executemany("INSERT OR REPLACE INTO blocks (uuid, type, json) VALUES (?, ?, ?)",
                       ((str(i.get("uuid")), len(str(i.get("type"))), json.dumps(i)) for i in items))
    db.close()
    stored = time.perf_counter()
    print(len(items), fetched - began, stored - fetched)


if __name__ == "__main__":
    main()
