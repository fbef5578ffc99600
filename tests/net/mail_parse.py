"""Reads a received mail with Python's email package and prints what a mail
program would show, one "key=value" line each (values JSON-escaped without
the quotes): subject, sender, recipients, the text body and, per
attachment, its file name, content type, transfer encoding and content."""

import json
import sys
from email import policy
from email.parser import BytesParser


def out(key, value):
    print("%s=%s" % (key, json.dumps(value, ensure_ascii=False)[1:-1]))


with open(sys.argv[1], "rb") as f:
    msg = BytesParser(policy=policy.default).parse(f)

out("subject", str(msg["subject"]))
out("from_name", msg["from"].addresses[0].display_name)
out("from_addr", msg["from"].addresses[0].addr_spec)
out("to", ", ".join(a.addr_spec for a in msg["to"].addresses) if msg["to"] else "")
out("cc", ", ".join(a.addr_spec for a in msg["cc"].addresses) if msg["cc"] else "")
out("bcc_header", "yes" if msg["bcc"] else "no")
for name in ("User-Agent", "Reply-To", "Sender", "X-Priority"):
    out(name, str(msg[name] or ""))
body = msg.get_body(preferencelist=("plain",))
out("body", body.get_content() if body else "")
out("body_type", body.get_content_type() + ";" + str(body.get_content_charset()) if body else "")
for part in msg.iter_attachments():
    payload = part.get_payload(decode=True)
    if part.get_content_maintype() == "text":
        content = payload.decode(part.get_content_charset() or "utf-8")
    else:
        content = payload.hex()
    out("attachment", "%s|%s|%s|%s" % (part.get_filename(), part.get_content_type(),
                                        part["Content-Transfer-Encoding"], content))
