#!/usr/bin/env python3
"""Serves the web page's folder on 127.0.0.1 for `make serve-web` and the page's tests.

Each file goes gzip-compressed to a browser that accepts it, with `Cache-Control: no-cache` and
an `ETag` of its contents, so that a browser asks again after every build and is told `304 Not
Modified` while nothing has changed. When the port asked for is taken, one line says so and a
free port is served instead; the URL that works is printed once, on standard output.

Usage: serve_web.py FOLDER [PORT]   (PORT 0: any free port; 8000 when not given)
"""
import errno
import gzip
import hashlib
import http.server
import mimetypes
import os
import sys
import urllib.parse

DEFAULT_PORT = 8000
HOST = "127.0.0.1"
# Below this many bytes compression saves nothing worth a header.
LEAST_COMPRESSED = 256


class PageHandler(http.server.BaseHTTPRequestHandler):
    folder = "."
    server_version = "kestrum-serve-web"
    sys_version = ""

    def do_GET(self):
        self.answer(with_body=True)

    def do_HEAD(self):
        self.answer(with_body=False)

    def answer(self, with_body):
        found = self.file_for(urllib.parse.urlsplit(self.path).path)
        if found is None:
            self.send_error(404, "Not Found")
            return
        with open(found, "rb") as file:
            body = file.read()
        accepted = self.headers.get("Accept-Encoding", "")
        compressed = "gzip" in accepted and len(body) >= LEAST_COMPRESSED
        if compressed:
            body = gzip.compress(body, compresslevel=9, mtime=0)
        # The tag names the bytes sent: the compressed form has a tag of its own.
        tag = '"%s%s"' % (hashlib.sha256(body).hexdigest()[:32], "-gzip" if compressed else "")
        if tag in [t.strip() for t in self.headers.get("If-None-Match", "").split(",")]:
            self.send_response(304)
            self.send_header("ETag", tag)
            self.send_header("Cache-Control", "no-cache")
            self.end_headers()
            return
        kind = mimetypes.guess_type(found)[0] or "application/octet-stream"
        if kind.startswith("text/") or kind.endswith("javascript"):
            kind += "; charset=utf-8"
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-cache")
        self.send_header("ETag", tag)
        self.send_header("Vary", "Accept-Encoding")
        if compressed:
            self.send_header("Content-Encoding", "gzip")
        self.end_headers()
        if with_body:
            self.wfile.write(body)

    def file_for(self, path):
        """The regular file under the folder that `path` names; the folder's index.html for a
        folder; None for anything else, and for any path that would leave the folder."""
        parts = [p for p in urllib.parse.unquote(path).split("/") if p not in ("", ".")]
        if ".." in parts:
            return None
        found = os.path.join(self.folder, *parts)
        if os.path.isdir(found):
            found = os.path.join(found, "index.html")
        return found if os.path.isfile(found) else None

    def log_message(self, format, *args):
        sys.stderr.write("%s %s\n" % (self.log_date_time_string(), format % args))


def main(argv):
    if len(argv) not in (2, 3) or (len(argv) == 3 and not argv[2].isdigit()):
        sys.stderr.write("usage: serve_web.py FOLDER [PORT]\n")
        return 2
    PageHandler.folder = os.path.abspath(argv[1])
    port = int(argv[2]) if len(argv) == 3 else DEFAULT_PORT
    try:
        server = http.server.ThreadingHTTPServer((HOST, port), PageHandler)
    except OSError as error:
        if error.errno != errno.EADDRINUSE:
            sys.stderr.write("serve-web: cannot serve on %s port %d: %s\n"
                             % (HOST, port, error.strerror))
            return 1
        print("Port %d is taken (another server?); serving on a free port instead." % port)
        server = http.server.ThreadingHTTPServer((HOST, 0), PageHandler)
    url = "http://%s:%d/" % (HOST, server.server_address[1])
    print("Kestrum in a browser: %s (Ctrl-C here stops the server)" % url, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
