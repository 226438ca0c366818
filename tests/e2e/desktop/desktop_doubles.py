"""The desktop around the client in end-to-end tests: real XDG lookup and a real session
bus, with recording stand-ins at their far end.

- A `.desktop` handler registered through `mimeapps.list` (under private XDG folders) as
  the default for x-scheme-handler/http, https, mailto and tel and for folders
  (inode/directory); it records every address it is asked to open.
- A private session bus (`dbus-daemon --session`) on which a small service owns
  org.freedesktop.FileManager1 and records every ShowItems call. `file_manager=False`
  leaves the name unowned, as on a desktop without a file manager.

The handler runs as its own process for each address, so addresses opened close together
may be recorded in any order. GIO hands a local `file://` address to the handler as a
plain path (so a folder opened in place of the file manager is recorded as `/dir`).

Usage:
    with DesktopDoubles(tmp_dir) as desktop:
        subprocess.Popen([...client...], env={**os.environ, **desktop.env})
        desktop.wait_for_opened(1)  -> ["https://example.com/"]
        desktop.show_items_calls()  -> [["file:///tmp/a", "file:///tmp/b"]]
"""
import json
import os
import pathlib
import subprocess
import time

HERE = pathlib.Path(__file__).resolve().parent
PYTHON = "/usr/bin/python3"  # Debian's interpreter, the one python3-gi is built for
HANDLER_ID = "corvane-test-opener.desktop"
HANDLED_TYPES = [
    "x-scheme-handler/http",
    "x-scheme-handler/https",
    "x-scheme-handler/mailto",
    "x-scheme-handler/tel",
    "inode/directory",
]


class DesktopDoubles:
    def __init__(self, root, file_manager=True):
        self.root = pathlib.Path(root)
        self.file_manager = file_manager
        self.opened_log = self.root / "opened.jsonl"
        self.file_manager_log = self.root / "file-manager.jsonl"
        self.env = {}
        self._bus = None
        self._service = None

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *_exc):
        self.stop()

    def start(self):
        data_home = self.root / "xdg-data"
        config_home = self.root / "xdg-config"
        apps = data_home / "applications"
        apps.mkdir(parents=True, exist_ok=True)
        config_home.mkdir(parents=True, exist_ok=True)
        (self.root / "xdg-cache").mkdir(exist_ok=True)
        runtime_dir = self.root / "xdg-runtime"
        runtime_dir.mkdir(mode=0o700, exist_ok=True)
        self.opened_log.touch()
        self.file_manager_log.touch()
        for path in (HERE / "record_open.py", self.opened_log):
            if any(c in str(path) for c in ' \t\n"\'\\$`%'):
                raise ValueError(f"the handler's Exec line cannot carry {path!r}")
        (apps / HANDLER_ID).write_text(
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Corvane test opener\n"
            f"Exec={PYTHON} {HERE / 'record_open.py'} {self.opened_log} %u\n"
            "NoDisplay=true\n"
            f"MimeType={';'.join(HANDLED_TYPES)};\n",
            encoding="utf-8",
        )
        defaults = "".join(f"{t}={HANDLER_ID}\n" for t in HANDLED_TYPES)
        mimeapps = f"[Default Applications]\n{defaults}\n[Added Associations]\n{defaults}"
        (config_home / "mimeapps.list").write_text(mimeapps, encoding="utf-8")

        self.env = {
            "XDG_DATA_HOME": str(data_home),
            "XDG_CONFIG_HOME": str(config_home),
            "XDG_CACHE_HOME": str(self.root / "xdg-cache"),
            "XDG_RUNTIME_DIR": str(runtime_dir),
            # Our folders first; the system's stay for schemas, icons and the MIME database
            # (the defaults in our mimeapps.list win over any system handler).
            "XDG_DATA_DIRS": f"{data_home}:/usr/local/share:/usr/share",
            "XDG_CONFIG_DIRS": str(config_home),
            # Keep GIO on its plain desktop-file lookup.
            "GIO_USE_VFS": "local",
            "XDG_CURRENT_DESKTOP": "",
        }
        self._bus = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nosyslog", "--print-address=1"],
            stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL,
            text=True,
        )
        address = self._bus.stdout.readline().strip()
        if not address:
            raise RuntimeError("the private session bus did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        if self.file_manager:
            self._service = subprocess.Popen(
                [PYTHON, str(HERE / "file_manager_service.py"), str(self.file_manager_log)],
                stdout=subprocess.PIPE,
                text=True,
                env={**os.environ, **self.env},
            )
            if self._service.stdout.readline().strip() != "ready":
                raise RuntimeError("the test file manager did not take its bus name")

    def stop(self):
        for proc in (self._service, self._bus):
            if proc is not None and proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        self._service = None
        self._bus = None

    def opened(self):
        """Every address the handler was asked to open, in order."""
        return _read_lines(self.opened_log)

    def show_items_calls(self):
        """The URI lists of every ShowItems call, in order."""
        return [c["uris"] for c in _read_lines(self.file_manager_log) if c["method"] == "ShowItems"]

    def file_manager_calls(self):
        return _read_lines(self.file_manager_log)

    def wait_for_opened(self, count, timeout=10.0):
        """Waits until the handler recorded at least `count` addresses; returns them all."""
        return _wait_for(self.opened, count, timeout)

    def wait_for_show_items(self, count, timeout=10.0):
        return _wait_for(self.show_items_calls, count, timeout)


def _read_lines(path):
    with open(path, encoding="utf-8") as f:
        return [json.loads(line) for line in f if line.strip()]


def _wait_for(read, count, timeout):
    deadline = time.monotonic() + timeout
    while True:
        got = read()
        if len(got) >= count or time.monotonic() >= deadline:
            return got
        time.sleep(0.05)
