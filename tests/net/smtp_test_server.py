"""An SMTP server on loopback for the mail sender's tests (aiosmtpd).

Accepts user "tester" with the password given by --password through the
mechanisms named by --mechanisms (LOGIN and PLAIN are aiosmtpd's own,
CRAM-MD5 and CRAM-SHA1 are added here), offers STARTTLS or speaks TLS from
the first byte with the given certificate, refuses the address given by
--refuse with 550 and stores every mail it receives as mail-<n>.eml with
its envelope recipients in mail-<n>.rcpt in --out. The chosen port is
written to --port-file once the server listens. Runs until it is killed.
"""

import argparse
import base64
import hmac
import os
import secrets
import signal
import socket
import ssl
import threading
import warnings

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword, auth_mechanism


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Handler:
    def __init__(self, args):
        self.args = args
        self.count = 0
        self.lock = threading.Lock()

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.args.refuse and address.lower() == self.args.refuse.lower():
            return "550 5.1.1 <%s>: Recipient address rejected" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        with self.lock:
            self.count += 1
            n = self.count
        base = os.path.join(self.args.out, "mail-%d" % n)
        with open(base + ".eml", "wb") as f:
            f.write(envelope.original_content or envelope.content)
        with open(base + ".rcpt", "w") as f:
            f.write("\n".join(envelope.rcpt_tos))
            f.write("\nauth=%s\n" % (session.auth_data.login.decode()
                                     if isinstance(session.auth_data, LoginPassword) else ""))
            tls = session.ssl or server.transport.get_extra_info("ssl_object")
            f.write("tls=%d\n" % (1 if tls else 0))
        return "250 Message accepted for delivery"

    async def _cram(self, server, args, digest):
        challenge = ("<%s@savrin.test>" % secrets.token_hex(8)).encode()
        answer = await server.challenge_auth(challenge)
        if not isinstance(answer, bytes):
            return AuthResult(success=False, handled=False)
        user, _, mac = answer.decode(errors="replace").rpartition(" ")
        expect = hmac.new(self.args.password.encode(), challenge, digest).hexdigest()
        ok = user == "tester" and hmac.compare_digest(mac, expect)
        return AuthResult(success=ok, handled=False,
                          auth_data=LoginPassword(user.encode(), b""))

    @auth_mechanism("CRAM-MD5")
    async def auth_CRAM_MD5(self, server, args):
        return await self._cram(server, args, "md5")

    @auth_mechanism("CRAM-SHA1")
    async def auth_CRAM_SHA1(self, server, args):
        return await self._cram(server, args, "sha1")


def main():
    warnings.simplefilter("ignore")
    p = argparse.ArgumentParser()
    p.add_argument("--port-file", required=True)
    p.add_argument("--out", required=True)
    p.add_argument("--tls", choices=["none", "starttls", "implicit"], default="none")
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--password", default="secret")
    p.add_argument("--mechanisms", default="LOGIN,PLAIN,CRAM-MD5,CRAM-SHA1")
    p.add_argument("--refuse", default="")
    args = p.parse_args()

    wanted = set(m.strip().upper() for m in args.mechanisms.split(",") if m.strip())
    every = {"LOGIN", "PLAIN", "CRAM-MD5", "CRAM-SHA1"}

    def check(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword) and auth_data.login == b"tester"
              and auth_data.password == args.password.encode())
        return AuthResult(success=ok, auth_data=auth_data)

    context = None
    if args.tls != "none":
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
    kwargs = dict(authenticator=check, auth_require_tls=False,
                  auth_exclude_mechanism=sorted(every - wanted))
    if args.tls == "starttls":
        kwargs["tls_context"] = context
    port = free_port()
    controller = Controller(Handler(args), hostname="127.0.0.1", port=port,
                            ssl_context=context if args.tls == "implicit" else None,
                            **kwargs)
    controller.start()
    tmp = args.port_file + ".tmp"
    with open(tmp, "w") as f:
        f.write(str(port))
    os.rename(tmp, args.port_file)
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *a: stop.set())
    signal.signal(signal.SIGINT, lambda *a: stop.set())
    stop.wait()
    controller.stop()


if __name__ == "__main__":
    main()
