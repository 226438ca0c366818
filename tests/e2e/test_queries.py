"""Window and web view queries that the test checks against the X server: sizes and
monitors at scale 1 and 2, the cursor, the maximise toggle, and refusals for another
origin (see also the pages app_info.html and window_queries.html, run by test_pages.py)."""

import re
import time
import unittest

from corvane_e2e import PORT, ClientTestCase

CURSOR = (321, 123)


class _QueriesBase(ClientTestCase):
    def work_area(self):
        """The first desktop's work area as the window manager publishes it."""
        text = self.session.run(["xprop", "-root", "_NET_WORKAREA"]).stdout
        numbers = [int(n) for n in re.findall(r"\d+", text.split("=", 1)[1])]
        return numbers[:4]

    def check_geometry(self, scale, extra_env=None):
        width, height = self.screen
        self.session.run(["xdotool", "mousemove", str(CURSOR[0]), str(CURSOR[1])], check=True)
        area = ",".join(str(n) for n in self.work_area())
        page = "/pages/fixtures/window_geometry.html"
        query = (f"?scale={scale}&screen={width},{height}&workarea={area}"
                 f"&cursor={CURSOR[0]},{CURSOR[1]}")
        client = self.launch(start=page + query, extra_env=extra_env)
        self.assert_passed(self.wait_report(client, page))
        self.close_and_expect_exit(client)


class Queries(_QueriesBase):
    def state(self, window):
        return self.session.run(["xprop", "-id", str(window), "_NET_WM_STATE"]).stdout

    def size(self, window):
        info = self.session.run(["xwininfo", "-id", str(window)]).stdout
        return (int(re.search(r"Width: (\d+)", info).group(1)),
                int(re.search(r"Height: (\d+)", info).group(1)))

    def wait_for(self, condition, what, timeout=10):
        end = time.monotonic() + timeout
        while not condition():
            if time.monotonic() > end:
                self.fail(f"timed out waiting for {what}")
            time.sleep(0.05)

    def test_sizes_monitors_and_cursor_at_scale_1(self):
        self.check_geometry(1)

    def test_toggle_maximize_twice_maximizes_and_restores(self):
        client = self.launch(start="/pages/fixtures/maximize.html")
        window = client.wait_window()
        self.assertEqual(self.size(window), (1280, 800))
        self.assert_passed(self.wait_report(client, "/pages/fixtures/maximize.html"))
        maximized = lambda: "_NET_WM_STATE_MAXIMIZED_HORZ" in self.state(window) and \
            "_NET_WM_STATE_MAXIMIZED_VERT" in self.state(window)
        self.wait_for(maximized, "the maximized state on the X server")
        # The window manager may set the state before the new geometry lands.
        self.wait_for(lambda: all(n > d for n, d in zip(self.size(window), (1280, 800))),
                      "the maximized size on the X server")

        # A click lets the page go on to the second toggle.
        self.session.run(["xdotool", "mousemove", "--window", str(window), "200", "200",
                          "click", "1"], check=True)
        self.assert_passed(self.wait_report(client, "/pages/fixtures/maximize_restore.html"))
        self.wait_for(lambda: "MAXIMIZED" not in self.state(window),
                      "the maximized state to leave the X server")
        self.wait_for(lambda: self.size(window) == (1280, 800), "the defined size again")
        self.close_and_expect_exit(client, window)

    def test_a_page_of_another_origin_is_refused(self):
        client = self.launch(start=f"http://localhost:{PORT}/pages/fixtures/remote_queries.html")
        report = self.wait_report(client, "/pages/fixtures/remote_queries.html")
        self.assertEqual(report["origin"], f"http://localhost:{PORT}")
        self.assert_passed(report)
        self.close_and_expect_exit(client)


class QueriesScaled(_QueriesBase):
    screen = (3200, 2000)

    def test_sizes_monitors_and_cursor_at_scale_2(self):
        self.check_geometry(2, extra_env={"GDK_SCALE": "2"})


if __name__ == "__main__":
    unittest.main()
