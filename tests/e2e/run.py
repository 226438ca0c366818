#!/usr/bin/python3
"""Runs end-to-end test modules: `run.py test_window [test_bridge ...] [unittest options]`.

The test server must listen on the loopback port compiled into the test executable. To
let several runs share a machine, each run gets a private network namespace (its own
127.0.0.1) when the system allows one; otherwise runs take turns through a lock file.
"""

import fcntl
import os
import shutil
import socket
import struct
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ISOLATED = "CORVANE_E2E_ISOLATED"


def bring_up_loopback():
    siocgifflags, siocsifflags, iff_up = 0x8913, 0x8914, 0x1
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        request = struct.pack("16sh", b"lo", 0)
        flags = struct.unpack("16sh", fcntl.ioctl(s, siocgifflags, request))[1]
        fcntl.ioctl(s, siocsifflags, struct.pack("16sh", b"lo", flags | iff_up))


def can_isolate():
    if shutil.which("unshare") is None:
        return False
    probe = subprocess.run(["unshare", "--net", "--", "true"], capture_output=True)
    return probe.returncode == 0


def run_tests(args):
    sys.path.insert(0, HERE)
    modules = [a for a in args if not a.startswith("-")]
    options = [a for a in args if a.startswith("-")]
    suite = unittest.defaultTestLoader.loadTestsFromNames(modules)
    verbosity = 1 if "-q" in options else 2
    result = unittest.TextTestRunner(verbosity=verbosity, stream=sys.stdout).run(suite)
    return 0 if result.wasSuccessful() else 1


def main():
    args = sys.argv[1:]
    if not args:
        print(__doc__, file=sys.stderr)
        return 2
    if os.environ.get(ISOLATED) == "1":
        bring_up_loopback()
        return run_tests(args)
    if can_isolate():
        env = dict(os.environ, **{ISOLATED: "1"})
        return subprocess.run(["unshare", "--net", "--", sys.executable, __file__, *args],
                              env=env).returncode
    with open("/tmp/corvane-e2e-loopback.lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        return run_tests(args)


if __name__ == "__main__":
    sys.exit(main())
