#!/usr/bin/env python3
"""A small Norvane web service for the tests, over real HTTPS on 127.0.0.1.

  web_service.py start DIR    makes a test CA and certificates with the openssl command, starts
                              the service in the background and writes DIR/ports.json
  web_service.py stop DIR     stops what start started
  web_service.py serve DIR    runs the service in the foreground (what start runs)

Listeners (ports in DIR/ports.json):
  main       certificate issued by DIR/ca.pem for 127.0.0.1 and localhost
  impostor   self-signed certificate bearing the same names
  otherhost  certificate issued by the test CA for other.example only
  silent     accepts connections and never answers (no TLS handshake either)
  plain      the main service over plain HTTP, without TLS

Every test works in a namespace of its own: a request path that begins with /t/NAME/ uses the
folder DIR/t/NAME/, which holds
  state.json     written by the test: {"admin": {"user", "password"}, "lookup": {"user",
                 "secret"}, "cardholders": {CardSN: {"FirstName", "LastName", "Company",
                 "Status", "ExternalID", "PIN", "PhotoUrl", "AdditionalInfo"}}, "sync": {"events":
                 [...], "attendance": [...], "invitations": [...]}}; every key optional
  faults.json    written by the test: a list; each request takes the first entry off:
                 {"delay": seconds, "close": true, "reset": true (the connection is reset, no
                  answer), "status": N, "body": text, "content_type": text (a text body goes in
                  the charset it names), "code": text, "text": text, "chunked": true,
                  "location": address (a 302 redirect there), "size": N (a body of N zero bytes),
                  "trickle": seconds (the body sent one byte at a time, that long apart),
                  "read_rate": bytes per second (a POST's body is read that slowly)}
                 ("code"/"text" answer with that envelope; "code": null leaves ResponseCode out)
  requests.jsonl written by the service: one line per request with its method, path, headers
                 and its form fields decoded as the real service decodes them
  attendance.json  the service's own record of check-ins and check-outs
  sync.json      the service's events, attendance and invitations as syncs leave them
Files under DIR/t/NAME/files/ and DIR/t/NAME/updates/ are served as they are by GET
/t/NAME/files/<name> and /t/NAME/updates/<name>; GET .../photo/<w>x<h>.png
answers a small generated PNG picture.
"""
import codecs
import datetime
import http.server
import json
import os
import signal
import socket
import ssl
import struct
import subprocess
import sys
import threading
import time
import urllib.parse
import zlib
from xml.etree import ElementTree

PRE_ENCODED = {"api_user", "api_secret", "data", "cardsn"}
LOCK = threading.Lock()


# ---- certificates -------------------------------------------------------------------------------

def openssl(*args, cwd):
    subprocess.run(["openssl", *args], cwd=cwd, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def make_certificates(directory):
    key = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    openssl("req", "-x509", *key, "-keyout", "ca.key", "-out", "ca.pem", "-days", "3",
            "-subj", "/CN=Attendra Test CA", "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign", cwd=directory)
    issued = {"server": ("/CN=127.0.0.1", "IP:127.0.0.1,DNS:localhost"),
              "otherhost": ("/CN=other.example", "DNS:other.example")}
    for name, (subject, names) in issued.items():
        with open(os.path.join(directory, name + ".ext"), "w") as ext:
            ext.write("subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n" % names)
        openssl("req", *key, "-keyout", name + ".key", "-out", name + ".csr", "-subj", subject, cwd=directory)
        openssl("x509", "-req", "-in", name + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                "-out", name + ".pem", "-days", "3", "-extfile", name + ".ext", cwd=directory)
    openssl("req", "-x509", *key, "-keyout", "impostor.key", "-out", "impostor.pem", "-days", "3",
            "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost", cwd=directory)


# ---- namespaces, faults and the request log ---------------------------------------------------------

class Namespace:
    def __init__(self, root, path):
        parts = path.split("/")
        if len(parts) > 3 and parts[1] == "t":
            self.name, self.path = parts[2], "/" + "/".join(parts[3:])
        else:
            self.name, self.path = "default", path
        self.folder = os.path.join(root, "t", self.name)
        os.makedirs(self.folder, exist_ok=True)

    def file(self, name):
        return os.path.join(self.folder, name)

    def read(self, name, default):
        try:
            with open(self.file(name)) as f:
                return json.load(f)
        except (OSError, ValueError):
            return default

    def write(self, name, value):
        temporary = self.file(name + ".new")
        with open(temporary, "w") as f:
            json.dump(value, f)
        os.replace(temporary, self.file(name))

    def take_fault(self):
        with LOCK:
            faults = self.read("faults.json", [])
            if not faults:
                return {}
            self.write("faults.json", faults[1:])
            return faults[0]

    def log(self, entry):
        with LOCK:
            with open(self.file("requests.jsonl"), "a") as f:
                f.write(json.dumps(entry) + "\n")


def decode_form(body):
    fields = []
    for name, value in urllib.parse.parse_qsl(body, keep_blank_values=True, encoding="utf-8", errors="strict"):
        if name in PRE_ENCODED:
            value = urllib.parse.unquote(value, encoding="utf-8", errors="strict")
        fields.append([name, value])
    return fields


# ---- replies ------------------------------------------------------------------------------------

def server_time():
    now = datetime.datetime.utcnow()
    hour = now.hour % 12 or 12
    return "%d/%d/%d %d:%02d:%02d %s" % (now.month, now.day, now.year, hour, now.minute, now.second,
                                         "PM" if now.hour >= 12 else "AM")


def element(parent, name, text=None):
    child = ElementTree.SubElement(parent, name)
    if text is not None:
        child.text = text
    return child


def envelope(code, text, payload=None):
    root = ElementTree.Element("Response")
    if code is not None:
        element(root, "ResponseCode", code)
    element(root, "ResponseText", text)
    if payload is not None:
        root.append(payload)
    return ElementTree.tostring(root, encoding="unicode")


def check_in_out(ns, fields):
    state = ns.read("state.json", {})
    admin = state.get("admin")
    if admin and (fields.get("api_user") != admin.get("user") or fields.get("api_secret") != admin.get("password")):
        return 200, envelope("401", "Invalid user name or password.")
    try:
        sent = ElementTree.fromstring(fields.get("data", "")).find("Attendance")
    except ElementTree.ParseError:
        sent = None
    if sent is None:
        return 200, envelope("400", "No attendance in the request.")
    value = {child.tag: child.text or "" for child in sent}
    card = value.get("CardSN", "")
    holder = state.get("cardholders", {}).get(card, {}) if card else {}
    if holder.get("PIN") and value.get("PIN", holder["PIN"]) != holder["PIN"]:
        return 401, "Invalid PIN."
    key = "%s|%s" % (value.get("QvEventID", ""), card or value.get("EmailAddress") or value.get("ExternalID", ""))
    with LOCK:
        records = ns.read("attendance.json", {})
        record = records.get(key)
        if record is None or record.get("UTCCheckOut"):
            record = {"UTCCheckIn": server_time(), "UTCCheckOut": ""}
            check_type = "CheckIn"
        else:
            record["UTCCheckOut"] = server_time()
            check_type = "CheckOut"
        records[key] = record
        ns.write("attendance.json", records)
    reply = ElementTree.Element("Attendance")
    element(reply, "CheckType", check_type)
    for name in ("LastName", "FirstName", "Company", "EmailAddress", "Telephone"):
        element(reply, name, holder.get(name, value.get(name, "")))
    element(reply, "Status", holder.get("Status", "Guest"))
    element(reply, "AdditionalInfo", holder.get("AdditionalInfo", ""))
    element(reply, "QvEventUserID", "U-" + (card or value.get("EmailAddress", "")))
    element(reply, "PhotoUrl", holder.get("PhotoUrl", ""))
    element(reply, "Notes", value.get("Notes", ""))
    element(reply, "UTCCheckIn", record["UTCCheckIn"])
    element(reply, "UTCCheckOut", record["UTCCheckOut"])
    return 200, envelope("200", check_type + " recorded.", reply)


def card_holder(ns, fields):
    state = ns.read("state.json", {})
    lookup = state.get("lookup")
    if lookup and (fields.get("api_user") != lookup.get("user") or fields.get("api_secret") != lookup.get("secret")):
        return 401, "Unauthorized"
    root = ElementTree.Element("UserData")
    card = fields.get("cardsn", "")
    holder = state.get("cardholders", {}).get(card)
    if holder is None:
        element(root, "error", "Card not found.")
    else:
        element(root, "error", "")
        element(root, "cardsn", card)
        element(root, "externalid", holder.get("ExternalID", ""))
    return 200, ElementTree.tostring(root, encoding="unicode")


def keyed(records, key, value):
    return [r for r in records if key(r) != key(value)] + [value]


def take_uploads(store, sent):
    """Applies an upload to the service's records; returns {local ID: service ID} of new events."""
    created = {}
    for event in sent.iterfind("UploadEvents/Event"):
        value = {child.tag: child.text or "" for child in event}
        known = any(e["QvEventID"] == value["QvEventID"] for e in store["events"])
        if not known:
            created[value["QvEventID"]] = value["QvEventID"] = "EV%d" % (100 + len(store["events"]))
        others = [e for e in store["events"] if e["QvEventID"] != value["QvEventID"]]
        store["events"] = others if value.get("Deleted") == "1" else others + [value]
    person = lambda r: (r["QvEventID"], r.get("CardSN") or r.get("EmailAddress", ""))
    for attendance in sent.iterfind("UploadBatchedAttendances/Attendance"):
        value = {child.tag: child.text or "" for child in attendance}
        value["QvEventID"] = created.get(value["QvEventID"], value["QvEventID"])
        store["attendance"] = keyed(store["attendance"], person, value)
    invitee = lambda r: (r["QvEventID"], r.get("CardSN"), r.get("EmailAddress"))
    for invitation in sent.iterfind("UploadBatchedInvitations/Invitation"):
        value = {child.tag: child.text or "" for child in invitation}
        store["invitations"] = [r for r in keyed(store["invitations"], invitee, value) if r.get("Deleted") != "1"]
    return created


def download(parent, name, record_name, records):
    listing = element(parent, name)
    for record in records:
        child = element(listing, record_name)
        for tag, text in record.items():
            element(child, tag, text)


def sync(ns, fields):
    """Keeps the namespace's records in sync.json, starting from state.json's "sync" (lists
    "events", "attendance", "invitations" of element dictionaries); "eventid" names the event
    whose attendance and invitations come back (an event this request created may be named by
    the local ID it was uploaded under), "DUMMY" none, and no eventid all."""
    state = ns.read("state.json", {})
    admin = state.get("admin")
    if admin and (fields.get("api_user") != admin.get("user") or fields.get("api_secret") != admin.get("password")):
        return 401, "Unauthorized"
    try:
        sent = ElementTree.fromstring(fields.get("data", ""))
    except ElementTree.ParseError:
        return 200, envelope("400", "The request is not XML.")
    with LOCK:
        store = ns.read("sync.json", None) or dict({"events": [], "attendance": [], "invitations": []},
                                                    **state.get("sync", {}))
        created = take_uploads(store, sent)
        ns.write("sync.json", store)
    # An event named by the local ID under which this very request created it is that event.
    named = created.get(fields.get("eventid"), fields.get("eventid"))
    chosen = lambda r: named is None or r["QvEventID"] == named
    data = ElementTree.Element("Data")
    internal = {server: local for local, server in created.items()}
    download(data, "DownloadEvents", "Event",
             [dict(e, InternalID=internal[e["QvEventID"]]) if e["QvEventID"] in internal else e
              for e in store["events"]])
    download(data, "DownloadAttendance", "Attendance", [r for r in store["attendance"] if chosen(r)])
    download(data, "DownloadInvitations", "Invitation", [r for r in store["invitations"] if chosen(r)])
    return 200, envelope("200", "", data)


# Each POST path answers (HTTP status, body) from the namespace and the decoded fields.
ROUTES = {
    "/api/qvevents/checkinout/": check_in_out,
    "/api/qvevents/getuserdatafromcard/": card_holder,
    "/api/qvevents/sync/": sync,
}


def png(width, height):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\x00" + b"\x40\x80\xc0" * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def charset_of(content_type):
    """The character set a Content-Type names, UTF-8 when it names none or one Python lacks."""
    for parameter in content_type.split(";")[1:]:
        name, _, value = parameter.partition("=")
        if name.strip().lower() == "charset":
            try:
                return codecs.lookup(value.strip().strip('"')).name
            except LookupError:
                break
    return "utf-8"


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    root = None

    def log_message(self, *args):
        pass

    def read_body(self, length, rate):
        if not rate:
            return self.rfile.read(length)
        # A slow uplink: small reads spaced out.
        step, body = max(1, int(rate) // 20), b""
        while len(body) < length:
            chunk = self.rfile.read(min(step, length - len(body)))
            if not chunk:
                break
            body += chunk
            time.sleep(0.05)
        return body

    def do_POST(self):
        ns = Namespace(self.root, urllib.parse.urlsplit(self.path).path)
        fault = ns.take_fault()
        length = int(self.headers.get("Content-Length", "0"))
        body = self.read_body(length, fault.get("read_rate")).decode("ascii", errors="replace")
        try:
            fields = decode_form(body)
        except UnicodeDecodeError as error:
            fields = [["<undecodable>", str(error)]]
        ns.log({"method": "POST", "path": ns.path, "body": body, "fields": fields,
                "headers": {name: value for name, value in self.headers.items()}})
        route = ROUTES.get(ns.path)
        status, reply = route(ns, dict(fields)) if route else (404, "Not found")
        self.answer(fault, status, reply)

    def do_GET(self):
        ns = Namespace(self.root, urllib.parse.urlsplit(self.path).path)
        ns.log({"method": "GET", "path": ns.path, "headers": {name: value for name, value in self.headers.items()}})
        status, reply, kind = 404, b"Not found", "text/plain"
        if ns.path.startswith("/photo/") and ns.path.endswith(".png"):
            width, height = (int(n) for n in ns.path[len("/photo/"):-len(".png")].split("x"))
            status, reply, kind = 200, png(width, height), "image/png"
        elif ns.path.startswith(("/files/", "/updates/")):
            try:
                with open(os.path.join(ns.folder, ns.path.split("/")[1], os.path.basename(ns.path)), "rb") as f:
                    status, reply, kind = 200, f.read(), "application/octet-stream"
            except OSError:
                pass
        self.answer(ns.take_fault(), status, reply, kind)

    def answer(self, fault, status, reply, kind="text/xml; charset=utf-8"):
        time.sleep(fault.get("delay", 0))
        if fault.get("reset"):
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.connection.close()
            self.close_connection = True
            return
        if fault.get("close"):
            self.close_connection = True
            return
        if "code" in fault or "text" in fault:
            reply = envelope(fault.get("code"), fault.get("text", ""))
        if "location" in fault:
            status = 302
        if "size" in fault:
            reply = bytes(fault["size"])
        status = fault.get("status", status)
        reply = fault.get("body", reply)
        kind = fault.get("content_type", kind)
        data = reply if isinstance(reply, bytes) else reply.encode(charset_of(kind))
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Connection", "close")
        self.send_header("Set-Cookie", "session=test-session; Path=/")
        if "location" in fault:
            self.send_header("Location", fault["location"])
        if fault.get("trickle"):
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            for at in range(len(data)):
                self.wfile.write(data[at:at + 1])
                time.sleep(fault["trickle"])
        elif fault.get("chunked"):
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            self.wfile.write(b"%x\r\n%s\r\n0\r\n\r\n" % (len(data), data))
        else:
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)
        self.close_connection = True


class TlsServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, certificate, key):
        super().__init__(("127.0.0.1", 0), Handler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(certificate, key)
        # The handshake runs in the request's thread, so a slow client holds up nobody else.
        self.socket = context.wrap_socket(self.socket, server_side=True, do_handshake_on_connect=False)

    def handle_error(self, request, client_address):
        pass  # refused certificates and dropped connections are what the TLS tests are about


def silent_listener():
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    held = []

    def accept():
        while True:
            held.append(listener.accept()[0])
    threading.Thread(target=accept, daemon=True).start()
    return listener


def serve(directory):
    Handler.root = directory
    servers = {"main": TlsServer(os.path.join(directory, "server.pem"), os.path.join(directory, "server.key")),
               "impostor": TlsServer(os.path.join(directory, "impostor.pem"), os.path.join(directory, "impostor.key")),
               "otherhost": TlsServer(os.path.join(directory, "otherhost.pem"),
                                      os.path.join(directory, "otherhost.key"))}
    servers["plain"] = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    servers["plain"].daemon_threads = True
    ports = {name: server.server_address[1] for name, server in servers.items()}
    silent = silent_listener()
    ports["silent"] = silent.getsockname()[1]
    for server in servers.values():
        threading.Thread(target=server.serve_forever, daemon=True).start()
    with open(os.path.join(directory, "ports.json.new"), "w") as f:
        json.dump(ports, f)
    os.replace(os.path.join(directory, "ports.json.new"), os.path.join(directory, "ports.json"))
    stopping = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stopping.set())
    stopping.wait()


def start(directory):
    stop(directory)
    os.makedirs(directory, exist_ok=True)
    ports = os.path.join(directory, "ports.json")
    if os.path.exists(ports):
        os.unlink(ports)
    make_certificates(directory)
    with open(os.path.join(directory, "service.log"), "w") as log:
        child = subprocess.Popen([sys.executable, os.path.abspath(__file__), "serve", directory],
                                 stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                 start_new_session=True)
    with open(os.path.join(directory, "service.pid"), "w") as f:
        f.write(str(child.pid))
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline and child.poll() is None:
        if os.path.exists(os.path.join(directory, "ports.json")):
            return 0
        time.sleep(0.05)
    print("the test web service did not start; see " + os.path.join(directory, "service.log"), file=sys.stderr)
    stop(directory)
    return 1


def stop(directory):
    try:
        with open(os.path.join(directory, "service.pid")) as f:
            pid = int(f.read())
    except (OSError, ValueError):
        return 0
    try:
        os.kill(pid, signal.SIGTERM)
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            os.kill(pid, 0)
            time.sleep(0.05)
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    os.unlink(os.path.join(directory, "service.pid"))
    return 0


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("start", "stop", "serve"):
        print(__doc__, file=sys.stderr)
        return 2
    directory = os.path.abspath(sys.argv[2])
    return {"start": start, "stop": stop, "serve": lambda d: serve(d) or 0}[sys.argv[1]](directory)


if __name__ == "__main__":
    sys.exit(main())
