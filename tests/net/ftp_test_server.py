#!/usr/bin/python3
"""A loopback FTP server for the client's tests, on pyftpdlib.

Listens on 127.0.0.1 (or ::1) on a port the system picks and writes that
port into --port-file once it listens. Options switch on explicit TLS, a
LIST-only server (no MLSD/MLST) and the fault hooks the tests need.
"""
import argparse
import os
import sys
import threading
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer

try:
    from pyftpdlib.handlers import TLS_FTPHandler
except ImportError:  # pyOpenSSL missing
    TLS_FTPHandler = None


def make_handler(base, args):
    state = {"stor": 0, "stor425": 0, "retr_stall": 0, "cdup": 0, "cwd_dropped": False}

    class Handler(base):
        def ftp_STOR(self, file, mode="w"):
            state["stor"] += 1
            if args.drop_after_stor and state["stor"] == args.drop_after_stor:
                # The control connection breaks in the middle of an upload.
                self.log("fault hook: dropping the connection")
                self.close()
                return
            if args.reply_425 and state["stor425"] < args.reply_425:
                state["stor425"] += 1
                self.respond("425 Can't open data connection.")
                return
            return base.ftp_STOR(self, file, mode)

        def ftp_RETR(self, file):
            if args.drop_retr and os.path.basename(file) == args.drop_retr:
                # The connection breaks as the download of this file starts.
                self.log("fault hook: dropping the connection at RETR")
                self.respond("150 File status okay. About to open data connection.")
                self.close()
                return
            if args.stall_retr and state["retr_stall"] < args.stall_retr:
                # The data channel opens and then nothing comes.
                state["retr_stall"] += 1
                self.respond("150 File status okay. About to open data connection.")
                return
            return base.ftp_RETR(self, file)

        def ftp_CWD(self, path):
            name = os.path.basename(path.rstrip("/"))
            if args.drop_cwd and name == args.drop_cwd and not state["cwd_dropped"]:
                # The connection breaks while the client changes folders.
                state["cwd_dropped"] = True
                self.close()
                return
            if args.refuse_cwd and name == args.refuse_cwd:
                state["refuse_passed"] = state.get("refuse_passed", 0) + 1
                if state["refuse_passed"] > args.refuse_cwd_after:
                    self.respond("550 Permission denied.")
                    return
            return base.ftp_CWD(self, path)

        def ftp_CDUP(self, path):
            state["cdup"] += 1
            if args.refuse_cdup and state["cdup"] == args.refuse_cdup:
                self.respond("550 Permission denied.")
                return
            return base.ftp_CDUP(self, path)

        def note_listing(self, cmd, path):
            if args.commands:
                with open(args.commands, "a", encoding="utf-8", errors="surrogateescape") as f:
                    f.write("%s %s\n" % (cmd, self.fs.fs2ftp(path)))

        def ftp_LIST(self, path):
            self.note_listing("LIST", path)
            return base.ftp_LIST(self, path)

        def ftp_NLST(self, path):
            self.note_listing("NLST", path)
            return base.ftp_NLST(self, path)

        def ftp_MLSD(self, path):
            self.note_listing("MLSD", path)
            return base.ftp_MLSD(self, path)

        def ftp_RNFR(self, path):
            if args.refuse_rnfr and os.path.basename(path) == args.refuse_rnfr:
                # A rename the server will not do.
                self.respond("550 Permission denied.")
                return
            return base.ftp_RNFR(self, path)

        def ftp_PASS(self, line):
            if args.echo_password:
                # A careless server that repeats what it was given.
                self.respond("530 Login with PASS %s rejected." % line)
                return
            return base.ftp_PASS(self, line)

    if args.list_only:
        Handler.proto_cmds = {k: v for k, v in base.proto_cmds.items()
                              if k not in ("MLSD", "MLST")}
    if args.throttle:
        class Dtp(ThrottledDTPHandler):
            read_limit = args.throttle
            write_limit = args.throttle
        Handler.dtp_handler = Dtp
    return Handler


def exit_with_parent():
    """Ends the server once the test program that started it is gone, so
    that no server outlives its test (and holds on to its output)."""
    parent = os.getppid()

    def watch():
        while os.getppid() == parent:
            time.sleep(0.2)
        os._exit(0)

    threading.Thread(target=watch, daemon=True).start()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--root", required=True)
    p.add_argument("--port-file", required=True)
    p.add_argument("--address", default="127.0.0.1")
    p.add_argument("--user", default="tester")
    p.add_argument("--password", default="secret")
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--tls-control-required", action="store_true")
    p.add_argument("--list-only", action="store_true")
    p.add_argument("--drop-after-stor", type=int, default=0)
    p.add_argument("--reply-425", type=int, default=0)
    p.add_argument("--stall-retr", type=int, default=0)
    p.add_argument("--drop-retr", help="drop the connection at every RETR of this name")
    p.add_argument("--drop-cwd", help="drop the connection at the first CWD into this name")
    p.add_argument("--refuse-cwd", help="answer 550 to every CWD into this name")
    p.add_argument("--refuse-cwd-after", type=int, default=0,
                   help="let the first n CWDs into the --refuse-cwd name pass")
    p.add_argument("--refuse-cdup", type=int, default=0, help="answer 550 to the n-th CDUP")
    p.add_argument("--refuse-rnfr", help="answer 550 to every RNFR of this name")
    p.add_argument("--throttle", type=int, default=0)
    p.add_argument("--echo-password", action="store_true")
    p.add_argument("--log")
    p.add_argument("--commands", help="append each listing command and the folder it lists to this file")
    args = p.parse_args()
    exit_with_parent()

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")
    if args.cert:
        if TLS_FTPHandler is None:
            print("pyOpenSSL is missing", file=sys.stderr)
            return 2
        base = TLS_FTPHandler
    else:
        base = FTPHandler
    handler = make_handler(base, args)
    handler.authorizer = authorizer
    handler.timeout = 60
    handler.banner = "pyftpdlib test server ready."
    if args.cert:
        handler.certfile = args.cert
        handler.keyfile = args.key
        handler.tls_control_required = args.tls_control_required
        handler.tls_data_required = args.tls_control_required
    if args.log:
        import logging
        logging.basicConfig(filename=args.log, level=logging.DEBUG)
    else:
        import logging
        logging.basicConfig(level=logging.CRITICAL)
    server = FTPServer((args.address, 0), handler)
    port = server.socket.getsockname()[1]
    tmp = args.port_file + ".tmp"
    with open(tmp, "w") as f:
        f.write(str(port))
    os.rename(tmp, args.port_file)
    server.serve_forever(timeout=0.2)
    return 0


if __name__ == "__main__":
    sys.exit(main())
