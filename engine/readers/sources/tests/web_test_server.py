#!/usr/bin/python3
"""An HTTP server for the web fetch tests, with the stock server's arguments.

Every request is appended to ROOT/requests.log as "VERB PATH cookie=C body=B".
POST /login answers with the cookie "session=harbour". GET /drop closes the
connection without an answer, GET /garbled answers bytes that are no HTTP;
other paths are served from ROOT. Prints "PORT <n>" once it listens.
"""
import argparse
import functools
import http.server
import os
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    def note(self, body=""):
        with open(os.path.join(self.directory, "requests.log"), "a") as log:
            log.write("%s %s cookie=%s body=%s\n" % (self.command, self.path, self.headers.get("Cookie", ""), body))

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0") or "0")
        self.note(self.rfile.read(length).decode("latin-1"))
        self.send_response(200)
        if self.path == "/login":
            self.send_header("Set-Cookie", "session=harbour; Path=/")
        self.send_header("Content-Length", "2")
        self.end_headers()
        self.wfile.write(b"ok")

    def do_GET(self):
        self.note()
        if self.path == "/drop":
            self.close_connection = True
            return
        if self.path == "/garbled":
            self.wfile.write(b"\x00\xff garbage without a status line\r\n\r\n")
            self.close_connection = True
            return
        super().do_GET()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("kind")
    parser.add_argument("--root", required=True)
    args, _ = parser.parse_known_args()
    sys.stderr = open("/dev/null", "w")
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=args.root))
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
