"""The page scripts with real input: link clicks handed to the desktop's default handler,
and presses in a drag region. The pages in pages/ cover the rest of the page scripts."""

import time
import unittest

from corvane_e2e import ClientTestCase
from corvane_e2e.desktop import install_recording_browser, wait_for_lines


class PageScripts(ClientTestCase):
    def click(self, window, repeat=1):
        # The middle of the 1280 x 800 window.
        self.session.run(["xdotool", "mousemove", "--window", str(window), "640", "400"],
                         check=True)
        self.session.run(["xdotool", "click", "--repeat", str(repeat), "--delay", "80", "1"],
                         check=True)

    def position(self, window):
        info = self.session.run(["xdotool", "getwindowgeometry", str(window)]).stdout
        return info.split("Position:", 1)[1].split()[0]

    def state(self, window):
        return self.session.run(["xprop", "-id", str(window), "_NET_WM_STATE"]).stdout

    def test_link_clicks_go_to_the_default_handler(self):
        home = self.make_home()
        record = install_recording_browser(home)
        self.run_page("/pages/fixtures/link_clicks.html", home=home)
        expected = sorted([
            "https://example.com/a?b=1#c",
            "http://example.com/",
            "mailto:someone@example.com",
            "tel:+123",
            "http://127.0.0.1:47613/pages/elsewhere.html",
            "https://example.com/self",
            "https://example.com/plain",
            "https://example.com/plain",
            "https://example.com/nested",
            "https://example.com/shadow",
        ])
        self.assertEqual(sorted(wait_for_lines(record, len(expected))), expected)

    def test_a_real_click_on_a_new_window_link(self):
        home = self.make_home()
        record = install_recording_browser(home)
        client = self.launch(start="/pages/fixtures/real_link_click.html", home=home)
        window = client.wait_window()
        page = "/pages/fixtures/real_link_click.html"
        # The page may still be loading: click until it reports.
        report = None
        for _ in range(20):
            self.click(window)
            report = self.server.wait_report(page, 1, client.alive)
            if report is not None:
                break
        self.assertIsNotNone(report, client.output())
        self.assert_passed(report)
        self.assertEqual(wait_for_lines(record, 1)[:1], ["https://example.com/real-click"])
        # The web view stayed on the page and opened no window of its own.
        self.assertEqual(len(client.find_windows(client.TITLE)), 1)
        self.close_and_expect_exit(client, window)

    def test_presses_in_a_drag_region(self):
        client = self.launch(start="/pages/fixtures/real_drag_region.html")
        window = client.wait_window()
        time.sleep(2)  # let the page load
        position = self.position(window)
        # A single press asks to start dragging, which the permitted commands refuse: the
        # window stays where it is and as it is.
        self.click(window)
        time.sleep(1)
        self.assertNotIn("MAXIMIZED", self.state(window))
        self.assertEqual(self.position(window), position)
        # A double press toggles maximisation, and a second one restores the window.
        self.click(window, repeat=2)
        deadline = time.monotonic() + 10
        while "MAXIMIZED" not in self.state(window) and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertIn("MAXIMIZED_HORZ", self.state(window))
        # Far enough apart that the engine counts the next presses from one again.
        time.sleep(1)
        self.click(window, repeat=2)
        deadline = time.monotonic() + 10
        while "MAXIMIZED" in self.state(window) and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertNotIn("MAXIMIZED", self.state(window))
        report = self.wait_report(client, "/pages/fixtures/real_drag_region.html")
        self.assert_passed(report)
        self.close_and_expect_exit(client, window)


if __name__ == "__main__":
    unittest.main()
