#!/usr/bin/env python3
"""The online tracking service for tests, on loopback.

It speaks the frame protocol on the given service ports with a codec of its own: a kind
byte ('+' zlib body, '-' plain body), the field text, the end marker "-=EoF$". Fields are
joined by '|', and '$' escapes '$' and '|'. Texts are ISO-8859-2 on the wire and kept here
as the wire bytes.

A control port takes one JSON command per line and answers one JSON line:
  {"cmd": "account", "login", "password", "active", "email"}   add or replace an account
  {"cmd": "seed", "login", "count", "read", "long"}   add tracked messages (read or not;
                                               long: texts as long as real ones)
  {"cmd": "read", "login", "key", "times"}    the read hook: the recipient opened a message
  {"cmd": "poll", "seconds"}                   the poll interval the service asks for
  {"cmd": "fault", "fault": {...}}             a fault for the next service connection
  {"cmd": "log"}                               connection log lines, oldest first
  {"cmd": "tracked", "login"}                  the tracked messages of an account
  {"cmd": "crashes"}                           the crash reports received
Faults: "bytewise" (answer one byte per write), "split_marker" (the end marker in two
writes), "close_early" (close before the end marker), "silence" (answer nothing),
"raw" (hex bytes sent instead of the answer), "reply_type" and "status" (override the
answer's type or status).
"""
import argparse
import json
import socket
import socketserver
import sys
import threading
import time
import zlib

MARKER = b"-=EoF$"
MAX_REQUEST = 16 << 20

lock = threading.Lock()
accounts = {}
connection_log = []
crash_reports = []
faults = []
poll_seconds = [60]


# ---- codec -----------------------------------------------------------------

def escape(value):
    if isinstance(value, int):
        return str(value).encode("ascii")
    return value.replace(b"$", b"$$").replace(b"|", b"$|")


def join_fields(fields):
    return b"|".join(escape(field) for field in fields)


def split_fields(text):
    fields = []
    current = bytearray()
    i = 0
    while i < len(text):
        byte = text[i]
        if byte == 0x24:
            if i + 1 >= len(text):
                raise ValueError("dangling escape")
            current.append(text[i + 1])
            i += 2
            continue
        if byte == 0x7C:
            fields.append(bytes(current))
            current = bytearray()
        else:
            current.append(byte)
        i += 1
    fields.append(bytes(current))
    return fields


def seal(field_text):
    if len(field_text) > 400:
        packed = zlib.compress(field_text, 9)
        if len(packed) < len(field_text):
            return b"+" + packed + MARKER
    return b"-" + field_text + MARKER


def open_envelope(data):
    if len(data) < 7 or not data.endswith(MARKER):
        raise ValueError("no envelope")
    body = data[1:-len(MARKER)]
    if data[:1] == b"+":
        return zlib.decompress(body), True
    if data[:1] == b"-":
        return body, False
    raise ValueError("bad kind")


class Fields:
    def __init__(self, fields):
        self.fields = fields
        self.at = 0

    def text(self):
        value = self.fields[self.at] if self.at < len(self.fields) else b""
        self.at += 1
        return value

    def int(self):
        try:
            return int(self.text().decode("ascii").strip() or "0")
        except ValueError:
            return 0


# ---- service ---------------------------------------------------------------

def now_text(offset=0):
    return time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(time.time() + offset)).encode("ascii")


def base(status=0, message=b"", version=0, extra=b""):
    return [status, message, version, extra]


def record_fields(record):
    return [record["key"], b"", record["recipient"], record["subject"], record["file"], record["sent"],
            record["first"], record["last"], record["times"], record["type"]]


def tracked_frame(records, status=0, message=b""):
    fields = [2] + base(status, message) + [len(records)]
    for record in records:
        fields += record_fields(record)
    return fields + [poll_seconds[0]]


def new_record(key, recipient=b"to@example.org", subject=b"Subject", file_name=b"sent.eml"):
    return {"key": key, "recipient": recipient, "subject": subject, "file": file_name, "sent": now_text(-3600),
            "first": b"", "last": b"", "times": 0, "type": 1, "reported": False}


def mark_read(record, times):
    stamp = now_text()
    if not record["first"]:
        record["first"] = stamp
    record["last"] = stamp
    record["times"] += times


def expected_type(request_type):
    return {3: 1, 8: 2, 9: 2, 13: 2, 20: 2}.get(request_type, 0)


def answer(request_type, login, password, fields):
    """The answer's field list for one request."""
    with lock:
        if request_type == 21:
            crash_reports.append({"email": fields.text().decode("latin-1"),
                                  "description": fields.text().decode("latin-1"),
                                  "report": fields.text().decode("latin-1")})
            return [0] + base(0)
        if request_type == 2:
            fields.at += 4
            first, last, country, email, new_login = (fields.text() for _ in range(5))
            if new_login in accounts:
                return [0] + base(5, b"Login already taken")
            accounts[new_login] = {"password": b"generated", "active": True, "email": email, "first": first,
                                   "last": last, "country": country, "tracked": []}
            return [0] + base(-1, b"Account created; the password was sent to " + email)
        if request_type == 12:
            return [0] + base(-1, b"The password was sent to the account's address")

        account = accounts.get(login)
        status = 0
        if account is None or account["password"] != password:
            status = 1
        elif not account["active"]:
            status = 8
        if request_type == 5:
            return [0] + base(status)
        if status:
            reply = expected_type(request_type)
            if reply == 2:
                return tracked_frame([], status, b"Wrong login or password")
            return [reply] + base(status, b"Wrong login or password")
        if request_type == 6:
            return [0] + base(-1, b"Server is working")
        if request_type == 3:
            return [1] + base(0, b"", 1) + [account["first"], account["last"], account["country"], account["email"],
                                            login, b"", 1]
        if request_type == 4:
            fields.at += 4
            first, last, country, email, _, new_password = (fields.text() for _ in range(6))
            account.update(first=first, last=last, country=country, email=email)
            if new_password:
                account["password"] = new_password
            return [0] + base(0)
        if request_type == 7:
            fields.at += 4
            sender, recipient, subject, file_name = (fields.text() for _ in range(4))
            fields.int()
            fields.text()
            key = fields.text()
            record = new_record(key, recipient, subject, file_name)
            record["type"] = fields.int()
            record["sender"] = sender
            account["tracked"].append(record)
            return [0] + base(0)
        if request_type == 8:
            return tracked_frame(account["tracked"])
        if request_type == 9:
            mode = fields.int()
            count = fields.int()
            keys = {fields.text() for _ in range(max(0, min(count, len(fields.fields))))}
            if mode == 1:
                account["tracked"] = [r for r in account["tracked"] if not r["times"]]
            else:
                account["tracked"] = [r for r in account["tracked"] if r["key"] not in keys]
            return tracked_frame(account["tracked"])
        if request_type == 13:
            fresh = [r for r in account["tracked"] if r["times"] and not r["reported"]]
            for record in fresh:
                record["reported"] = True
            return tracked_frame(fresh)
        if request_type == 20:
            return tracked_frame([r for r in account["tracked"] if r["times"]])
        return [0] + base(3, b"Unknown request")


def receive_request(connection):
    data = bytearray()
    connection.settimeout(30)
    while True:
        if data.endswith(MARKER):
            connection.settimeout(0.05)
        try:
            chunk = connection.recv(65536)
        except socket.timeout:
            if data.endswith(MARKER):
                return bytes(data)
            raise
        if not chunk:
            return bytes(data)
        data += chunk
        if len(data) > MAX_REQUEST:
            raise ValueError("request too large")


class ServiceHandler(socketserver.BaseRequestHandler):
    def handle(self):
        connection = self.request
        connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        port = connection.getsockname()[1]
        with lock:
            fault = faults.pop(0) if faults else {}
        try:
            field_text, compressed = open_envelope(receive_request(connection))
            fields = Fields(split_fields(field_text))
            request_type = fields.int()
            login = fields.text()
            password = fields.text()
        except (ValueError, OSError, zlib.error) as error:
            with lock:
                connection_log.append("port=%d bad request: %s" % (port, error))
            return
        with lock:
            # The password is never written down.
            connection_log.append("port=%d type=%d login=%s compressed=%d" % (
                port, request_type, login.decode("latin-1"), int(compressed)))
        reply = answer(request_type, login, password, fields)
        if "reply_type" in fault:
            reply[0] = fault["reply_type"]
        if "status" in fault:
            reply[1] = fault["status"]
        data = seal(join_fields(reply))
        if "raw" in fault:
            data = bytes.fromhex(fault["raw"])
        kind = fault.get("kind", "")
        if kind == "silence":
            connection.settimeout(120)
            try:
                connection.recv(1)
            except OSError:
                pass
            return
        if kind == "close_early":
            connection.sendall(data[:-len(MARKER) + 2])
            return
        if kind == "bytewise":
            for i in range(len(data)):
                connection.sendall(data[i:i + 1])
            return
        if kind == "split_marker":
            connection.sendall(data[:-3])
            time.sleep(0.2)
            connection.sendall(data[-3:])
            return
        connection.sendall(data)


class ControlHandler(socketserver.StreamRequestHandler):
    def handle(self):
        for line in self.rfile:
            command = json.loads(line)
            reply = control(command)
            self.wfile.write((json.dumps(reply) + "\n").encode("utf-8"))
            self.wfile.flush()


def control(command):
    name = command["cmd"]
    with lock:
        if name == "account":
            accounts[command["login"].encode("latin-1")] = {
                "password": command["password"].encode("latin-1"), "active": command.get("active", True),
                "email": command.get("email", "user@example.org").encode("latin-1"), "first": b"Ann",
                "last": b"Example", "country": b"Poland", "tracked": []}
            return {"ok": True}
        if name == "seed":
            account = accounts[command["login"].encode("latin-1")]
            start = len(account["tracked"])
            for i in range(command["count"]):
                number = start + i
                if command.get("long"):
                    # Lengths as real messages have them.
                    record = new_record(b"%032x" % number, b"firstname.lastname%d@example-company.org" % number,
                                        b"Quarterly budget review for the north office, item %d" % number,
                                        b"%06d_CV_sent_message.eml" % number)
                else:
                    record = new_record(b"key%d" % number, b"to%d@example.org" % number, b"Subject %d" % number)
                if command.get("read"):
                    mark_read(record, 1)
                account["tracked"].append(record)
            return {"ok": True}
        if name == "read":
            for record in accounts[command["login"].encode("latin-1")]["tracked"]:
                if record["key"] == command["key"].encode("latin-1"):
                    mark_read(record, command.get("times", 1))
                    return {"ok": True}
            return {"ok": False}
        if name == "poll":
            poll_seconds[0] = command["seconds"]
            return {"ok": True}
        if name == "fault":
            faults.append(command["fault"])
            return {"ok": True}
        if name == "log":
            return {"ok": True, "lines": list(connection_log)}
        if name == "tracked":
            account = accounts.get(command["login"].encode("latin-1"))
            records = account["tracked"] if account else []
            return {"ok": True, "records": [{"key": r["key"].decode("latin-1"),
                                             "recipient": r["recipient"].decode("latin-1"),
                                             "subject": r["subject"].decode("latin-1"),
                                             "file": r["file"].decode("latin-1"),
                                             "times": r["times"]} for r in records]}
        if name == "crashes":
            return {"ok": True, "reports": list(crash_reports)}
    return {"ok": False}


class Server(socketserver.ThreadingTCPServer):
    allow_reuse_address = True
    daemon_threads = True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--control", type=int, required=True)
    parser.add_argument("ports", type=int, nargs="+")
    arguments = parser.parse_args()
    servers = [Server(("127.0.0.1", port), ServiceHandler) for port in arguments.ports]
    servers.append(Server(("127.0.0.1", arguments.control), ControlHandler))
    for server in servers:
        threading.Thread(target=server.serve_forever, daemon=True).start()
    print("listening", flush=True)
    threading.Event().wait()


if __name__ == "__main__":
    sys.exit(main())
