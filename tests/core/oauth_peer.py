"""The independent peer of the OAuth tests (python3-oauthlib), one command a run.

  check CONSUMER_SECRET < cases.json
      Each case is a signed request as it goes on the wire: {"method", "url"
      (with its query), "header" (the Authorization line or ""), "body" (lines),
      "token_secret"}. Prints one JSON object a line: the base string and the
      signature oauthlib computes (RFC 5849 section 3.4, HMAC-SHA1) and the
      signature the request carries.

  relay PORT CA_FILE < request
      Sends the bytes over TLS to localhost:PORT and prints the whole reply.

  client PORT CA_FILE CONSUMER_FILE
      Talks to the stand-in as a client that signs with oauthlib; prints
      "case status" lines.
"""

import http.client
import json
import socket
import ssl
import sys
import time
import urllib.parse

from oauthlib import oauth1
from oauthlib.oauth1.rfc5849 import signature


def check(consumer_secret):
    for case in json.load(sys.stdin):
        split = urllib.parse.urlsplit(case["url"])
        headers = {"Authorization": case["header"]} if case["header"] else {}
        body = "&".join(case["body"]) if case["method"] == "GET" and case["body"] else None
        params = signature.collect_parameters(uri_query=split.query, body=body, headers=headers,
                                              exclude_oauth_signature=True, with_realm=False)
        every = signature.collect_parameters(uri_query=split.query, body=body, headers=headers,
                                             exclude_oauth_signature=False, with_realm=False)
        carried = [v for n, v in every if n == "oauth_signature"]
        base_uri = signature.base_string_uri(urllib.parse.urlunsplit((split.scheme, split.netloc, split.path, "", "")))
        base = signature.signature_base_string(case["method"], base_uri, signature.normalize_parameters(params))
        sig = signature.sign_hmac_sha1(base, consumer_secret, case["token_secret"])
        print(json.dumps({"base": base, "signature": sig, "carried": carried[0] if carried else None}))


def tls_context(ca_file):
    context = ssl.create_default_context(cafile=ca_file)
    return context


def relay(port, ca_file):
    data = sys.stdin.buffer.read()
    with socket.create_connection(("127.0.0.1", int(port)), timeout=20) as raw:
        with tls_context(ca_file).wrap_socket(raw, server_hostname="localhost") as conn:
            conn.sendall(data)
            reply = b""
            while True:
                try:
                    chunk = conn.recv(65536)
                except (ssl.SSLError, OSError):
                    break
                if not chunk:
                    break
                reply += chunk
    sys.stdout.buffer.write(reply)


def client(port, ca_file, consumer_file):
    with open(consumer_file) as f:
        key, secret = [line.strip() for line in f if line.strip()][:2]
    base = "https://localhost:%s/api" % port
    context = tls_context(ca_file)

    def send(method, url, headers=None, body=None):
        split = urllib.parse.urlsplit(url)
        conn = http.client.HTTPSConnection("localhost", int(port), context=context, timeout=20)
        try:
            target = split.path + ("?" + split.query if split.query else "")
            conn.request(method, target, body=body, headers=headers or {})
            reply = conn.getresponse()
            return reply.status, reply.read().decode("utf-8", "replace")
        finally:
            conn.close()

    def signed(method, url, token=None, secret_=None, kind=oauth1.SIGNATURE_TYPE_AUTH_HEADER, consumer_secret=None,
               timestamp=None, nonce=None, body=None, headers=None):
        c = oauth1.Client(key, client_secret=consumer_secret or secret, resource_owner_key=token,
                          resource_owner_secret=secret_, signature_type=kind, timestamp=timestamp, nonce=nonce)
        uri, hdrs, body = c.sign(url, http_method=method, body=body, headers=headers)
        return uri, dict(hdrs), body

    results = []

    def report(name, status):
        results.append("%s %d" % (name, status))

    # The token flow.
    uri, hdrs, _ = signed("POST", base + "/oauth-request-token")
    status, text = send("POST", uri, hdrs)
    report("request-token", status)
    pairs = dict(urllib.parse.parse_qsl(text))
    temp, temp_secret = pairs.get("oauth_token", ""), pairs.get("oauth_token_secret", "")

    uri, hdrs, _ = signed("POST", base + "/oauth-access-token", temp, temp_secret)
    report("access-unapproved", send("POST", uri, hdrs)[0])
    report("authorize-page", send("GET", base + "/oauth-authorize?oauth_token=" + urllib.parse.quote(temp))[0])
    uri, hdrs, _ = signed("POST", base + "/oauth-access-token", temp, temp_secret)
    status, text = send("POST", uri, hdrs)
    report("access-token", status)
    pairs = dict(urllib.parse.parse_qsl(text))
    access, access_secret = pairs.get("oauth_token", ""), pairs.get("oauth_token_secret", "")
    uri, hdrs, _ = signed("POST", base + "/oauth-access-token", temp, temp_secret)
    report("access-again", send("POST", uri, hdrs)[0])

    version = {"X-Zuzedozav-Api-Version": "7"}
    me = base + "/users/me?limit=25&createdAfter=0"

    # Signed API requests, header and query forms.
    uri, hdrs, _ = signed("GET", me, access, access_secret, headers=dict(version))
    report("get-header", send("GET", uri, hdrs)[0])
    uri, hdrs, _ = signed("GET", me, access, access_secret, kind=oauth1.SIGNATURE_TYPE_QUERY)
    report("get-query", send("GET", uri, dict(hdrs, **version))[0])
    report("get-replayed", send("GET", uri, dict(hdrs, **version))[0])
    uri, hdrs, _ = signed("GET", me, access, access_secret, kind=oauth1.SIGNATURE_TYPE_QUERY)
    report("get-no-version", send("GET", uri, hdrs)[0])
    uri, hdrs, _ = signed("GET", me, access, access_secret, kind=oauth1.SIGNATURE_TYPE_QUERY)
    report("get-changed-query", send("GET", uri.replace("limit=25", "limit=26"), dict(hdrs, **version))[0])
    uri, hdrs, _ = signed("GET", me, access, access_secret, headers=dict(version))
    hdrs["Authorization"] = hdrs["Authorization"].replace('oauth_nonce="', 'oauth_nonce="x', 1)
    report("get-changed-nonce", send("GET", uri, hdrs)[0])
    uri, hdrs, _ = signed("GET", me, access, access_secret, consumer_secret="0" * 32, headers=dict(version))
    report("get-wrong-consumer-secret", send("GET", uri, hdrs)[0])
    uri, hdrs, _ = signed("GET", me, access, "wrong", headers=dict(version))
    report("get-wrong-token-secret", send("GET", uri, hdrs)[0])
    uri, hdrs, _ = signed("GET", me, temp, temp_secret, headers=dict(version))
    report("get-temporary-token", send("GET", uri, hdrs)[0])
    uri, hdrs, _ = signed("GET", me, access, access_secret, timestamp=str(int(time.time()) - 3600),
                          headers=dict(version))
    report("get-old-timestamp", send("GET", uri, hdrs)[0])
    report("get-unsigned", send("GET", me, dict(version))[0])
    # A POST's JSON body is not signed: the same signature holds for any body.
    uri, hdrs, _ = signed("POST", base + "/users/me", access, access_secret, headers=dict(version))
    hdrs["Content-Type"] = "application/json"
    report("post-json", send("POST", uri, hdrs, body='{"a": 1}')[0])
    print("\n".join(results))


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "check":
        check(sys.argv[2])
    elif command == "relay":
        relay(sys.argv[2], sys.argv[3])
    elif command == "client":
        client(sys.argv[2], sys.argv[3], sys.argv[4])
    else:
        sys.exit("unknown command " + command)
