"""A scripted loopback peer for the session tests.

Prints its port, then for each connection: optionally wraps it in TLS,
optionally reads one request line (and echoes it), sends the given bytes, and ends as told:
close (TLS: with close-notify), truncate (TLS: without close-notify), or hold
(stays silent until killed).
"""
import argparse
import socket
import ssl
import sys
import time

parser = argparse.ArgumentParser()
parser.add_argument("--cert")
parser.add_argument("--key")
parser.add_argument("--send", default="", help="bytes to send, in hexadecimal")
parser.add_argument("--count", type=int, default=1, help="times the bytes are sent")
parser.add_argument("--tail", default="", help="bytes sent after them, in hexadecimal")
parser.add_argument("--read-line", action="store_true")
parser.add_argument("--echo", action="store_true", help="send the line read back first")
parser.add_argument("--then", choices=["close", "truncate", "hold"], default="close")
args = parser.parse_args()

server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", 0))
server.listen(16)
print(server.getsockname()[1], flush=True)

context = None
if args.cert:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)

while True:
    conn, _ = server.accept()
    try:
        if context:
            conn = context.wrap_socket(conn, server_side=True)
        if args.read_line:
            seen = b""
            while not seen.endswith(b"\n"):
                chunk = conn.recv(1)
                if not chunk:
                    break
                seen += chunk
        if args.echo:
            conn.sendall(seen)
        conn.sendall(bytes.fromhex(args.send) * args.count + bytes.fromhex(args.tail))
        if args.then == "hold":
            time.sleep(3600)
        elif args.then == "close" and context:
            try:
                conn = conn.unwrap()
            except (ssl.SSLError, OSError):
                pass
        # A plain shutdown of a TLS socket sends no close-notify.
        try:
            conn.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        conn.close()
    except (ssl.SSLError, OSError) as e:
        print("peer:", e, file=sys.stderr, flush=True)
