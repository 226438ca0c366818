"""The test server: serves the test pages on 127.0.0.1 and collects the results pages
report. The client executable under test loads http://127.0.0.1:PORT/, which redirects
to the page the running test chose."""

import http.server
import json
import mimetypes
import os
import threading
import time
import urllib.parse

# The loopback origin compiled into the test executable (CORVANE_E2E_FRONTEND_URL).
PORT = 47613
PAGES_DIR = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "pages")


class _Handler(http.server.BaseHTTPRequestHandler):
    server_version = "CorvaneE2E/1"
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):  # keep test output quiet
        pass

    def _send(self, status, body=b"", content_type="text/plain", headers=None):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        # Nothing may come from the engine's cache: the data folder outlives a run.
        self.send_header("Cache-Control", "no-store")
        for name, value in (headers or {}).items():
            self.send_header(name, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def do_GET(self):
        owner = self.server.owner
        path = urllib.parse.urlsplit(self.path).path
        if path == "/":
            self._send(302, headers={"Location": owner.start})
            return
        if path == "/favicon.ico":
            self._send(404)
            return
        relative = os.path.normpath(urllib.parse.unquote(path)).lstrip("/")
        if not relative.startswith("pages/") or ".." in relative.split("/"):
            self._send(404, b"not found")
            return
        file = os.path.join(PAGES_DIR, relative[len("pages/"):])
        if not os.path.isfile(file):
            self._send(404, b"not found")
            return
        with open(file, "rb") as f:
            body = f.read()
        content_type = mimetypes.guess_type(file)[0] or "application/octet-stream"
        if content_type.startswith("text/") or content_type.endswith("javascript"):
            content_type += "; charset=utf-8"
        self._send(200, body, content_type, owner.extra_headers.get(path))

    do_HEAD = do_GET

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length)
        path = urllib.parse.urlsplit(self.path).path
        if path != "/report":
            self._send(404)
            return
        try:
            report = json.loads(body)
        except ValueError:
            self._send(400, b"bad report")
            return
        self.server.owner._add_report(report)
        self._send(204)


class TestServer:
    """Serves tests/e2e/pages/ under /pages/ and records every report."""

    def __init__(self, port=PORT):
        self.start = "/pages/index.html"
        # Extra response headers by request path, e.g. a content security policy.
        self.extra_headers = {}
        self._reports = []
        self._cond = threading.Condition()
        self._http = http.server.ThreadingHTTPServer(("127.0.0.1", port), _Handler)
        self._http.daemon_threads = True
        self._http.owner = self
        self._thread = threading.Thread(target=self._http.serve_forever, daemon=True)

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._http.shutdown()
        self._http.server_close()

    def _add_report(self, report):
        with self._cond:
            self._reports.append(report)
            self._cond.notify_all()

    def clear(self):
        with self._cond:
            self._reports.clear()

    def wait_report(self, page, timeout, alive=lambda: True):
        """The first report of `page` (its path); None when none came in time or `alive()`
        turned false."""
        end = time.monotonic() + timeout
        with self._cond:
            while True:
                for report in self._reports:
                    if report.get("page") == page:
                        return report
                left = end - time.monotonic()
                if left <= 0 or not alive():
                    return None
                self._cond.wait(min(left, 0.2))
