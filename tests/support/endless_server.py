"""A loopback HTTP server whose reply body never ends. Prints its port, then
serves connections one after another: reads the request's header block,
answers "HTTP/1.0 200 OK" without Content-Length and sends body bytes until
the client goes. --pace flood: as fast as the socket takes them, so the
client always has data waiting; --pace trickle: 1 KiB every 10 ms.
"""
import argparse
import socket
import threading
import time

parser = argparse.ArgumentParser()
parser.add_argument("--pace", choices=["flood", "trickle"], default="flood")
args = parser.parse_args()

server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", 0))
server.listen(16)
print(server.getsockname()[1], flush=True)


def serve(conn):
    try:
        conn.settimeout(60)
        data = b""
        while b"\r\n\r\n" not in data:
            chunk = conn.recv(4096)
            if not chunk:
                return
            data += chunk
        conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n")
        piece = b"x" * (65536 if args.pace == "flood" else 1024)
        while True:
            conn.sendall(piece)
            if args.pace == "trickle":
                time.sleep(0.01)
    except OSError:
        pass
    finally:
        conn.close()


while True:
    conn, _ = server.accept()
    threading.Thread(target=serve, args=(conn,), daemon=True).start()
