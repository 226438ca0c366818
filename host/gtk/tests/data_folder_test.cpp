/*
 * Tests ensure_data_folder on real folders under the system temp directory. It must create missing
 * parents, give the app folder owner-only permissions, and return the same path again without
 * clearing what the folder holds. On failure its error must name both the folder and the system's
 * error text. A fixture gives each test a fresh root of its own and removes it afterwards.
 */
#include "host/gtk/data_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace corvane::host::gtk {
namespace {

namespace fs = std::filesystem;

class DataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The random seed and the test name keep roots apart between tests and between runs.
        // remove_all first clears a root left behind by an earlier run.
        m_root = fs::temp_directory_path() /
                 ("corvane-data-folder-" +
                  std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_root);
        fs::create_directories(m_root);
    }
    void TearDown() override { fs::remove_all(m_root); }
    fs::path m_root;
};

TEST_F(DataFolder, CreatesMissingParentsAndReusesAnExistingFolder) {
    fs::path base = m_root / "a" / "b";
    auto made = ensure_data_folder(base.string(), "com.corvane.app");
    ASSERT_TRUE(made.has_value()) << made.error();
    EXPECT_EQ(fs::path(*made), base / "com.corvane.app");
    EXPECT_TRUE(fs::is_directory(*made));
    // Masking with perms::all keeps only the permission bits, which must be exactly 0700: nothing
    // for group or others.
    EXPECT_EQ(fs::status(*made).permissions() & fs::perms::all, fs::perms::owner_all);

    std::ofstream(fs::path(*made) / "kept") << "data";
    auto again = ensure_data_folder(base.string(), "com.corvane.app");
    ASSERT_TRUE(again.has_value()) << again.error();
    EXPECT_EQ(*again, *made);
    EXPECT_TRUE(fs::exists(fs::path(*again) / "kept"));
}

TEST_F(DataFolder, FailureNamesTheFolderAndTheSystemError) {
    // A regular file where a parent folder should be makes creating the folder inside it fail with
    // ENOTDIR. The error must carry that error's system text.
    std::ofstream(m_root / "file") << "not a folder";
    auto made = ensure_data_folder((m_root / "file" / "share").string(), "com.corvane.app");
    ASSERT_FALSE(made.has_value());
    EXPECT_NE(made.error().find((m_root / "file" / "share" / "com.corvane.app").string()),
              std::string::npos)
        << made.error();
    EXPECT_NE(made.error().find("Not a directory"), std::string::npos) << made.error();
}

} // namespace
} // namespace corvane::host::gtk
