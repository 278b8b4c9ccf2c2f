#!/usr/bin/python3
"""The stock FTP test server (named by BREV_STOCK_TEST_SERVER) with idle
connections dropped after one second, and each login noted as a line in the
file beside the served folder: ROOT + ".logins"."""
import os
import runpy
import sys

from pyftpdlib.handlers import FTPHandler

root = sys.argv[sys.argv.index("--root") + 1]
FTPHandler.timeout = 1
stock_login = FTPHandler.on_login


def on_login(self, username):
    with open(root.rstrip("/") + ".logins", "a") as log:
        log.write("login %s\n" % username)
    stock_login(self, username)


FTPHandler.on_login = on_login
stock = os.environ["BREV_STOCK_TEST_SERVER"]
sys.argv[0] = stock
runpy.run_path(stock, run_name="__main__")
