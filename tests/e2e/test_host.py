"""The GTK host's own tests (host/gtk/tests/gtk_host_gui_test.cpp), run in a display
session against the served host page, with a recording default browser and a stand-in
file manager on the session bus."""

import os
import subprocess
import sys
import unittest

from corvane_e2e import PORT, ClientTestCase
from corvane_e2e.desktop import install_recording_browser

HERE = os.path.dirname(os.path.abspath(__file__))


class GtkHost(ClientTestCase):
    def test_gtk_host_in_a_real_window(self):
        home = self.make_home()
        opened = install_recording_browser(home)
        shown = os.path.join(home["HOME"], "shown.txt")
        env = dict(self.session.env, **home)

        manager = subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, "fake_file_manager.py"),
                                    shown], env=env, stdout=subprocess.PIPE, text=True)
        self.addCleanup(manager.wait)
        self.addCleanup(manager.terminate)
        self.assertEqual(manager.stdout.readline().strip(), "ready")

        files = []
        for name in ("first file.txt", "second.txt"):
            files.append(os.path.join(home["HOME"], name))
            with open(files[-1], "w") as f:
                f.write(name)
        source = subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, "drag_source.py"),
                                   *files], env=env, stdout=subprocess.PIPE, text=True)
        self.addCleanup(source.wait)
        self.addCleanup(source.terminate)
        self.assertEqual(source.stdout.readline().strip(), "ready")
        window = self.session.run(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                                   "^drag-source$"], timeout=30).stdout.split()[0]
        geometry = self.session.run(["xdotool", "getwindowgeometry", "--shell", window]).stdout
        values = dict(line.split("=") for line in geometry.split())
        drag_from = (f"{int(values['X']) + int(values['WIDTH']) // 2},"
                     f"{int(values['Y']) + int(values['HEIGHT']) // 2}")

        env.update(CORVANE_HOST_TEST_DRAG_FROM=drag_from,
                   CORVANE_HOST_TEST_DRAG_FILES=":".join(files))
        env.update(CORVANE_HOST_TEST_PAGE=f"http://127.0.0.1:{PORT}/pages/fixtures/host.html",
                   CORVANE_HOST_TEST_OPENED=opened, CORVANE_HOST_TEST_SHOWN=shown)
        run = subprocess.run([os.environ["CORVANE_E2E_HOST_TESTS"]], env=env,
                             capture_output=True, text=True, timeout=540)
        sys.stdout.write(run.stdout[-20000:])
        self.assertEqual(run.returncode, 0, run.stdout[-8000:] + run.stderr[-4000:])


if __name__ == "__main__":
    unittest.main()
