#!/usr/bin/python3
"""Serves the sample hosted application (samples/greeter/) on 127.0.0.1.

    serve.py [--port 47613] [--record FILE]

Every greeting the page shows is also posted back to /greeted; with --record the server
appends it to FILE, one per line (the headless sample run prints it from there).
"""

import argparse
import functools
import http.server
import os

HERE = os.path.dirname(os.path.abspath(__file__))


class Handler(http.server.SimpleHTTPRequestHandler):
    record = None

    def log_message(self, fmt, *args):
        pass

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        text = self.rfile.read(length).decode("utf-8", errors="replace")
        if self.path != "/greeted":
            self.send_error(404)
            return
        if self.record:
            with open(self.record, "a", encoding="utf-8") as f:
                f.write(text.replace("\n", " ") + "\n")
        self.send_response(204)
        self.end_headers()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=47613)
    parser.add_argument("--record")
    args = parser.parse_args()
    handler = functools.partial(Handler, directory=os.path.join(HERE, "greeter"))
    Handler.record = args.record
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler)
    print(f"sample: serving http://127.0.0.1:{args.port}/", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
