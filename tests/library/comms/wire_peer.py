"""Loopback fakes for the wire tests. Prints its port, then serves
connections one after another.
Every reply option: hexadecimal bytes, "close", or "hex:close".

http:  reads a whole request (header block, then Content-Length bytes),
       appends it in hexadecimal as one line to --record, sends --send and
       ends as --then says (close, truncate without TLS close-notify, hold).
socks: speaks the server side of SOCKS4/4a/5, recording every client block
       ("greeting", "auth", "connect", "socks4") as "name hex" lines, and
       answering with the scripted replies; a reply given as "close" ends the
       connection there. Once the tunnel stands, it serves as the http fake.
"""
import argparse
import select
import socket
import ssl
import sys
import time

parser = argparse.ArgumentParser()
parser.add_argument("--mode", choices=["http", "socks"], default="http")
parser.add_argument("--record", required=True)
parser.add_argument("--send", default="", help="reply bytes, hexadecimal")
parser.add_argument("--then", choices=["close", "truncate", "hold"], default="close")
parser.add_argument("--cert")
parser.add_argument("--key")
parser.add_argument("--method", default="0500")
parser.add_argument("--auth", default="0100")
parser.add_argument("--connect", default="05000001000000000000")
parser.add_argument("--socks4", default="005a000000000000")
args = parser.parse_args()

server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", 0))
server.listen(16)
port = server.getsockname()[1]
servers = [server]
# "localhost" may name ::1 first, and a proxy that resolves it tries that
# address alone: the same port there too, where the machine has it.
try:
    six = socket.socket(socket.AF_INET6, socket.SOCK_STREAM)
    six.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 1)
    six.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    six.bind(("::1", port))
    six.listen(16)
    servers.append(six)
except OSError:
    pass
print(port, flush=True)

context = None
if args.cert:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)


def record(name, data):
    with open(args.record, "a") as f:
        f.write(name + " " + data.hex() + "\n")


class Closed(Exception):
    pass


def read_exact(conn, n):
    data = b""
    while len(data) < n:
        chunk = conn.recv(n - len(data))
        if not chunk:
            raise Closed()
        data += chunk
    return data


def reply(conn, text):
    """Hexadecimal bytes; "close" ends the connection, and "hex:close" ends
    it right after those bytes."""
    data, _, then = text.partition(":")
    if data == "close":
        raise Closed()
    conn.sendall(bytes.fromhex(data))
    if then == "close":
        raise Closed()


def serve_http(conn):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = conn.recv(4096)
        if not chunk:
            return
        data += chunk
    head, _, rest = data.partition(b"\r\n\r\n")
    length = 0
    for line in head.split(b"\r\n"):
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value.strip())
    while len(rest) < length:
        chunk = conn.recv(4096)
        if not chunk:
            break
        rest += chunk
    record("http", head + b"\r\n\r\n" + rest)
    conn.sendall(bytes.fromhex(args.send))
    if args.then == "hold":
        time.sleep(3600)


def serve_socks(conn):
    version = read_exact(conn, 1)
    if version == b"\x04":
        head = read_exact(conn, 7)
        block = version + head
        block += read_exact(conn, 1)
        while not block.endswith(b"\x00"):
            block += read_exact(conn, 1)
        if head[3:6] == b"\x00\x00\x00" and head[6] != 0:
            block += read_exact(conn, 1)
            while not block.endswith(b"\x00"):
                block += read_exact(conn, 1)
        record("socks4", block)
        reply(conn, args.socks4)
        if not args.socks4.startswith("005a"):
            return
    else:
        count = read_exact(conn, 1)
        record("greeting", version + count + read_exact(conn, count[0]))
        reply(conn, args.method)
        if args.method.endswith("02"):
            sub = read_exact(conn, 2)
            user = read_exact(conn, sub[1])
            plen = read_exact(conn, 1)
            record("auth", sub + user + plen + read_exact(conn, plen[0]))
            reply(conn, args.auth)
            if args.auth != "0100":
                return
        if args.method.endswith("ff"):
            return
        head = read_exact(conn, 4)
        if head[3] == 1:
            rest = read_exact(conn, 6)
        elif head[3] == 4:
            rest = read_exact(conn, 18)
        else:
            n = read_exact(conn, 1)
            rest = n + read_exact(conn, n[0] + 2)
        record("connect", head + rest)
        reply(conn, args.connect)
        if args.connect[2:4] != "00":
            return
    serve_http(conn)


while True:
    ready, _, _ = select.select(servers, [], [])
    conn, _ = ready[0].accept()
    try:
        if context:
            conn = context.wrap_socket(conn, server_side=True)
        if args.mode == "socks":
            serve_socks(conn)
        else:
            serve_http(conn)
        if args.then == "close" and context:
            try:
                conn = conn.unwrap()
            except (ssl.SSLError, OSError):
                pass
    except Closed:
        pass
    except (ssl.SSLError, OSError) as e:
        print("peer:", e, file=sys.stderr, flush=True)
    try:
        conn.shutdown(socket.SHUT_RDWR)
    except OSError:
        pass
    conn.close()
