"""The main window's own events and the close request, driven through the X server."""

import os
import subprocess
import time
import unittest

from corvane_e2e import ClientTestCase

WINDOW_PAGE = "/pages/fixtures/events_window.html"
CLOSE_PAGE = "/pages/fixtures/events_close.html"
NEXT_PAGE = "/pages/fixtures/events_next.html"
HERE = os.path.dirname(os.path.abspath(__file__))


class WindowEvents(ClientTestCase):
    def signal(self, client, name):
        self.wait_report(client, f"/signal/{name}")

    def other_window(self):
        """A second top-level window on the display, to take the focus away."""
        thief = subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, "plain_window.py"),
                                  "focus-thief"], env=self.session.env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (thief.kill(), thief.wait()))
        end = time.monotonic() + 30
        while time.monotonic() < end:
            found = self.session.run(["xdotool", "search", "--onlyvisible", "--name",
                                      "^focus-thief$"]).stdout.split()
            if found:
                return found[0]
            time.sleep(0.1)
        self.fail("the second window did not appear")

    def test_resize_focus_and_blur(self):
        client = self.launch(start=f"{WINDOW_PAGE}?w=1000&h=700")
        window = client.wait_window()

        self.signal(client, "resize")
        self.session.run(["xdotool", "windowsize", str(window), "1000", "700"], check=True)

        self.signal(client, "blur")
        thief = self.other_window()
        self.session.run(["xdotool", "windowactivate", "--sync", thief], check=True)
        self.signal(client, "focus")
        self.session.run(["xdotool", "windowactivate", "--sync", str(window)], check=True)

        self.assert_passed(self.wait_report(client, WINDOW_PAGE))
        self.close_and_expect_exit(client, window)


class CloseRequest(ClientTestCase):
    def test_a_window_listener_keeps_the_window_open(self):
        for kind in ("Window", "WebviewWindow"):
            with self.subTest(kind=kind):
                self.server.clear()
                client = self.launch(start=f"{CLOSE_PAGE}?kind={kind}")
                window = client.wait_window()
                self.wait_report(client, "/signal/close-ready")
                client.close_window(window)
                # The page heard the request with payload null ...
                self.assert_passed(self.wait_report(client, CLOSE_PAGE))
                # ... and the window and the process stay.
                time.sleep(1)
                self.assertTrue(client.alive(), client.output())
                self.assertEqual(client.find_windows(client.TITLE), [window])
                client.kill()

    def test_an_any_listener_does_not(self):
        client = self.launch(start=f"{CLOSE_PAGE}?kind=Any")
        window = client.wait_window()
        self.wait_report(client, "/signal/close-ready")
        self.close_and_expect_exit(client, window)

    def test_a_replaced_document_no_longer_keeps_the_window_open(self):
        client = self.launch(start=f"{CLOSE_PAGE}?kind=Window&next={NEXT_PAGE}")
        window = client.wait_window()
        self.assert_passed(self.wait_report(client, NEXT_PAGE))
        self.close_and_expect_exit(client, window)


if __name__ == "__main__":
    unittest.main()
