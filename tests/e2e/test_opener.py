"""The opener in the real window, with the real desktop plumbing: GIO's default-handler
lookup through mimeapps.list and a session bus, with recording stand-ins at their far end
(see desktop/desktop_doubles.py). Links are clicked through the X server."""

import os
import shutil
import tempfile
import time
import unittest
import urllib.parse

from corvane_e2e import PORT, ClientTestCase
from desktop.desktop_doubles import DesktopDoubles

# How long "nothing else happens" is watched for after an action that must open nothing.
SETTLE_SECONDS = 1.5
NOTE_TIMEOUT = 30


class Opener(ClientTestCase):
    def desktop(self, file_manager=True):
        root = tempfile.mkdtemp(prefix="corvane-e2e-desktop-")
        self.addCleanup(shutil.rmtree, root, True)
        doubles = DesktopDoubles(root, file_manager=file_manager)
        doubles.start()
        self.addCleanup(doubles.stop)
        return doubles

    def launch_with(self, desktop, start):
        return self.launch(start=start, extra_env=desktop.env)

    def note(self, client, page, name):
        report = self.server.wait_report(f"{page}#{name}", NOTE_TIMEOUT, client.alive)
        self.assertIsNotNone(report, f"no note {name} from {page}:\n{client.output()}")
        return report

    def test_real_clicks_on_links(self):
        desktop = self.desktop()
        page = "/pages/fixtures/opener_clicks.html"
        client = self.launch_with(desktop, page)
        window = client.wait_window()
        ready = self.note(client, page, "ready")

        def click(y, button=1, modifier=None):
            run = self.session.run
            run(["xdotool", "mousemove", "--window", str(window), "400", str(y)], check=True)
            if modifier == "alt":
                # The window manager takes Alt with a button press for itself (to move the
                # window), so Alt goes down after the press: the click still carries it.
                run(["xdotool", "mousedown", str(button), "keydown", "alt", "mouseup",
                     str(button), "keyup", "alt"], check=True)
                return
            if modifier:
                run(["xdotool", "keydown", modifier], check=True)
            run(["xdotool", "click", str(button)], check=True)
            if modifier:
                run(["xdotool", "keyup", modifier], check=True)

        def expect_note(number, **fields):
            note = self.note(client, page, str(number))
            self.assertEqual({k: note[k] for k in fields}, fields, f"note {number}: {note}")
            # The web view is still on the same load of the page.
            self.assertEqual((note["load"], note["href"]), (ready["load"], ready["href"]))

        # A new-window https link: handed to the default handler with its exact address.
        click(60)
        expect_note(1, kind="click", link="new-window", trusted=True, prevented=True)
        self.assertEqual(desktop.wait_for_opened(1), ["https://example.com/new-window?q=1#top"])

        # Ctrl on a plain link does the same.
        click(180, modifier="ctrl")
        expect_note(2, kind="click", link="plain", ctrl=True, prevented=True)
        self.assertEqual(sorted(desktop.wait_for_opened(2)),
                         ["https://example.com/ctrl-click", "https://example.com/new-window?q=1#top"])

        # Left to the web view: the middle button, Alt, and a scheme outside the four.
        click(60, button=2)
        expect_note(3, kind="auxclick", link="new-window", button=1, prevented=False)
        click(60, modifier="alt")
        expect_note(4, kind="click", link="new-window", alt=True, prevented=False)
        click(300)
        expect_note(5, kind="click", link="ftp", prevented=False)
        time.sleep(SETTLE_SECONDS)
        self.assertEqual(len(desktop.opened()), 2, desktop.opened())

        # A plain click on a plain link navigates the web view.
        click(420)
        expect_note(6, kind="click", link="navigate", prevented=False)
        landed = self.wait_report(client, "/pages/fixtures/opener_landed.html")
        self.assert_passed(landed)
        self.assertEqual(len(desktop.opened()), 2, desktop.opened())
        self.close_and_expect_exit(client, window)

    def test_direct_calls(self):
        desktop = self.desktop()
        page = "/pages/fixtures/opener_calls.html"
        client = self.launch_with(desktop, page)
        self.assert_passed(self.wait_report(client, page))
        expected = sorted(["https://example.com/direct?a=1&b=two%20words#end",
                           "mailto:someone@example.com?subject=Hello%20there"])
        self.assertEqual(sorted(desktop.wait_for_opened(2)), expected)
        time.sleep(SETTLE_SECONDS)
        self.assertEqual(sorted(desktop.opened()), expected)
        self.assertEqual(desktop.file_manager_calls(), [])
        self.close_and_expect_exit(client)

    def make_files(self):
        root = tempfile.mkdtemp(prefix="corvane-e2e-files-")
        self.addCleanup(shutil.rmtree, root, True)
        for name in ("one/a.txt", "one/b c.txt", "two/d.txt"):
            os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
            with open(os.path.join(root, name), "w") as f:
                f.write("x")
        return root

    def run_reveal_page(self, desktop, root):
        page = "/pages/fixtures/opener_reveal.html"
        client = self.launch_with(desktop, f"{page}?dir={urllib.parse.quote(root)}")
        self.assert_passed(self.wait_report(client, page))
        return client

    def test_reveal_items_in_the_file_manager(self):
        desktop = self.desktop()
        root = self.make_files()
        client = self.run_reveal_page(desktop, root)

        def uri(name):
            return "file://" + urllib.parse.quote(os.path.join(root, name))

        calls = desktop.wait_for_show_items(3)
        # One call for the two files of one folder, two for the files of two folders; the
        # missing file and the empty list show nothing.
        self.assertEqual(len(calls), 3, calls)
        self.assertEqual(calls[0], [uri("one/a.txt"), uri("one/b c.txt")])
        self.assertEqual(sorted(calls[1:]), [[uri("one/a.txt")], [uri("two/d.txt")]])
        self.assertEqual(desktop.opened(), [])
        self.close_and_expect_exit(client)

    def test_reveal_without_a_file_manager_opens_the_folders(self):
        desktop = self.desktop(file_manager=False)
        root = self.make_files()
        client = self.run_reveal_page(desktop, root)
        # GIO hands a local folder to its handler as a path.
        folders = [os.path.join(root, "one")] * 2 + [os.path.join(root, "two")]
        self.assertEqual(sorted(desktop.wait_for_opened(3)), folders)
        time.sleep(SETTLE_SECONDS)
        self.assertEqual(len(desktop.opened()), 3, desktop.opened())
        self.close_and_expect_exit(client)

    def test_a_page_of_another_origin(self):
        desktop = self.desktop()
        page = "/pages/fixtures/opener_remote.html"
        client = self.launch_with(desktop, f"http://localhost:{PORT}{page}")
        report = self.wait_report(client, page)
        self.assertEqual(report["origin"], f"http://localhost:{PORT}")
        self.assert_passed(report)
        time.sleep(SETTLE_SECONDS)
        self.assertEqual(desktop.opened(), [])
        self.assertEqual(desktop.file_manager_calls(), [])
        self.close_and_expect_exit(client)


if __name__ == "__main__":
    unittest.main()
