#!/usr/bin/python3
"""The stock FTP test server (named by BREV_STOCK_TEST_SERVER) with idle
connections dropped after one second, each login noted as a line in the file
beside the served folder, ROOT + ".logins", and each dropped idle connection,
once its "421" reply is queued, in ROOT + ".drops"."""
import os
import runpy
import sys

from pyftpdlib.handlers import FTPHandler

root = sys.argv[sys.argv.index("--root") + 1]
FTPHandler.timeout = 1
stock_login = FTPHandler.on_login
stock_timeout = FTPHandler.handle_timeout


def note(suffix, line):
    with open(root.rstrip("/") + suffix, "a") as log:
        log.write(line + "\n")


def on_login(self, username):
    note(".logins", "login %s" % username)
    stock_login(self, username)


def handle_timeout(self):
    stock_timeout(self)
    note(".drops", "dropped")


FTPHandler.on_login = on_login
FTPHandler.handle_timeout = handle_timeout
stock = os.environ["BREV_STOCK_TEST_SERVER"]
sys.argv[0] = stock
runpy.run_path(stock, run_name="__main__")
