"""Every page directly in pages/ (see README.md): each is run on its own, every case it
reports must pass, and closing the window must end the client with status 0."""

import os
import unittest

from corvane_e2e import ClientTestCase

PAGES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pages")


def page_names():
    return sorted(n for n in os.listdir(PAGES) if n.endswith(".html"))


class Pages(ClientTestCase):
    pass


def _make_test(name):
    def test(self):
        self.run_page(f"/pages/{name}")

    return test


for _name in page_names():
    setattr(Pages, "test_" + _name[:-len(".html")].replace("-", "_"), _make_test(_name))


if __name__ == "__main__":
    unittest.main()
