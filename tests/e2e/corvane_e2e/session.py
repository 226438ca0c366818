"""A private desktop session: Xvfb, the openbox window manager and a session bus."""

import os
import shutil
import subprocess
import tempfile
import time


def _read_line(fd, timeout):
    """Reads one line from a pipe, giving up after `timeout` seconds."""
    import select

    data = b""
    end = time.monotonic() + timeout
    while not data.endswith(b"\n"):
        left = end - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            raise RuntimeError("timed out reading from a session program")
        chunk = os.read(fd, 256)
        if not chunk:
            break
        data += chunk
    return data.decode().strip()


class Session:
    """Starts the display, the window manager and the bus; `env` is what clients run with."""

    WIDTH, HEIGHT = 1600, 1000

    def __init__(self, width=WIDTH, height=HEIGHT):
        self.width, self.height = width, height
        self._processes = []
        self.root = tempfile.mkdtemp(prefix="corvane-e2e-session-")
        self.env = {}

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()

    def _spawn(self, args, **kwargs):
        proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                **kwargs)
        self._processes.append(proc)
        return proc

    def _start(self):
        base = {k: v for k, v in os.environ.items()
                if k in ("PATH", "LANG", "LC_ALL", "TZ", "ASAN_OPTIONS", "UBSAN_OPTIONS",
                         "LSAN_OPTIONS")}
        base.setdefault("PATH", "/usr/bin:/bin")

        # The server picks a free display itself and writes its number to the pipe.
        read_fd, write_fd = os.pipe()
        self._spawn(["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
                     f"{self.width}x{self.height}x24", "-nolisten", "tcp"],
                    pass_fds=(write_fd,), env=base)
        os.close(write_fd)
        try:
            display = ":" + _read_line(read_fd, 30)
        finally:
            os.close(read_fd)

        read_fd, write_fd = os.pipe()
        self._spawn(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                     f"--print-address={write_fd}"], pass_fds=(write_fd,), env=base)
        os.close(write_fd)
        try:
            bus = _read_line(read_fd, 30)
        finally:
            os.close(read_fd)

        self.env = dict(base, DISPLAY=display, DBUS_SESSION_BUS_ADDRESS=bus,
                        NO_AT_BRIDGE="1", GDK_BACKEND="x11")
        self._spawn(["openbox", "--sm-disable"], env=self.env)
        self._wait_for_window_manager()

    def _wait_for_window_manager(self):
        end = time.monotonic() + 30
        while time.monotonic() < end:
            probe = subprocess.run(["wmctrl", "-m"], env=self.env, capture_output=True,
                                   text=True)
            if probe.returncode == 0 and "Openbox" in probe.stdout:
                return
            time.sleep(0.1)
        raise RuntimeError("the window manager did not start")

    def run(self, args, **kwargs):
        """Runs a desktop tool (xdotool, wmctrl, xprop, ...) in the session."""
        return subprocess.run(args, env=self.env, capture_output=True, text=True, **kwargs)

    def close(self):
        for proc in reversed(self._processes):
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        self._processes.clear()
        shutil.rmtree(self.root, ignore_errors=True)
