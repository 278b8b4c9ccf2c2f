#!/usr/bin/python3
"""Local servers for the tests: FTP (explicit TLS or plain) and HTTP(S).

Listens on 127.0.0.1 on a port the system picks, prints "PORT <n>" once it
accepts connections, and serves until it is terminated.

  local_test_server.py ftp --root DIR --user U --password P [--cert C --key K] [--plain]
  local_test_server.py http --root DIR [--cert C --key K]
"""
import argparse
import functools
import http.server
import ssl
import sys


def EarlyHandshakeDataHandler(base):
    # A client may start TLS on a data connection before it sends the transfer
    # command; the stock handler would take that for a hang-up and close.
    class Handler(base):
        def readable(self):
            if not self._initialized and not self.receive and (self._ssl_accepting or self._ssl_established):
                return self._ssl_accepting
            return super().readable()

    return Handler


def serve_ftp(args):
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler, TLS_DTPHandler, TLS_FTPHandler
    from pyftpdlib.servers import FTPServer

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")
    if args.plain:
        handler = FTPHandler
    else:
        from OpenSSL import SSL

        handler = TLS_FTPHandler
        # The server's data channels fail TLS 1.3 session resumption: 1.2 at most.
        context = SSL.Context(SSL.TLS_METHOD)
        context.set_max_proto_version(SSL.TLS1_2_VERSION)
        context.use_certificate_chain_file(args.cert)
        context.use_privatekey_file(args.key)
        handler.ssl_context = context
        handler.dtp_handler = EarlyHandshakeDataHandler(TLS_DTPHandler)
        handler.tls_control_required = True
        handler.tls_data_required = True
    handler.authorizer = authorizer
    handler.banner = "test server ready"
    server = FTPServer(("127.0.0.1", 0), handler)
    print("PORT %d" % server.socket.getsockname()[1], flush=True)
    server.serve_forever()


def serve_http(args):
    handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=args.root)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


def arguments():
    """The servers' arguments (a test's own server takes the same ones)."""
    parser = argparse.ArgumentParser()
    parser.add_argument("kind", choices=["ftp", "http"])
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", default="tester")
    parser.add_argument("--password", default="")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--plain", action="store_true")
    args = parser.parse_args()
    sys.stderr = open("/dev/null", "w")  # the servers' logs are not the tests' output
    return args


def main():
    args = arguments()
    if args.kind == "ftp":
        serve_ftp(args)
    else:
        serve_http(args)


if __name__ == "__main__":
    main()
