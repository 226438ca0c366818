"""Menus in the real window: a page sets a window menu and the bar appears above the web
view (read from the screen); items activated through the X server, by accelerator and by
clicks, reach the page with their ids, and the predefined Quit ends the client; the
default menu's Copy and Paste work on the page's fields; a popup opens where the page
asked and its item reaches the page too. The pages are pages/fixtures/menu_bar.html,
menu_edit.html and menu_popup.html."""

import json
import re
import subprocess
import time
import unittest

from corvane_e2e import ClientTestCase

MAGENTA = (255, 0, 255)  # the pages' background
START_TIMEOUT = 30  # the client's start and the page's first cases
NOTE_TIMEOUT = 5


class Screen:
    """One screenshot of the whole display, as RGB pixels."""

    def __init__(self, session, size):
        self.width, self.height = size
        # ImageMagick's capture, not xwd: under Xvfb xwd reads open menus as black.
        shot = subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"],
                              env=session.env, capture_output=True, check=True)
        self.rgb = shot.stdout
        if len(self.rgb) != self.width * self.height * 3:
            raise AssertionError(f"a screenshot of {len(self.rgb)} bytes")

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])


class Menus(ClientTestCase):
    def geometry(self, window):
        """(x, y, width, height) of a window's inside, on the screen."""
        info = self.session.run(["xwininfo", "-id", str(window)], check=True).stdout
        field = lambda name: int(re.search(rf"{name}:\s+(-?\d+)", info).group(1))
        return (field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                field("Height"))

    def popups(self):
        """Geometry of every viewable override-redirect window (menus that are open)."""
        tree = self.session.run(["xwininfo", "-root", "-children"], check=True).stdout
        found = []
        for window in re.findall(r"^\s+(0x[0-9a-f]+)", tree, re.M):
            info = self.session.run(["xwininfo", "-id", window]).stdout
            if "IsViewable" in info and re.search(r"Override Redirect State:\s+yes", info):
                found.append(self.geometry(int(window, 16)))
        return found

    def wait_popup(self, before=()):
        end = time.monotonic() + NOTE_TIMEOUT
        while time.monotonic() < end:
            new = [p for p in self.popups() if p not in before]
            if new:
                return new[0]
            time.sleep(0.1)
        self.fail("no popup menu appeared")

    def wait_screen(self, check):
        """A screenshot for which `check(screen)` holds; the engine paints on its own time,
        so a few are taken until it does (the last check's failure is raised)."""
        end = time.monotonic() + NOTE_TIMEOUT
        while True:
            screen = Screen(self.session, self.screen)
            try:
                check(screen)
                return screen
            except AssertionError:
                if time.monotonic() > end:
                    raise
            time.sleep(0.2)

    def note(self, client, page, name):
        """What the page noted under `name`."""
        report = self.server.wait_report(f"{page}#{name}", NOTE_TIMEOUT, client.alive)
        self.assertIsNotNone(report, f"no note {name} from {page}:\n{client.output()}")
        return json.loads(report["results"][0]["detail"])

    def click(self, x, y):
        self.session.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True)

    def test_window_menu_bar_and_its_items(self):
        page = "/pages/fixtures/menu_bar.html"
        client = self.launch(start=page)
        window = client.wait_window()
        self.assert_passed(self.wait_report(client, page, timeout=START_TIMEOUT))

        x, y, width, height = self.geometry(window)

        def bar_height(screen):
            """Rows above the page's background, at the window's left edge."""
            column = x + 5
            return next((row for row in range(height)
                         if screen.pixel(column, y + row) == MAGENTA), None)

        def bar_shown(screen):
            bar = bar_height(screen)
            self.assertIsNotNone(bar, "the page's background is nowhere in the window")
            self.assertGreater(bar, 10, "no menu bar above the web view")
            self.assertLess(bar, 80)
            self.assertEqual(screen.pixel(x + width // 2, y + height - 10), MAGENTA)
            self.assertEqual(screen.pixel(x + width - 5, y + bar + 2), MAGENTA)

        # The bar sits at the top of the window, the page's background starts below it.
        bar = bar_height(self.wait_screen(bar_shown))

        # The accelerator of File > Alpha, through the X server's keyboard.
        self.session.run(["xdotool", "key", "--clearmodifiers", "ctrl+shift+k"], check=True)
        self.assertEqual(self.note(client, page, "activated-1"), {"id": "alpha", "checked": False})

        # A click on File opens its menu; a click on its second item toggles Beta.
        for n, checked in ((2, True), (3, False)):
            before = self.popups()
            self.click(x + 20, y + bar // 2)
            px, py, pw, ph = self.wait_popup(before)
            self.assertLess(abs(py - (y + bar)), 10, "the File menu opens below the bar")
            self.click(px + pw // 2, py + ph * 3 // 4)
            self.assertEqual(self.note(client, page, f"activated-{n}"),
                             {"id": "beta", "checked": checked})

        # The predefined Quit item's accelerator ends the client by itself, with status 0.
        self.session.run(["xdotool", "key", "--clearmodifiers", "ctrl+q"], check=True)
        self.assertEqual(client.wait_exit(NOTE_TIMEOUT), 0, client.output())

    def test_predefined_copy_and_paste_use_the_web_view(self):
        page = "/pages/fixtures/menu_edit.html"
        client = self.launch(start=page)
        window = client.wait_window()
        self.assert_passed(self.wait_report(client, page, timeout=START_TIMEOUT))
        x, y, _, _ = self.geometry(window)

        def bar_height(screen):
            bar = next((row for row in range(100) if screen.pixel(x + 5, y + row) == MAGENTA),
                       None)
            self.assertIsNotNone(bar, "no page below the bar")
            self.assertGreater(bar, 10, "no menu bar above the web view")
            return bar

        bar = bar_height(self.wait_screen(bar_height))

        def edit_menu(downs):
            """Opens Edit (the bar's second menu) with a click and picks an item by keys:
            Undo, Redo, Cut, Copy, Paste, Select All (separators are skipped)."""
            before = self.popups()
            # "File" is about 40 pixels wide; Edit starts after it.
            self.click(x + 60, y + bar // 2)
            self.wait_popup(before)
            self.session.run(["xdotool", "key", *(["Down"] * downs), "Return"], check=True)

        edit_menu(4)  # Copy: the selected text of the source field
        self.click(x + 200, y + bar + 315)  # into the target field
        edit_menu(5)  # Paste
        self.assertEqual(self.note(client, page, "pasted"), {"value": "copied through the menu"})
        self.close_and_expect_exit(client, window)

    def test_popup_at_a_position(self):
        page = "/pages/fixtures/menu_popup.html"
        client = self.launch(start=page)
        window = client.wait_window()
        x, y, _, _ = self.geometry(window)
        self.assert_passed(self.wait_report(client, page, timeout=START_TIMEOUT))

        px, py, pw, ph = self.wait_popup()
        # The page asked for (200, 150) of its web view, which fills the window.
        self.assertLessEqual(abs(px - (x + 200)), 2, (px, py))
        self.assertLessEqual(abs(py - (y + 150)), 2, (px, py))
        def popup_shown(screen):
            # The menu's face is drawn (not the page, and not an unpainted black window).
            inside = screen.pixel(px + pw - 4, py + ph // 2)
            self.assertNotEqual(inside, MAGENTA)
            self.assertGreater(sum(inside), 3 * 128, f"menu colour {inside}")
            self.assertEqual(screen.pixel(px - 10, py - 10), MAGENTA)

        self.wait_screen(popup_shown)

        self.click(px + pw // 2, py + ph // 4)
        self.assertEqual(self.note(client, page, "activated-1"), {"id": "first"})
        self.close_and_expect_exit(client, window)


if __name__ == "__main__":
    unittest.main()
