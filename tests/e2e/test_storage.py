"""What the web view stores persists in the data folder between runs."""

import os
import secrets
import unittest

from corvane_e2e import ClientTestCase


class StoredData(ClientTestCase):
    def test_local_storage_survives_a_restart(self):
        home = self.make_home()
        token = secrets.token_hex(8)
        self.run_page(f"/pages/fixtures/storage.html?write={token}", home=home)
        folder = os.path.join(home["XDG_DATA_HOME"], "com.corvane.app")
        self.assertTrue(os.listdir(folder), "the data folder holds nothing")

        self.server.clear()
        self.run_page(f"/pages/fixtures/storage.html?expect={token}", home=home)

    def test_another_data_folder_starts_empty(self):
        token = secrets.token_hex(8)
        self.run_page(f"/pages/fixtures/storage.html?write={token}")
        self.server.clear()
        client = self.launch(start=f"/pages/fixtures/storage.html?expect={token}")
        report = self.wait_report(client, "/pages/fixtures/storage.html")
        self.assertEqual([r["ok"] for r in report["results"]], [False])
        self.close_and_expect_exit(client)


if __name__ == "__main__":
    unittest.main()
