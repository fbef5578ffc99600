"""An HTTP(S) server on loopback for the update check's tests.

Serves the files of --root; "/moved/<path>" answers 302 with the location
"/<path>"; "/stall/<path>" sends the headers and the first half of the
file, then nothing more (a transfer that hangs). With --cert and --key it speaks HTTPS. With --proxy it is a
forward proxy instead: it takes absolute URLs ("GET http://host/path"),
demands "Proxy-Authorization: Basic" for --proxy-user, fetches the URL and
passes the answer on, counting the requests it forwarded in --root/proxied.
The chosen port is written to --port-file; runs until it is killed.
"""

import argparse
import base64
import http.server
import os
import ssl
import time
import urllib.request


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--port-file", required=True)
    p.add_argument("--root", required=True)
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--proxy", action="store_true")
    p.add_argument("--proxy-user", default="proxyuser:proxy pw")
    args = p.parse_args()

    class Files(http.server.SimpleHTTPRequestHandler):
        def __init__(self, *a, **kw):
            super().__init__(*a, directory=args.root, **kw)

        def log_message(self, *a):
            pass

        def do_GET(self):
            if self.path.startswith("/moved/"):
                self.send_response(302)
                self.send_header("Location", self.path[len("/moved"):])
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            if self.path.startswith("/stall/"):
                with open(os.path.join(args.root, self.path[len("/stall/"):]), "rb") as f:
                    body = f.read()
                self.send_response(200)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body[: len(body) // 2])
                self.wfile.flush()
                time.sleep(60)
                return
            super().do_GET()

    class Proxy(http.server.BaseHTTPRequestHandler):
        def log_message(self, *a):
            pass

        def do_GET(self):
            expected = "Basic " + base64.b64encode(args.proxy_user.encode()).decode()
            if self.headers.get("Proxy-Authorization") != expected:
                self.send_response(407)
                self.send_header("Proxy-Authenticate", 'Basic realm="test"')
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            try:
                opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
                with opener.open(self.path, timeout=10) as r:
                    body = r.read()
                    status = r.status
            except urllib.error.HTTPError as e:
                body, status = b"", e.code
            with open(os.path.join(args.root, "proxied"), "a") as f:
                f.write(self.path + "\n")
            self.send_response(status)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Proxy if args.proxy else Files)
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    tmp = args.port_file + ".tmp"
    with open(tmp, "w") as f:
        f.write(str(server.server_address[1]))
    os.rename(tmp, args.port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
