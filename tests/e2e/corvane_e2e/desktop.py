"""Desktop fixtures for a client's home: a stand-in default browser that records the
addresses it is asked to open."""

import os
import stat
import time


def install_recording_browser(home_env, schemes=("http", "https", "mailto", "tel")):
    """Makes a recording program the home's default handler for `schemes`. Returns the path
    of the file it appends every opened address to, one per line."""
    record = os.path.join(home_env["HOME"], "opened.txt")
    program = os.path.join(home_env["HOME"], "recording-browser")
    with open(program, "w") as f:
        f.write(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{record}"\n')
    os.chmod(program, stat.S_IRWXU)
    applications = os.path.join(home_env["XDG_DATA_HOME"], "applications")
    os.makedirs(applications, exist_ok=True)
    mime_types = "".join(f"x-scheme-handler/{s};" for s in schemes)
    with open(os.path.join(applications, "recording-browser.desktop"), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Recording browser\n"
                f"Exec={program} %u\nMimeType={mime_types}\n")
    with open(os.path.join(home_env["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\n")
        for s in schemes:
            f.write(f"x-scheme-handler/{s}=recording-browser.desktop\n")
    return record


def wait_for_lines(path, count, timeout=15):
    """The lines of `path` once it holds at least `count` of them (or what it holds after
    `timeout` seconds)."""
    end = time.monotonic() + timeout
    lines = []
    while time.monotonic() < end:
        if os.path.exists(path):
            with open(path) as f:
                lines = f.read().splitlines()
            if len(lines) >= count:
                break
        time.sleep(0.1)
    return lines
