"""The client executable under test, run in the private session with a home of its own."""

import os
import subprocess
import time


class ClientFailed(AssertionError):
    pass


def make_home(root):
    """A fresh home under `root` with the XDG folders the client and engine use. Returns the
    environment entries that point at it."""
    dirs = {
        "HOME": root,
        "XDG_DATA_HOME": os.path.join(root, ".local", "share"),
        "XDG_CONFIG_HOME": os.path.join(root, ".config"),
        "XDG_CACHE_HOME": os.path.join(root, ".cache"),
        "XDG_RUNTIME_DIR": os.path.join(root, "runtime"),
    }
    os.makedirs(dirs["XDG_CONFIG_HOME"], exist_ok=True)
    os.makedirs(dirs["XDG_CACHE_HOME"], exist_ok=True)
    os.makedirs(dirs["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    # XDG_DATA_HOME is left for the client to create: it must make missing parents itself.
    return dirs


class Client:
    """One run of the executable. `wrapper` is a command the executable is run through
    (for example a private mount namespace)."""

    TITLE = "Corvane"

    def __init__(self, session, executable, home_env, args=(), extra_env=None, wrapper=()):
        self.session = session
        self.log_path = os.path.join(home_env["HOME"], "client.log")
        env = dict(session.env, **home_env)
        env.update(extra_env or {})
        self._log = open(self.log_path, "wb")
        self.process = subprocess.Popen([*wrapper, executable, *args], env=env,
                                        stdout=self._log, stderr=subprocess.STDOUT,
                                        stdin=subprocess.DEVNULL)
        self.returncode = None

    def alive(self):
        return self.process.poll() is None

    def output(self):
        """Everything the client wrote to its standard streams so far."""
        self._log.flush()
        with open(self.log_path, "rb") as f:
            return f.read().decode(errors="replace")

    def find_windows(self, name):
        found = self.session.run(["xdotool", "search", "--onlyvisible", "--name", f"^{name}$"])
        return [int(w) for w in found.stdout.split()]

    def wait_window(self, name=TITLE, timeout=60):
        """The X id of the visible window titled `name`."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            windows = self.find_windows(name)
            if windows:
                return windows[0]
            if not self.alive():
                raise ClientFailed(f"the client exited ({self.process.returncode}) before "
                                   f"showing '{name}':\n{self.output()}")
            time.sleep(0.1)
        raise ClientFailed(f"no window '{name}' within {timeout}s:\n{self.output()}")

    def close_window(self, window):
        """Asks the window manager to close the window, as the title bar's button does."""
        self.session.run(["wmctrl", "-i", "-c", str(window)], check=True)

    def wait_exit(self, timeout=60):
        try:
            self.returncode = self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise ClientFailed(f"the client did not exit within {timeout}s:\n{self.output()}")
        return self.returncode

    def kill(self):
        if self.alive():
            self.process.kill()
            self.process.wait()
        self._log.close()
