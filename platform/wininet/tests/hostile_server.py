#!/usr/bin/python3
"""Servers that misbehave, for the tests of the WinInet layer's limits.

Takes the stock test server's arguments; --root names the misbehaviour
instead of a folder. Listens on 127.0.0.1 on a port the system picks, prints
"PORT <n>" once it accepts connections, and serves until it is terminated.

  hostile_server.py ftp --root many-entries|long-line ...
  hostile_server.py http --root long-body|huge-length|trickle ...
"""
import os
import socket
import socketserver
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testsupport"))
import local_test_server  # noqa: E402  (the stock server's arguments)


def send_all(connection, data):
    try:
        connection.sendall(data)
        return True
    except OSError:  # the client stopped reading: what the tests want
        return False


def ftp_listing(behaviour):
    if behaviour == "many-entries":
        # A folder without end.
        n = 0
        while True:
            yield b"".join(b"type=file;size=1;modify=20240102030405; f%08d.txt\r\n" % (n + k) for k in range(1000))
            n += 1000
    elif behaviour == "long-line":
        # One line far longer than any name, a damaged date, then one good entry.
        piece = b"x" * (1 << 20)
        for _ in range(64):
            yield piece
        yield b"\r\ntype=file;size=5;modify=2024ab02030405; odd.txt\r\n"
        yield b"type=file;size=7;modify=20240102030405; good.txt\r\n"


class FtpHandler(socketserver.StreamRequestHandler):
    behaviour = ""

    def reply(self, text):
        self.wfile.write(text.encode() + b"\r\n")
        self.wfile.flush()

    def handle(self):
        passive = None
        self.reply("220 ready")
        for raw in self.rfile:
            command = raw.decode(errors="replace").strip()
            verb = command.split(" ")[0].upper()
            if verb == "USER":
                self.reply("331 password please")
            elif verb == "PASS":
                self.reply("230 in")
            elif verb == "PWD":
                self.reply('257 "/"')
            elif verb in ("CWD", "TYPE"):
                self.reply("250 ok" if verb == "CWD" else "200 ok")
            elif verb == "EPSV":
                passive = socket.socket()
                passive.bind(("127.0.0.1", 0))
                passive.listen(1)
                self.reply("229 passive (|||%d|)" % passive.getsockname()[1])
            elif verb == "MLSD" and passive is not None:
                self.reply("150 listing")
                data, _ = passive.accept()
                for piece in ftp_listing(self.behaviour):
                    if not send_all(data, piece):
                        break
                data.close()
                passive.close()
                passive = None
                self.reply("226 done")
            elif verb == "QUIT":
                self.reply("221 bye")
                return
            else:
                self.reply("502 not here")


class HttpHandler(socketserver.StreamRequestHandler):
    behaviour = ""

    def handle(self):
        for raw in self.rfile:  # the request's head
            if raw in (b"\r\n", b"\n"):
                break
        if self.behaviour == "huge-length":
            head = b"HTTP/1.1 200 OK\r\nContent-Length: 10000000000\r\n\r\n"
            send_all(self.connection, head + b"y" * 65536)
        elif self.behaviour == "long-body":
            # No length told: the body ends when the connection does.
            send_all(self.connection, b"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n")
            piece = b"z" * 65536
            for _ in range(128):
                if not send_all(self.connection, piece):
                    return
        elif self.behaviour == "trickle":
            # A byte now and then, never long enough to stall, for 30 s.
            send_all(self.connection, b"HTTP/1.1 200 OK\r\nContent-Length: 60\r\n\r\n")
            for _ in range(60):
                if not send_all(self.connection, b"t"):
                    return
                time.sleep(0.5)


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    args = local_test_server.arguments()
    handler = FtpHandler if args.kind == "ftp" else HttpHandler
    handler.behaviour = args.root
    server = Server(("127.0.0.1", 0), handler)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
