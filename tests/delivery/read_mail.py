"""Reads one message the test mail server stored, as a mail reader would, and prints what the
e-mail tests check, one item a line (run with Debian's /usr/bin/python3):
  envelope-to <address>          for each envelope recipient
  to <address>                   for each address of the To header
  subject <decoded subject>
  attachment <file name> <type> <size> <md5>"""
import email
import email.policy
import hashlib
import sys

with open(sys.argv[1], "rb") as f:
    message = email.message_from_binary_file(f, policy=email.policy.default)
for rcpt in message.get_all("X-Envelope-To", []):
    print("envelope-to", rcpt)
for address in message["To"].addresses:
    print("to", address.addr_spec)
print("subject", message["Subject"])
for part in message.iter_attachments():
    data = part.get_content()
    print("attachment", part.get_filename(), part.get_content_type(), len(data),
          hashlib.md5(data).hexdigest())
