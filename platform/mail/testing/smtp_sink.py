#!/usr/bin/python3
# The SMTP sink of the tests: python3 smtp_sink.py FOLDER
# Listens on 127.0.0.1 and a free port, writes the port to FOLDER/port, and
# each message it receives as FOLDER/N.envelope (sender, then one recipient a
# line) and FOLDER/N.eml (the data as received). Runs until it is terminated.
import asyncio
import os
import sys

from aiosmtpd.smtp import SMTP

folder = sys.argv[1]


class Handler:
    def __init__(self):
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(folder, str(self.count))
        with open(base + ".eml", "wb") as out:
            out.write(envelope.original_content or envelope.content)
        # The envelope is written last and renamed into place: a reader that
        # sees it finds the whole message beside it.
        with open(base + ".envelope.part", "w") as out:
            out.write(envelope.mail_from + "\n")
            for recipient in envelope.rcpt_tos:
                out.write(recipient + "\n")
        os.rename(base + ".envelope.part", base + ".envelope")
        return "250 Message accepted for delivery"


loop = asyncio.new_event_loop()
handler = Handler()
server = loop.run_until_complete(loop.create_server(lambda: SMTP(handler), "127.0.0.1", 0))
with open(os.path.join(folder, "port.part"), "w") as out:
    out.write(str(server.sockets[0].getsockname()[1]))
os.rename(os.path.join(folder, "port.part"), os.path.join(folder, "port"))
loop.run_forever()
