#!/usr/bin/python3
"""Runs the client on the sample application without a display of the user's: starts a
virtual display with a window manager, serves the sample, types a name into the greeting
form once, saves a screenshot, prints the greeting and the screenshot's path, then closes
the window.

    run_headless.py CLIENT SCREENSHOT [--port 47613] [--name World]
"""

import argparse
import os
import socket
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

from corvane_e2e.session import Session  # noqa: E402


def wait_for(condition, timeout, step=0.2):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(step)
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("client")
    parser.add_argument("screenshot")
    parser.add_argument("--port", type=int, default=47613)
    parser.add_argument("--name", default="World")
    args = parser.parse_args()

    record = tempfile.NamedTemporaryFile(prefix="corvane-greetings-", delete=False).name
    server = subprocess.Popen([sys.executable, os.path.join(HERE, "serve.py"), "--port",
                               str(args.port), "--record", record], stdout=subprocess.DEVNULL)
    client = None
    try:
        def serving():
            try:
                socket.create_connection(("127.0.0.1", args.port), 0.2).close()
                return True
            except OSError:
                return server.poll() is not None  # stop waiting for a server that died

        wait_for(serving, 10, 0.05)
        if server.poll() is not None:
            print(f"sample: the sample server could not start on port {args.port}",
                  file=sys.stderr)
            return 1
        with Session() as session:
            env = dict(os.environ, **session.env)
            client = subprocess.Popen([args.client], env=env)

            def window():
                found = session.run(["xdotool", "search", "--onlyvisible", "--name",
                                     "^Corvane$"]).stdout.split()
                return found[0] if found else None

            win = wait_for(window, 60)
            if win is None:
                print("sample: the Corvane window did not appear", file=sys.stderr)
                return 1

            def greetings():
                with open(record, encoding="utf-8") as f:
                    return f.read().splitlines()

            # Type the name and submit until the page answers (it may still be loading).
            greeting = None
            for _ in range(20):
                session.run(["xdotool", "windowactivate", "--sync", win])
                session.run(["xdotool", "key", "ctrl+a", "BackSpace"])
                session.run(["xdotool", "type", "--delay", "20", args.name])
                session.run(["xdotool", "key", "Return"])
                lines = wait_for(greetings, 3)
                if lines:
                    greeting = lines[-1]
                    break
            if greeting is None:
                print("sample: no greeting came back", file=sys.stderr)
                return 1

            time.sleep(0.5)  # let the answer paint
            os.makedirs(os.path.dirname(os.path.abspath(args.screenshot)), exist_ok=True)
            session.run(["import", "-window", "root", args.screenshot], check=True)
            print(f"Greeting: {greeting}")
            print(f"Screenshot: {os.path.abspath(args.screenshot)}")

            session.run(["wmctrl", "-i", "-c", win])
            status = client.wait(30)
            client = None
            return 0 if status == 0 else status
    finally:
        if client is not None:
            client.kill()
        server.terminate()
        server.wait()
        os.unlink(record)


if __name__ == "__main__":
    sys.exit(main())
