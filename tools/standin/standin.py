#!/usr/bin/python3
"""A stand-in for the Zuzedozav service on loopback, for tests and demonstrations.

It speaks https (http.server + ssl) and checks every request's OAuth 1.0
signature (HMAC-SHA1) with oauthlib's signature functions, the consumer key,
the token, the timestamp window and nonce reuse: anything wrong gives 401.
An API request without "X-Zuzedozav-Api-Version: 7" gives 400.

Service paths (under the API prefix, default /api):
  POST oauth-request-token    a temporary token (signed with an empty token)
  GET  oauth-authorize        the page the user's browser opens with
                              ?oauth_token=...; approves the token at once
                              unless auto-approval is off, then shows a form
  POST oauth-authorize        the form's answer: oauth_token, approve=yes|no
  POST oauth-access-token     an access token for an approved temporary
                              token, once
  GET  users/me               a small account
  GET  users/me/sync          the account (account.py), paged by
                              createdAfter or modifiedAfter with limit (a
                              page that reaches the limit inside the items
                              of one stamp runs to the last of them): the
                              demo account (--demo, demoaccount.py: what a
                              person keeps, of every type, dated around the
                              start; --bulk N adds a notebook "Archive" of N
                              more) or a seeded generated one (--items N);
                              with --system-data also the system-data item
                              whose "workbooks" lists the notebooks (kept up
                              to date as notebooks are created and deleted).
                              Every item has its type's properties in the
                              service's item model: the names, kinds and
                              sub-items the program's item types read, an
                              empty text left out
  POST users/me/commands      change records, recorded and applied whole:
                              a sub-item created in a record and added to a
                              list goes in with every property set on it;
                              a command on a sub-item that is gone does
                              nothing, and the rest of the record applies;
                              "modified" of each item a command touches and
                              "created" of a created one are the stand-in's
                              clock (the wall clock for the demo account)
                              (alarms and events get their "nextFireTime"
                              from alarms.py, after each change record and
                              as time passes)
  GET  themes/notebooks       the theme sets (media.py, which also serves
                              the pictures and files outside the API)

Control paths (unsigned, loopback only, plain http on the same port or https;
JSON in and out):
  POST /_standin/fault        arm a fault for one path for the next `count`
                              requests: {"path", "kind", "count", ...} with
                              kind close (after the status line), short
                              (body cut short), status ("status": code),
                              stall ("seconds"), noheader ("header"; with
                              "value", that text in its place),
                              garbage (a broken JSON body), body (this
                              "status" and "body" text instead of the reply,
                              the text "repeat" times, at most 64 MiB),
                              redirect ("status", default 302, with a
                              Location line of "location")
  GET  /_standin/requests     the requests recorded so far
  POST /_standin/clear        forget the recorded requests and the faults
  POST /_standin/settings     {"auto_approve": bool}
  POST /_standin/approve      {"token": key}, as the user's approval
  POST /_standin/access-token issue an access token directly: {"key", "secret"}
  GET  /_standin/account      the generated items and the recorded commands
  GET  /_standin/tokens       token keys and their states (no secrets)
  GET  /_standin/clock        {"now": ms}: the time alarms.py reads
  POST /_standin/clock        {"advance": seconds}: moves that time on
  POST /_standin/change       {"commands": [[verb, id, ...], ...]}: another
                              device's change record, applied as one from
                              the client is ("modified" moves on) but not
                              listed among the commands received

What the service works out itself, the stand-in works out so: the
"nextFireTime" of an alarm or event is the first occurrence of its date and
repeat rule, in the stand-in's local time zone, that is not more than five
minutes past (a passed one stays that long, so that the client's minute
check fires it before a download moves it on); none for a disabled alarm or
one that never fires again. It follows every change record and, at each sync
request, the time; a change stamps "modified". alarms.py has the details.

With --state FILE the account and the tokens live on in FILE (store.py): it
is loaded at start in place of a new account and written after every change
(commands, tokens, fire times moved on), and the port of the last run is
taken again when it is free (generated files name it). --fresh starts a new
account in FILE.

The first line on standard output is the port it listens on.
Run it with /usr/bin/python3 (python3-oauthlib).
"""

import argparse
import collections
import hmac
import html
import json
import os
import secrets
import signal
import socket
import ssl
import subprocess
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from oauthlib.oauth1.rfc5849 import signature as oauth_signature

import account
import alarms
import media
import store

API_VERSION = "7"
MAX_BODY = 1 << 20
MAX_FAULT_BODY = 64 << 20
MAX_STALL = 120.0
FAULT_KINDS = ("close", "short", "status", "stall", "noheader", "garbage", "body", "redirect")
REASONS = {200: "OK", 400: "Bad Request", 401: "Unauthorized", 403: "Forbidden", 404: "Not Found",
           405: "Method Not Allowed", 413: "Payload Too Large", 500: "Internal Server Error",
           502: "Bad Gateway", 503: "Service Unavailable", 301: "Moved Permanently", 302: "Found"}


class reply_t:
    def __init__(self, status, body=b"", content_type="text/plain; charset=utf-8", headers=None):
        self.status = status
        self.body = body if isinstance(body, bytes) else body.encode("utf-8")
        self.headers = [("Content-Type", content_type)] + list(headers or [])


def json_reply(status, value, headers=None):
    return reply_t(status, json.dumps(value), "application/json; charset=utf-8", headers)


class state_t:
    """Everything the handlers share, guarded by `lock`."""

    def __init__(self, consumer_key, consumer_secret, window, auto_approve):
        self.lock = threading.Lock()
        self.stopping = threading.Event()
        self.consumer_key = consumer_key
        self.consumer_secret = consumer_secret
        self.window = window
        self.auto_approve = auto_approve
        self.temporary = {}   # key -> {"secret", "approved", "used"}
        self.access = {}      # key -> secret
        # (consumer, token, timestamp, nonce) -> time seen, oldest first
        self.nonces = collections.OrderedDict()
        self.faults = {}      # path -> list of armed faults
        self.requests = []
        self.revision = 0     # moves with every change of the tokens
        self.saver = None     # store.saver_t with --state
        self.port = 0
        self.account = {
            "username": "standin",
            "nickname": "Stand-in",
            "shard": "s1",
            "uuid": "/UUID(5a1d0e2c-0000-4000-8000-000000000001)/",
            "data": "/UUID(5a1d0e2c-0000-4000-8000-000000000002)/",
            "systemData": "/UUID(5a1d0e2c-0000-4000-8000-000000000003)/",
        }

    def take_fault(self, path):
        with self.lock:
            armed = self.faults.get(path)
            if not armed:
                return None
            fault = armed[0]
            if fault.get("after", 0) > 0:
                fault["after"] -= 1
                return None
            fault["count"] -= 1
            if fault["count"] <= 0:
                armed.pop(0)
            return dict(fault)

    def issue_access(self):
        key, secret = secrets.token_hex(16), secrets.token_hex(16)
        with self.lock:
            self.access[key] = secret
            self.revision += 1
        return key, secret

    # -- the state file

    def tokens_part(self):
        with self.lock:
            return {"temporary": json.loads(json.dumps(self.temporary)), "access": dict(self.access),
                    "port": self.port}

    def take_tokens(self, part):
        """The tokens of a stored state; ValueError when they do not fit."""
        temporary, access = part.get("temporary"), part.get("access")
        if not isinstance(temporary, dict) or not isinstance(access, dict):
            raise ValueError("no tokens")
        for key, entry in temporary.items():
            if not (isinstance(entry, dict) and isinstance(entry.get("secret"), str)
                    and isinstance(entry.get("approved"), bool) and isinstance(entry.get("used"), bool)):
                raise ValueError("a temporary token without its secret or state")
        if not all(isinstance(v, str) for v in access.values()):
            raise ValueError("an access token without its secret")
        return temporary, access

    def persist(self):
        if self.saver is not None:
            self.saver.save()


def verify(state, method, base_uri, query, headers, body, token_kind):
    """Checks the request's OAuth signature; returns (token key, problem)."""
    auth = headers.get("Authorization")
    hdrs = {"Authorization": auth} if auth else {}
    # Body parameters are signed only for GET; the service's POST bodies are JSON.
    form = body.decode("utf-8", "replace") if method == "GET" and body else None
    try:
        every = oauth_signature.collect_parameters(uri_query=query, body=form, headers=hdrs,
                                                   exclude_oauth_signature=False, with_realm=False)
        signed = oauth_signature.collect_parameters(uri_query=query, body=form, headers=hdrs,
                                                    exclude_oauth_signature=True, with_realm=False)
    except ValueError:
        return None, "parameter_rejected"
    oauth = {}
    for name, value in every:
        if name.startswith("oauth_"):
            if name in oauth:
                return None, "parameter_rejected"
            oauth[name] = value
    for name in ("oauth_consumer_key", "oauth_signature_method", "oauth_timestamp", "oauth_nonce",
                 "oauth_signature"):
        if name not in oauth:
            return None, "parameter_absent"
    if oauth.get("oauth_version", "1.0") != "1.0":
        return None, "version_rejected"
    if oauth["oauth_signature_method"] != "HMAC-SHA1":
        return None, "signature_method_rejected"
    if not hmac.compare_digest(oauth["oauth_consumer_key"], state.consumer_key):
        return None, "consumer_key_unknown"
    try:
        timestamp = int(oauth["oauth_timestamp"])
    except ValueError:
        return None, "timestamp_refused"
    if abs(time.time() - timestamp) > state.window:
        return None, "timestamp_refused"

    token = oauth.get("oauth_token")
    with state.lock:
        if token_kind == "none":
            token_secret = ""
            if token:
                return None, "token_rejected"
        elif token_kind == "temporary":
            entry = state.temporary.get(token or "")
            if entry is None:
                return None, "token_rejected"
            token_secret = entry["secret"]
        else:
            if (token or "") not in state.access:
                return None, "token_rejected"
            token_secret = state.access[token]

    base = oauth_signature.signature_base_string(method, base_uri, oauth_signature.normalize_parameters(signed))
    expected = oauth_signature.sign_hmac_sha1(base, state.consumer_secret, token_secret)
    if not hmac.compare_digest(expected, oauth["oauth_signature"]):
        return None, "signature_invalid"

    seen = (state.consumer_key, token or "", timestamp, oauth["oauth_nonce"])
    now = time.time()
    with state.lock:
        # Those past the window go from the front: a look at every nonce
        # per request grows with the square of a long run's requests.
        while state.nonces and now - next(iter(state.nonces.values())) > 2 * state.window:
            state.nonces.popitem(last=False)
        if seen in state.nonces:
            return None, "nonce_used"
        state.nonces[seen] = now
    return token or "", None


def problem(status, text):
    return reply_t(status, "oauth_problem=" + text)


def form_reply(key, secret):
    return reply_t(200, urllib.parse.urlencode({"oauth_token": key, "oauth_token_secret": secret}),
                   "application/x-www-form-urlencoded")


def page(title, text, form=""):
    return reply_t(200, "<!DOCTYPE html><html><head><title>%s</title></head><body><h1>%s</h1><p>%s</p>%s"
                   "</body></html>" % (html.escape(title), html.escape(title), html.escape(text), form),
                   "text/html; charset=utf-8")


class server_t(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, state, tls, prefix, verbose):
        self.state = state
        self.tls = tls
        self.prefix = prefix
        self.verbose = verbose
        super().__init__(address, handler_t)

    def finish_request(self, request, client_address):
        # One port for both: a TLS client's first byte is a handshake record
        # (22); anything else is plain http, which only the control paths take.
        request.settimeout(30)
        try:
            first = request.recv(1, socket.MSG_PEEK)
        except OSError:
            return
        if not first:
            return
        conn = request
        if first == b"\x16":
            try:
                conn = self.tls.wrap_socket(request, server_side=True)
            except (ssl.SSLError, OSError):
                return
        try:
            handler_t(conn, client_address, self)
        except (OSError, ssl.SSLError):
            pass
        finally:
            if conn is not request:
                try:
                    conn.close()
                except OSError:
                    pass


class handler_t(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"
    server_version = "standin"

    def log_message(self, fmt, *args):
        if self.server.verbose:
            sys.stderr.write("standin: " + (fmt % args) + "\n")

    def do_GET(self):
        self._dispatch("GET")

    def do_POST(self):
        self._dispatch("POST")

    def do_PUT(self):
        self._dispatch("PUT")

    def do_DELETE(self):
        self._dispatch("DELETE")

    # -- the exchange

    def _dispatch(self, method):
        state = self.server.state
        tls = isinstance(self.connection, ssl.SSLSocket)
        split = urllib.parse.urlsplit(self.path)
        path, query = split.path, split.query
        length = self.headers.get("Content-Length")
        try:
            length = int(length) if length is not None else 0
        except ValueError:
            return self._send(reply_t(400, "bad Content-Length"))
        if length < 0 or length > MAX_BODY:
            return self._send(reply_t(413, "body too large"))
        body = self.rfile.read(length) if length else b""

        if path.startswith("/_standin/"):
            if self.client_address[0] not in ("127.0.0.1", "::1"):
                return self._send(reply_t(403, "control from loopback only"))
            reply = self._control(method, path, query, body)
            state.persist()
            return self._send(reply)

        record = {"method": method, "path": path, "query": query, "tls": tls,
                  "headers": [[k, v] for k, v in self.headers.items()],
                  "body": body.decode("utf-8", "replace")}
        fault = state.take_fault(path)
        if fault and fault["kind"] in ("stall", "close", "status", "body", "redirect"):
            record["fault"] = fault["kind"]
            self._record(record, fault.get("status", 0))
            return self._fail(fault)
        if not tls:
            reply = reply_t(400, "the service speaks https only")
        else:
            reply = self._route(method, path, query, body, record)
        if fault:
            record["fault"] = fault["kind"]
        self._record(record, reply.status)
        # Written before the answer: a client that has it may count on it.
        state.persist()
        self._send(reply, fault)

    def _record(self, record, status):
        record["status"] = status
        with self.server.state.lock:
            self.server.state.requests.append(record)

    def _base_uri(self, path):
        # The address the client signed: the Host line's, on the port this
        # server listens on when the line names none.
        port = self.server.server_address[1]
        host = self.headers.get("Host") or "localhost"
        if not host.endswith("]") and ":" in host:
            host = host.rsplit(":", 1)[0]
        return oauth_signature.base_string_uri("https://%s:%d%s" % (host, port, path))

    def _route(self, method, path, query, body, record):
        state = self.server.state
        prefix = self.server.prefix
        if not path.startswith(prefix + "/"):
            served = state.media.route(method, path, query, self.headers.get("Host", ""))
            return reply_t(*served) if served else reply_t(404, "not found")
        name = path[len(prefix) + 1:]

        if name == "oauth-authorize":
            return self._authorize(method, query, body)

        kind = {"oauth-request-token": "none", "oauth-access-token": "temporary"}.get(name, "access")
        token, trouble = verify(state, method, self._base_uri(path), query, self.headers, body, kind)
        record["oauth"] = trouble or "ok"
        if trouble:
            return problem(401, trouble)

        if name == "oauth-request-token":
            if method != "POST":
                return reply_t(405, "POST only")
            key, secret = secrets.token_hex(16), secrets.token_hex(16)
            with state.lock:
                state.temporary[key] = {"secret": secret, "approved": False, "used": False}
                state.revision += 1
            return form_reply(key, secret)
        if name == "oauth-access-token":
            if method != "POST":
                return reply_t(405, "POST only")
            with state.lock:
                entry = state.temporary[token]
                if entry["used"]:
                    return problem(401, "token_used")
                if not entry["approved"]:
                    return problem(401, "permission_unknown")
                entry["used"] = True
                state.revision += 1
            key, secret = state.issue_access()
            return form_reply(key, secret)

        if self.headers.get("X-Zuzedozav-Api-Version") != API_VERSION:
            return reply_t(400, "X-Zuzedozav-Api-Version must be " + API_VERSION)
        if name == "users/me/sync" and method == "GET":
            status, page, headers = state.items.sync(query)
            return json_reply(status, page, headers) if status == 200 else reply_t(status, page)
        if name == "users/me/commands" and method == "POST":
            status, answer = state.items.apply(body.decode("utf-8", "replace"))
            return json_reply(status, answer)
        if name == "themes/notebooks" and method == "GET":
            return json_reply(200, state.media.theme_sets())
        if name == "users/me" and method == "GET":
            with state.lock:
                return json_reply(200, state.account)
        return reply_t(404, "not found")

    def _authorize(self, method, query, body):
        state = self.server.state
        params = dict(urllib.parse.parse_qsl(query if method == "GET" else body.decode("utf-8", "replace"),
                                             keep_blank_values=True))
        key = params.get("oauth_token", "")
        with state.lock:
            entry = state.temporary.get(key)
            if entry is None or entry["used"]:
                return reply_t(404, "unknown or used token")
            if method == "POST":
                approve = params.get("approve") == "yes"
            elif state.auto_approve:
                approve = True
            else:
                form = ('<form method="post" action="%s/oauth-authorize">'
                        '<input type="hidden" name="oauth_token" value="%s">'
                        '<button name="approve" value="yes">Allow</button>'
                        '<button name="approve" value="no">Deny</button></form>'
                        % (html.escape(self.server.prefix), html.escape(key)))
                return page("Authorise Brindle", "Brindle asks for access to your account.", form)
            entry["approved"] = approve
            state.revision += 1
        return page("Brindle is authorised" if approve else "Brindle is not authorised",
                    "You may close this window and return to Brindle.")

    # -- control

    def _control(self, method, path, query, body):
        state = self.server.state
        try:
            args = json.loads(body.decode("utf-8")) if body else {}
        except ValueError:
            return reply_t(400, "control bodies are JSON")
        if not isinstance(args, dict):
            return reply_t(400, "control bodies are JSON objects")
        name = path[len("/_standin/"):]
        served = state.media.control(name, method, args)
        if served:
            return json_reply(*served)
        if name == "requests" and method == "GET":
            with state.lock:
                return json_reply(200, {"requests": list(state.requests)})
        if name == "account" and method == "GET":
            return json_reply(200, state.items.snapshot())
        if name == "clock" and method == "GET":
            return json_reply(200, {"now": alarms.now_ms()})
        if name == "clock" and method == "POST":
            try:
                seconds = float(args.get("advance", 0))
            except (TypeError, ValueError):
                return reply_t(400, "advance is a number of seconds")
            alarms.advance(seconds)
            return json_reply(200, {"now": alarms.now_ms()})
        if name == "tokens" and method == "GET":
            with state.lock:
                return json_reply(200, {
                    "temporary": [{"key": k, "approved": v["approved"], "used": v["used"]}
                                  for k, v in state.temporary.items()],
                    "access": list(state.access)})
        if method != "POST":
            return reply_t(405, "POST only")
        if name == "clear":
            with state.lock:
                state.requests.clear()
                state.faults.clear()
            state.media.clear()
            return json_reply(200, {"ok": True})
        if name == "settings":
            with state.lock:
                if "auto_approve" in args:
                    state.auto_approve = bool(args["auto_approve"])
            return json_reply(200, {"ok": True})
        if name == "approve":
            with state.lock:
                entry = state.temporary.get(str(args.get("token", "")))
                if entry is None:
                    return reply_t(404, "unknown token")
                entry["approved"] = True
                state.revision += 1
            return json_reply(200, {"ok": True})
        if name == "access-token":
            key, secret = state.issue_access()
            return json_reply(200, {"key": key, "secret": secret})
        if name == "change":
            commands = args.get("commands")
            if not isinstance(commands, list) or not all(isinstance(c, list) and c for c in commands):
                return reply_t(400, "commands are a list of arrays")
            items = state.items
            with items.lock:
                for command in commands:
                    trouble = items._command(command)
                    if trouble:
                        return json_reply(*trouble)
                alarms.settle(items)
            return json_reply(200, {"ok": True})
        if name == "fault":
            kind = args.get("kind")
            target = args.get("path")
            if kind not in FAULT_KINDS or not isinstance(target, str):
                return reply_t(400, "a fault needs a path and a kind of " + ", ".join(FAULT_KINDS))
            try:
                fault = {"kind": kind, "count": int(args.get("count", 1)),
                         "status": int(args.get("status", 302 if kind == "redirect" else 503)),
                         "seconds": min(float(args.get("seconds", 30)), MAX_STALL),
                         "header": str(args.get("header", "Content-Type")),
                         "body": str(args.get("body", "")) * max(1, int(args.get("repeat", 1))),
                         "after": int(args.get("after", 0))}
                if len(fault["body"]) > MAX_FAULT_BODY:
                    return reply_t(400, "a fault's body is at most %d bytes" % MAX_FAULT_BODY)
                if "value" in args:
                    fault["value"] = str(args["value"])
                if kind == "redirect":
                    fault["location"] = str(args.get("location", ""))
            except (TypeError, ValueError):
                return reply_t(400, "bad fault arguments")
            with state.lock:
                state.faults.setdefault(target, []).append(fault)
            return json_reply(200, {"ok": True})
        return reply_t(404, "no such control")

    # -- writing replies

    def _status_line(self, status):
        return ("HTTP/1.0 %d %s\r\n" % (status, REASONS.get(status, "Status"))).encode("ascii")

    def _fail(self, fault):
        kind = fault["kind"]
        if kind == "stall":
            self.server.state.stopping.wait(fault["seconds"])
        elif kind == "close":
            self.wfile.write(self._status_line(200))
            self.wfile.flush()
        elif kind == "body":
            self._send(reply_t(fault["status"], fault["body"], "application/x-www-form-urlencoded"))
            return
        elif kind == "redirect":
            self._send(reply_t(fault["status"], headers=[("Location", fault["location"])] if fault["location"] else []))
            return
        else:
            self._send(reply_t(fault["status"], "fault: status %d" % fault["status"]))
            return
        self._drop()

    def _drop(self):
        # Gone without a TLS close: the client must see a cut-off stream.
        self.close_connection = True
        try:
            self.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

    def _send(self, reply, fault=None):
        headers = list(reply.headers)
        body = reply.body
        length = len(body)
        if fault and fault["kind"] == "garbage":
            body = b'{"garbage": [1, 2, '
            length = len(body)
            headers = [("Content-Type", "application/json; charset=utf-8")]
        if fault and fault["kind"] == "noheader":
            # With "value" the header is sent with that text instead of dropped.
            named = fault["header"].lower()
            headers = [(k, fault["value"] if k.lower() == named else v) for k, v in headers
                       if "value" in fault or k.lower() != named]
        if fault and fault["kind"] == "short":
            body = body[:len(body) // 2]
        out = self._status_line(reply.status)
        for k, v in headers + [("Content-Length", str(length)), ("Connection", "close")]:
            out += ("%s: %s\r\n" % (k, v)).encode("utf-8")
        self.wfile.write(out + b"\r\n" + body)
        self.wfile.flush()
        if fault and fault["kind"] == "short":
            self._drop()


# -- certificates for runs outside the tests

def make_certificates(folder):
    """A CA and a localhost certificate under `folder`, made once with the openssl command."""
    os.makedirs(folder, exist_ok=True)
    ca, cert, key = (os.path.join(folder, n) for n in ("ca.pem", "localhost.pem", "localhost.key"))
    if all(os.path.exists(p) for p in (ca, cert, key)):
        return ca, cert, key
    ca_key, csr, ext = (os.path.join(folder, n) for n in ("ca.key", "localhost.csr", "localhost.ext"))

    def run(*argv):
        subprocess.run(["openssl"] + list(argv), check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    run("req", "-x509", "-newkey", "rsa:2048", "-sha256", "-nodes", "-days", "30", "-keyout", ca_key,
        "-out", ca, "-subj", "/CN=Brindle Stand-in CA", "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    run("req", "-new", "-newkey", "rsa:2048", "-sha256", "-nodes", "-keyout", key, "-out", csr,
        "-subj", "/CN=localhost")
    with open(ext, "w") as f:
        f.write("basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n"
                "subjectAltName=DNS:localhost,IP:127.0.0.1,IP:::1\n")
    run("x509", "-req", "-sha256", "-in", csr, "-CA", ca, "-CAkey", ca_key, "-set_serial", "1",
        "-days", "30", "-extfile", ext, "-out", cert)
    os.chmod(ca_key, 0o600)
    os.chmod(key, 0o600)
    return ca, cert, key


def read_consumer(path):
    with open(path, encoding="ascii") as f:
        lines = [line.strip() for line in f.read().splitlines() if line.strip()]
    if len(lines) < 2:
        raise SystemExit("standin: %s must hold the consumer key and secret, one a line" % path)
    return lines[0], lines[1]


def load_state(state, args):
    """Takes the tokens and the account from the state file into `state`:
    {"port": the last run's port} when it did, None when there is no file
    or it could not be read (then it is set aside)."""
    try:
        value = store.read(args.state)
        if value is None:
            return None
        temporary, access = state.take_tokens(value["service"])
        items = account.account_t(0, args.seed)
        items.load(value["account"])
        port = value["service"].get("port", 0)
        port = port if isinstance(port, int) and 0 < port < 65536 else 0
    except (store.unreadable_t, ValueError, TypeError, KeyError, AttributeError) as e:
        try:
            store.set_aside(args.state, str(e) or type(e).__name__)
        except OSError as moved:
            raise SystemExit("standin: the stored state %s cannot be read (%s) nor set aside: %s"
                             % (args.state, e, moved.strerror or moved))
        return None
    state.temporary, state.access, state.items = temporary, access, items
    return {"port": port}


def main():
    parser = argparse.ArgumentParser(description="A stand-in for the Zuzedozav service on loopback.")
    parser.add_argument("--consumer", required=True, help="file with the consumer key and secret, one a line")
    parser.add_argument("--cert", help="server certificate (PEM)")
    parser.add_argument("--key", help="the certificate's private key (PEM)")
    parser.add_argument("--tls-dir", help="make (once) and use a CA and a localhost certificate in this folder")
    parser.add_argument("--port", type=int, default=0, help="port on 127.0.0.1 (0: any free one)")
    parser.add_argument("--api-prefix", default="/api")
    parser.add_argument("--window", type=int, default=300, help="seconds a timestamp may be off")
    parser.add_argument("--no-auto-approve", action="store_true", help="the authorise page asks first")
    parser.add_argument("--verbose", action="store_true")
    parser.add_argument("--items", type=int, default=0, help="items in the generated account")
    parser.add_argument("--demo", action="store_true",
                        help="the demo account: what a person keeps, of every type, dated around the start")
    parser.add_argument("--bulk", type=int, default=0,
                        help="with --demo: a notebook \"Archive\" with this many generated items")
    parser.add_argument("--attachment-kinds", action="store_true",
                        help="every fifth item also carries attachments of every kind")
    parser.add_argument("--seed", type=int, default=1, help="the generator's seed")
    parser.add_argument("--system-data", action="store_true",
                        help="the account's system-data item with the notebook list")
    parser.add_argument("--state", help="keep the account and the tokens in this file, and start from it")
    parser.add_argument("--fresh", action="store_true", help="with --state: a new account, replacing the file's")
    args = parser.parse_args()
    if args.fresh and not args.state:
        parser.error("--fresh starts over the account of --state FILE")
    if args.bulk and not args.demo:
        parser.error("--bulk adds to the demo account: give --demo too")
    if args.bulk < 0 or args.items < 0:
        parser.error("--items and --bulk take a count of 0 or more")
    if args.demo and args.items:
        parser.error("give --demo or --items, not both")

    if args.tls_dir:
        _, cert, key = make_certificates(args.tls_dir)
    elif args.cert and args.key:
        cert, key = args.cert, args.key
    else:
        parser.error("give --cert and --key, or --tls-dir")
    consumer_key, consumer_secret = read_consumer(args.consumer)

    tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    tls.minimum_version = ssl.TLSVersion.TLSv1_2
    tls.load_cert_chain(cert, key)
    state = state_t(consumer_key, consumer_secret, args.window, not args.no_auto_approve)
    state.media = media.media_t()
    system_data = state.account["systemData"][6:-2] if args.system_data else None
    stored = load_state(state, args) if args.state and not args.fresh else None
    port = args.port or (stored or {}).get("port", 0)
    try:
        server = server_t(("127.0.0.1", port), state, tls, args.api_prefix.rstrip("/"), args.verbose)
    except OSError:
        if port == args.port:
            raise
        # The last run's port is taken: any other.
        server = server_t(("127.0.0.1", 0), state, tls, args.api_prefix.rstrip("/"), args.verbose)
    state.port = server.server_address[1]
    if stored is None:
        # Files and photos name the stand-in's own file storage.
        state.items = account.account_t(args.items, args.seed, system_data, attachment_kinds=args.attachment_kinds,
                                        origin="https://localhost:%d" % state.port, demo=args.demo, bulk=args.bulk)
    # Fire times as of now; a stored account's that have passed move on
    # (stamped, since clients have seen them), a new one's are as generated.
    alarms.settle(state.items, stamp=stored is not None)
    if args.state:
        state.saver = store.saver_t(
            args.state, lambda: (state.revision, state.items.clock, len(state.items.commands)),
            lambda: (state.tokens_part(), state.items.save()))
        state.saver.save(force=True)

    def stop(*_):
        state.stopping.set()
        threading.Thread(target=server.shutdown, daemon=True).start()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    print(server.server_address[1], flush=True)
    server.serve_forever(poll_interval=0.2)
    server.server_close()


if __name__ == "__main__":
    main()
