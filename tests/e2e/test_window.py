"""The main window as the X server and the window manager see it."""

import os
import re
import unittest

from corvane_e2e import ClientTestCase
from corvane_e2e.images import first_ico_image

ICON_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "icons",
                         "icon.ico")


class MainWindow(ClientTestCase):
    def geometry(self, window):
        info = self.session.run(["xwininfo", "-id", str(window)]).stdout
        width = int(re.search(r"Width: (\d+)", info).group(1))
        height = int(re.search(r"Height: (\d+)", info).group(1))
        return width, height

    def prop(self, window, name):
        return self.session.run(["xprop", "-id", str(window), name]).stdout

    def test_titled_sized_focused_and_closing_ends_with_status_0(self):
        home = self.make_home()
        data_home = home["XDG_DATA_HOME"]
        self.assertFalse(os.path.exists(data_home))
        # Arguments are ignored.
        client = self.launch(start="/pages/fixtures/blank.html", home=home,
                             args=["--no-such-option", "https://example.invalid/"])
        window = client.wait_window()

        self.assertEqual(self.geometry(window), (1280, 800))
        self.assertIn('"Corvane"', self.prop(window, "_NET_WM_NAME"))
        state = self.prop(window, "_NET_WM_STATE")
        self.assertNotIn("MAXIMIZED", state)
        self.assertNotIn("FULLSCREEN", state)
        self.assertNotIn("ABOVE", state)
        active = self.session.run(["xdotool", "getactivewindow"]).stdout.strip()
        self.assertEqual(active, str(window))
        # The data folder exists, parents included, before the page could have loaded.
        self.assertTrue(os.path.isdir(os.path.join(data_home, "com.corvane.app")))

        self.close_and_expect_exit(client, window)
        self.assertEqual(client.output(), "")

    def test_carries_the_compiled_in_icon(self):
        client = self.launch(start="/pages/fixtures/blank.html")
        window = client.wait_window()
        values = self.session.run(["xprop", "-id", str(window), "-notype", "-f", "_NET_WM_ICON",
                                   "32c", " = $0+", "_NET_WM_ICON"]).stdout
        numbers = [int(v) for v in values.split("=", 1)[1].split(",")]
        width, height, rgba = first_ico_image(ICON_FILE)
        self.assertEqual(numbers[:2], [width, height])
        # The X property holds one ARGB number per pixel.
        expected = [(rgba[i + 3] << 24) | (rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2]
                    for i in range(0, len(rgba), 4)]
        self.assertEqual(numbers[2:2 + width * height], expected)
        self.close_and_expect_exit(client, window)


class MainWindowScaled(ClientTestCase):
    screen = (3200, 2000)

    def test_physical_size_follows_the_scale_factor(self):
        client = self.launch(start="/pages/fixtures/blank.html", extra_env={"GDK_SCALE": "2"})
        window = client.wait_window()
        info = self.session.run(["xwininfo", "-id", str(window)]).stdout
        self.assertIn("Width: 2560", info)
        self.assertIn("Height: 1600", info)
        self.close_and_expect_exit(client, window)


if __name__ == "__main__":
    unittest.main()
