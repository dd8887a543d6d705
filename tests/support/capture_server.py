"""A loopback HTTP server that records what clients send. Prints its port,
then serves connections one after another: reads a request (header block,
then Content-Length bytes), appends it to --record as one line of
hexadecimal and answers "HTTP/1.0 200 OK" with the body "ok".
"""
import argparse
import socket

parser = argparse.ArgumentParser()
parser.add_argument("--record", required=True)
args = parser.parse_args()

server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", 0))
server.listen(16)
print(server.getsockname()[1], flush=True)

while True:
    conn, _ = server.accept()
    try:
        conn.settimeout(30)
        data = b""
        while b"\r\n\r\n" not in data:
            chunk = conn.recv(4096)
            if not chunk:
                break
            data += chunk
        head, _, rest = data.partition(b"\r\n\r\n")
        length = 0
        for line in head.split(b"\r\n"):
            name, _, value = line.partition(b":")
            if name.strip().lower() == b"content-length":
                length = int(value.strip() or b"0")
        while len(rest) < length:
            chunk = conn.recv(4096)
            if not chunk:
                break
            rest += chunk
        with open(args.record, "a") as f:
            f.write(data.hex() if b"\r\n\r\n" not in data else (head + b"\r\n\r\n" + rest).hex())
            f.write("\n")
        conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok")
        conn.shutdown(socket.SHUT_RDWR)
    except (OSError, ValueError):
        pass
    conn.close()
