"""Start-up failures: each ends the process with status 101 and one line on stderr."""

import os
import shutil
import subprocess
import tempfile
import time
import unittest

from corvane_e2e import ClientTestCase
from corvane_e2e.desktop import install_recording_browser, wait_for_lines

ENGINE_DIR = os.environ.get("CORVANE_E2E_ENGINE_DIR", "")


def can_hide_engine():
    """Whether a private mount namespace can hide the engine's folder (root on Linux)."""
    if not ENGINE_DIR or shutil.which("unshare") is None:
        return False
    probe = subprocess.run(["unshare", "-m", "--propagation", "private", "true"],
                           capture_output=True)
    return probe.returncode == 0


class StartupFailures(ClientTestCase):
    def test_a_failing_context_prints_its_line_and_exits_101(self):
        client = self.launch(executable=os.environ["CORVANE_E2E_FAILING_CONTEXT"])
        self.assertEqual(client.wait_exit(), 101)
        self.assertEqual(client.output(),
                         "the generated application context failed during its creation\n")

    def test_no_display_fails_the_build_step(self):
        client = self.launch(extra_env={"DISPLAY": ":9999"})
        self.assertEqual(client.wait_exit(), 101)
        self.assertTrue(client.output().startswith("error while running the application: "),
                        client.output())
        self.assertEqual(client.output().count("\n"), 1, client.output())

    def test_a_data_folder_that_cannot_be_made_fails_the_window(self):
        home = self.make_home()
        blocker = os.path.join(home["HOME"], "not-a-folder")
        with open(blocker, "w") as f:
            f.write("a file where the data folder's parent should be")
        client = self.launch(start="/pages/fixtures/blank.html", home=home,
                             extra_env={"XDG_DATA_HOME": os.path.join(blocker, "share")})
        self.assertEqual(client.wait_exit(), 101)
        expected = ("Failed to setup app: failed to create the web view data folder "
                    f"{blocker}/share/com.corvane.app: Not a directory\n")
        self.assertEqual(client.output(), expected)

    @unittest.skipUnless(can_hide_engine(), "needs a private mount namespace (root)")
    def test_missing_engine_shows_the_dialog_then_exits_101(self):
        home = self.make_home()
        opened = install_recording_browser(home)
        empty = tempfile.mkdtemp(prefix="corvane-e2e-no-engine-")
        self.addCleanup(shutil.rmtree, empty, True)
        # The engine's helper programs vanish for this process only.
        wrapper = ["unshare", "-m", "--propagation", "private", "sh", "-c",
                   f'mount --bind "{empty}" "{ENGINE_DIR}" && exec "$0" "$@"']
        client = self.launch(start="/pages/fixtures/blank.html", home=home, wrapper=wrapper)

        dialog = client.wait_window("Error")
        self.assertIn("_NET_WM_WINDOW_TYPE_DIALOG",
                      self.session.run(["xprop", "-id", str(dialog),
                                        "_NET_WM_WINDOW_TYPE"]).stdout)
        self.assertIn("_NET_WM_STATE_MODAL",
                      self.session.run(["xprop", "-id", str(dialog), "_NET_WM_STATE"]).stdout)
        self.session.run(["xdotool", "windowactivate", "--sync", str(dialog)], check=True)

        # The link (after the OK button in the focus chain) opens the download page with
        # the default handler, and the dialog stays.
        self.session.run(["xdotool", "key", "--delay", "200", "Tab", "Return"], check=True)
        self.assertEqual(wait_for_lines(opened, 1), ["https://webkitgtk.org/"])
        time.sleep(0.5)
        self.assertTrue(client.alive())
        self.assertEqual(client.find_windows("Error"), [dialog])

        # OK closes it; the start-up then fails.
        self.session.run(["xdotool", "key", "--delay", "200", "shift+Tab", "Return"],
                         check=True)
        self.assertEqual(client.wait_exit(), 101)
        self.assertEqual(client.output(), "Failed to setup app: Could not find the webview "
                                          "runtime, make sure it is installed\n")


if __name__ == "__main__":
    unittest.main()
