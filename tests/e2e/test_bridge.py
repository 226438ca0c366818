"""Bridge calls from pages that need more than a page of their own (see also the pages
greet.html and greet_posted.html, run by test_pages.py)."""

import unittest

from corvane_e2e import PORT, ClientTestCase


class Bridge(ClientTestCase):
    def test_a_page_of_another_origin_is_refused(self):
        # The same server under another host name is another origin.
        client = self.launch(start=f"http://localhost:{PORT}/pages/fixtures/remote.html")
        report = self.wait_report(client, "/pages/fixtures/remote.html")
        self.assertEqual(report["origin"], f"http://localhost:{PORT}")
        self.assert_passed(report)
        self.close_and_expect_exit(client)


if __name__ == "__main__":
    unittest.main()
