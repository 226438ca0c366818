"""The base class of end-to-end tests: a session and a test server per test class, and
helpers that run the client on a page and check what the page reported."""

import os
import shutil
import tempfile
import unittest

from .client import Client, ClientFailed, make_home
from .server import TestServer
from .session import Session

PAGE_TIMEOUT = 90


class ClientTestCase(unittest.TestCase):
    session = None
    server = None
    # The size of the test display; a class may ask for another.
    screen = (Session.WIDTH, Session.HEIGHT)

    @classmethod
    def setUpClass(cls):
        cls.executable = os.environ["CORVANE_E2E_CLIENT"]
        cls.session = Session(*cls.screen).__enter__()
        try:
            cls.server = TestServer().__enter__()
        except BaseException:
            cls.session.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.server.__exit__(None, None, None)
        cls.session.close()

    def setUp(self):
        self.server.clear()
        self.server.extra_headers.clear()
        self.server.start = "/pages/index.html"

    def make_home(self):
        """A fresh home for one or more client runs; removed after the test."""
        root = tempfile.mkdtemp(prefix="corvane-e2e-home-")
        self.addCleanup(shutil.rmtree, root, True)
        return make_home(root)

    def launch(self, start=None, home=None, args=(), extra_env=None, wrapper=(),
               executable=None):
        """Starts the client; `start` is where the server redirects its first request."""
        if start is not None:
            self.server.start = start
        client = Client(self.session, executable or self.executable, home or self.make_home(),
                        args=args, extra_env=extra_env, wrapper=wrapper)
        self.addCleanup(client.kill)
        return client

    def wait_report(self, client, page, timeout=PAGE_TIMEOUT):
        report = self.server.wait_report(page, timeout, client.alive)
        if report is None:
            state = "exited" if not client.alive() else "still running"
            raise ClientFailed(f"no report from {page} (client {state}):\n{client.output()}")
        return report

    def assert_passed(self, report):
        """Every case of the report passed; each case is checked as a subtest."""
        self.assertTrue(report["results"], f"{report['page']} ran no case")
        for result in report["results"]:
            with self.subTest(page=report["page"], case=result["name"]):
                self.assertTrue(result["ok"], result.get("detail"))

    def close_and_expect_exit(self, client, window=None, status=0):
        window = window if window is not None else client.wait_window()
        client.close_window(window)
        self.assertEqual(client.wait_exit(), status, client.output())

    def run_page(self, page, home=None, args=()):
        """Runs the client on `page` (a path under /pages/, with or without a query), checks
        every case it reports, closes the window and expects exit status 0."""
        client = self.launch(start=page, home=home, args=args)
        report = self.wait_report(client, page.split("?")[0])
        self.assert_passed(report)
        self.close_and_expect_exit(client)
        return report
