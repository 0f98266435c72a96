#!/usr/bin/env python3
"""A stand-in print service for trying the program's printing without a printer.

Answers the IPP requests the CUPS client library sends (printer list, default printer,
printer attributes, job creation, documents) for a few named printers and keeps every
document it is sent as a file in a folder (the program prints PDF).

    python3 tools/print/ipp_sink.py FOLDER [PORT] [PRINTER ...]
    CUPS_SERVER=127.0.0.1:PORT ./varnel

Default port 8631, printers "Sink_A" (the default, Letter paper) and "Sink_B" (A4). A
printer named NAME:a4 or NAME:letter has that paper (Letter when none is given); each
tells the client its paper as a printer's queue does (the client then takes its usual
margins). Listens on 127.0.0.1 only.
"""
import http.server
import os
import socketserver
import struct
import sys

OPERATION_GROUP, JOB_GROUP, END, PRINTER_GROUP = 0x01, 0x02, 0x03, 0x04
INTEGER, BOOLEAN, ENUM = 0x21, 0x22, 0x23
TEXT, NAME, KEYWORD, URI, CHARSET, LANGUAGE, MIME = 0x41, 0x42, 0x44, 0x45, 0x47, 0x48, 0x49

# Paper by its short name: the media keyword.
PAPERS = {"letter": "na_letter_8.5x11in", "a4": "iso_a4_210x297mm"}

GET_PRINTER_ATTRIBUTES, PRINT_JOB, CREATE_JOB, SEND_DOCUMENT = 0x000B, 0x0002, 0x0005, 0x0006
VALIDATE_JOB, GET_JOBS, GET_JOB_ATTRIBUTES, CANCEL_JOB = 0x0004, 0x000A, 0x0009, 0x0008
CUPS_GET_DEFAULT, CUPS_GET_PRINTERS, CUPS_GET_CLASSES = 0x4001, 0x4002, 0x4005


def attribute(tag, name, value):
    if isinstance(value, int) and tag in (INTEGER, ENUM):
        data = struct.pack(">i", value)
    elif tag == BOOLEAN:
        data = bytes([1 if value else 0])
    else:
        data = value.encode()
    return bytes([tag]) + struct.pack(">H", len(name)) + name.encode() + struct.pack(">H", len(data)) + data


def parse_request(body):
    """(version, operation, request id, operation and job attributes, document bytes)."""
    version, operation, request_id = struct.unpack(">HHI", body[:8])
    at, attributes, group, name = 8, {}, None, ""
    while at < len(body):
        tag = body[at]
        at += 1
        if tag == END:
            break
        if tag < 0x10:
            group = tag
            continue
        (n,) = struct.unpack(">H", body[at:at + 2])
        at += 2
        if n:
            name = body[at:at + n].decode(errors="replace")
        at += n
        (n,) = struct.unpack(">H", body[at:at + 2])
        at += 2
        if group in (OPERATION_GROUP, JOB_GROUP):
            attributes.setdefault(name, body[at:at + n])
        at += n
    return version, operation, request_id, attributes, body[at:]


class Sink:
    def __init__(self, folder, port, printers):
        self.folder, self.port = folder, port
        named = [p.split(":", 1) + ["letter"] for p in printers]
        self.printers = [n[0] for n in named]
        self.paper = {n[0]: PAPERS[n[1].lower()] for n in named}
        # Jobs of an earlier run in the folder are kept: numbering goes on after them.
        kept = [int(n[4:7]) for n in os.listdir(folder) if n.startswith("job-") and n[4:7].isdigit()]
        self.next_job = max(kept, default=0) + 1
        self.jobs = {}

    def uri(self, printer):
        return "ipp://127.0.0.1:%d/printers/%s" % (self.port, printer)

    def printer_group(self, printer):
        return (bytes([PRINTER_GROUP]) + attribute(NAME, "printer-name", printer) +
                attribute(URI, "printer-uri-supported", self.uri(printer)) +
                attribute(URI, "device-uri", "file:///dev/null") +
                attribute(ENUM, "printer-state", 3) + attribute(BOOLEAN, "printer-is-accepting-jobs", True) +
                attribute(INTEGER, "printer-type", 0x800000 if printer == self.printers[0] else 0) +
                attribute(TEXT, "printer-info", printer) + attribute(TEXT, "printer-location", "") +
                attribute(TEXT, "printer-make-and-model", "Document sink") +
                attribute(MIME, "document-format-supported", "application/pdf") +
                attribute(KEYWORD, "printer-state-reasons", "none") + self.media(printer))

    def media(self, printer):
        keyword = self.paper[printer]
        return (attribute(KEYWORD, "media-default", keyword) + attribute(KEYWORD, "media-supported", keyword) +
                attribute(KEYWORD, "media-ready", keyword))

    def keep(self, job, document):
        path = os.path.join(self.folder, "job-%03d.pdf" % self.next_job)
        with open(path, "wb") as f:
            f.write(document)
        print("job %d on %s, %d copies (%s): %d bytes -> %s" % (self.next_job, job["printer"], job["copies"], job["title"],
                                                               len(document), path), flush=True)

    def job_of(self, attributes):
        copies = attributes.get("copies", b"\0\0\0\1")
        return {"printer": attributes.get("printer-uri", b"").decode(errors="replace").rsplit("/", 1)[-1],
                "copies": struct.unpack(">i", copies)[0] if len(copies) == 4 else 1,
                "title": attributes.get("job-name", b"").decode(errors="replace")}

    def answer(self, body):
        version, operation, request_id, attributes, document = parse_request(body)
        groups = b""
        if operation in (CUPS_GET_PRINTERS,):
            groups = b"".join(self.printer_group(p) for p in self.printers)
        elif operation == CUPS_GET_DEFAULT:
            groups = self.printer_group(self.printers[0])
        elif operation == GET_PRINTER_ATTRIBUTES:
            named = attributes.get("printer-uri", b"").decode(errors="replace").rsplit("/", 1)[-1]
            groups = self.printer_group(named if named in self.printers else self.printers[0])
        elif operation in (CREATE_JOB, PRINT_JOB):
            groups = (bytes([JOB_GROUP]) + attribute(INTEGER, "job-id", self.next_job) +
                      attribute(URI, "job-uri", "ipp://127.0.0.1:%d/jobs/%d" % (self.port, self.next_job)) +
                      attribute(ENUM, "job-state", 3))
            self.jobs[self.next_job] = self.job_of(attributes)
            if operation == PRINT_JOB:
                self.keep(self.jobs[self.next_job], document)
                self.next_job += 1
        elif operation == SEND_DOCUMENT:
            if document:
                self.keep(self.jobs.get(self.next_job, self.job_of(attributes)), document)
            if attributes.get("last-document", b"\x00") != b"\x00":
                self.next_job += 1
        status = 0x0000 if operation != CUPS_GET_CLASSES else 0x0406  # no classes: not found
        return (struct.pack(">HHI", version, status, request_id) + bytes([OPERATION_GROUP]) +
                attribute(CHARSET, "attributes-charset", "utf-8") +
                attribute(LANGUAGE, "attributes-natural-language", "en") + groups + bytes([END]))


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    sink = None

    def read_body(self):
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            body = b""
            while True:
                size = int(self.rfile.readline().split(b";")[0].strip() or b"0", 16)
                if size == 0:
                    while self.rfile.readline() not in (b"\r\n", b"\n", b""):
                        pass
                    return body
                body += self.rfile.read(size)
                self.rfile.readline()
        return self.rfile.read(int(self.headers.get("Content-Length", "0")))

    def do_POST(self):
        reply = self.sink.answer(self.read_body())
        self.send_response(200)
        self.send_header("Content-Type", "application/ipp")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    def do_GET(self):
        self.send_response(404)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def log_message(self, *args):
        pass


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    folder = sys.argv[1]
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8631
    printers = sys.argv[3:] or ["Sink_A:letter", "Sink_B:a4"]
    if any(p.partition(":")[2].lower() not in ("", *PAPERS) for p in printers):
        print("paper: letter or a4")
        return 2
    os.makedirs(folder, exist_ok=True)
    Handler.sink = Sink(folder, port, printers)
    socketserver.ThreadingTCPServer.allow_reuse_address = True
    with socketserver.ThreadingTCPServer(("127.0.0.1", port), Handler) as server:
        print("print sink on 127.0.0.1:%d, printers %s, jobs in %s" % (port, ", ".join(printers), folder), flush=True)
        server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
