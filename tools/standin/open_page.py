#!/usr/bin/python3
"""The demo's browser: fetches the page Brindle opens (the authorise page) the
way a user's browser would, so that the stand-in's auto-approval runs with no
desktop browser. Brindle starts it through $BROWSER with the address as its
one argument.

Only addresses under $BRINDLE_SERVICE are fetched, trusting
$BRINDLE_SERVICE_CA; anything else is refused.

Run it with /usr/bin/python3.
"""

import os
import ssl
import sys
import urllib.request


def main():
    if len(sys.argv) != 2:
        print("usage: open_page.py URL", file=sys.stderr)
        return 2
    url = sys.argv[1]
    origin = os.environ.get("BRINDLE_SERVICE", "").rstrip("/")
    if not origin or not url.startswith(origin + "/"):
        print("open_page: refused, not under BRINDLE_SERVICE: " + url, file=sys.stderr)
        return 1
    context = ssl.create_default_context(cafile=os.environ.get("BRINDLE_SERVICE_CA") or None)
    try:
        with urllib.request.urlopen(url, context=context, timeout=10) as reply:
            reply.read()
            print("open_page: %d %s" % (reply.status, url.split("?")[0]), file=sys.stderr)
    except OSError as e:
        print("open_page: %s: %s" % (url.split("?")[0], e), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
