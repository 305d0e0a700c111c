"""The mail server the e-mail tests send through (run by scripts/services.d/smtp with Debian's
own python3, which has python3-aiosmtpd).

Every message it accepts becomes one file NNN.eml in the folder: the envelope first, as
"X-Envelope-From:" and one "X-Envelope-To:" line per recipient, then the message exactly as it
arrived. A file appears only when complete (written under a hidden name, then renamed)."""
import argparse
import itertools
import os
import signal
import time

from aiosmtpd.controller import Controller


class Sink:
    def __init__(self, folder):
        self.folder = folder
        self.counter = itertools.count(1)

    async def handle_DATA(self, server, session, envelope):
        name = "%d-%d-%d" % (time.time_ns(), os.getpid(), next(self.counter))
        hidden = os.path.join(self.folder, "." + name)
        with open(hidden, "wb") as out:
            out.write(b"X-Envelope-From: " + envelope.mail_from.encode() + b"\r\n")
            for rcpt in envelope.rcpt_tos:
                out.write(b"X-Envelope-To: " + rcpt.encode() + b"\r\n")
            out.write(envelope.original_content)
        os.rename(hidden, os.path.join(self.folder, name + ".eml"))
        return "250 Message accepted for delivery"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--folder", required=True)
    args = parser.parse_args()
    os.makedirs(args.folder, exist_ok=True)
    controller = Controller(Sink(args.folder), hostname="127.0.0.1", port=args.port)
    controller.start()
    signal.sigwait({signal.SIGINT, signal.SIGTERM})
    controller.stop()


if __name__ == "__main__":
    main()
