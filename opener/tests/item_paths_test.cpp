/*
 * Checks the path helpers against the real file system: absolute forms and their error texts,
 * parent folders, grouping by folder in first-appearance order, the failure that ends a grouping,
 * and URI encoding. Tests that touch files run in a fixture that makes a fresh temporary folder
 * and makes it the current directory. Relative paths therefore resolve under that folder, and
 * expected results are built from its name.
 */
#include "opener/item_paths.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <gtest/gtest.h>

namespace corvane::opener {
namespace {

namespace fs = std::filesystem;

// A fresh folder that is also the current directory while the test runs.
class ItemPathsInTempDir : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX in place, so the template is a mutable string and
        // its buffer is passed. A null return fails the setup before the current directory is
        // changed.
        std::string templ = (fs::temp_directory_path() / "opener-paths-XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        m_dir = templ;
        // The previous directory is saved before switching, so TearDown can step back out of the
        // folder before deleting it. Otherwise later tests would run inside a directory that no
        // longer exists.
        m_previous = fs::current_path();
        fs::current_path(m_dir);
    }
    void TearDown() override {
        fs::current_path(m_previous);
        fs::remove_all(m_dir);
    }
    // Writes one byte to the file, creating its parent folders as needed, and returns its absolute
    // path. group_by_folder accepts only paths that exist.
    std::string touch(const std::string& relative) {
        fs::path file = m_dir / relative;
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "x";
        return file.string();
    }

    fs::path m_dir;
    fs::path m_previous;
};

TEST_F(ItemPathsInTempDir, AbsoluteForm) {
    // Relative cases expect cwd in front. For example, "./a" becomes cwd + "/a" because the "."
    // component is dropped, and "." alone becomes cwd with no trailing separator.
    const std::string cwd = m_dir.string();
    struct Case {
        std::string path;
        std::string absolute;
        std::string error;
    } cases[] = {
        {"", "", "cannot make an empty path absolute"},
        {std::string("/tmp/a\0b", 8), "", "strings passed to WinAPI cannot contain NULs"},
        {std::string("\0", 1), "", "strings passed to WinAPI cannot contain NULs"},
        {"/", "/", ""},
        {"/a//b/./c", "/a/b/c", ""},
        {"/a/b/", "/a/b/", ""},
        {"/a/b//", "/a/b/", ""},
        {"/a/../b", "/a/../b", ""},
        {"//a", "//a", ""},
        {"///a", "/a", ""},
        {"a/b", cwd + "/a/b", ""},
        {"./a", cwd + "/a", ""},
        {".", cwd, ""},
        {"../x", cwd + "/../x", ""},
        {"a b/ü", cwd + "/a b/ü", ""},
    };
    // An empty expected error marks a success case; otherwise the call must fail with exactly that
    // text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto got = absolute_form(c.path);
        if (c.error.empty()) {
            ASSERT_TRUE(got.has_value()) << got.error();
            EXPECT_EQ(*got, c.absolute);
        } else {
            ASSERT_FALSE(got.has_value());
            EXPECT_EQ(got.error(), c.error);
        }
    }
}

// None of these paths exist, so the parent comes from the text alone. A trailing separator is
// ignored, so "/a/b/" has parent "/a". Both "/" and "//" have no parent, and the error names the
// path.
TEST(ItemPaths, ParentFolder) {
    struct Case {
        const char* path;
        const char* parent; // null: no parent
    } cases[] = {
        {"/a", "/"},   {"/a/b", "/a"}, {"/a/b/", "/a"}, {"/a/b/..", "/a/b"},
        {"//a", "//"}, {"/", nullptr}, {"//", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto got = parent_folder(c.path);
        if (c.parent != nullptr) {
            ASSERT_TRUE(got.has_value()) << got.error();
            EXPECT_EQ(*got, c.parent);
        } else {
            ASSERT_FALSE(got.has_value());
            EXPECT_EQ(got.error(), std::string("Path doesn't have a parent: ") + c.path);
        }
    }
}

// The five paths fall into three folders in order of first appearance. one/b opens the group for
// one, two/c opens the group for two, and one/a and ./one//b join the first group. The folder one
// itself becomes an item of the temporary folder. Duplicates are kept, so one/b appears twice.
TEST_F(ItemPathsInTempDir, GroupsByFolderInListOrder) {
    const std::string d = m_dir.string();
    touch("one/a");
    touch("one/b");
    touch("two/c");
    auto groups = group_by_folder({"one/b", d + "/two/c", d + "/one/a", "./one//b", "one"});
    ASSERT_TRUE(groups.has_value()) << groups.error();
    std::vector<FolderItems> expected = {
        {d + "/one", {d + "/one/b", d + "/one/a", d + "/one/b"}},
        {d + "/two", {d + "/two/c"}},
        {d, {d + "/one"}},
    };
    EXPECT_EQ(*groups, expected);

    // A folder named with a trailing separator is shown as the folder itself.
    auto folder = group_by_folder({"two/"});
    ASSERT_TRUE(folder.has_value()) << folder.error();
    EXPECT_EQ(*folder, (std::vector<FolderItems>{{d, {d + "/two"}}}));

    // An empty list gives no groups and no error.
    EXPECT_EQ(*group_by_folder({}), std::vector<FolderItems>{});
}

// Each case stops at its first bad path even when a later path is also bad. For example,
// {"one/missing", ""} reports the missing path, not the empty one.
TEST_F(ItemPathsInTempDir, FirstFailingPathEndsTheCall) {
    touch("one/a");
    struct Case {
        std::vector<std::string> paths;
        std::string error;
    } cases[] = {
        {{"one/a", "one/missing"}, "path doesn't exist"},
        {{"one/missing", ""}, "path doesn't exist"},
        {{"", "one/missing"}, "cannot make an empty path absolute"},
        // A file cannot be entered as a folder.
        {{"one/a/"}, "path doesn't exist"},
        {{"one/a", std::string("one/a\0", 6)}, "strings passed to WinAPI cannot contain NULs"},
        {{"one/a", "/"}, "Path doesn't have a parent: /"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.paths));
        auto got = group_by_folder(c.paths);
        ASSERT_FALSE(got.has_value());
        EXPECT_EQ(got.error(), c.error);
    }
}

// The current directory is removed while the process is still inside it, so making a relative path
// absolute fails with the system's error text.
TEST_F(ItemPathsInTempDir, RelativePathsNeedTheCurrentDirectory) {
    fs::path gone = m_dir / "gone";
    fs::create_directory(gone);
    fs::current_path(gone);
    fs::remove(gone);
    auto got = absolute_form("a");
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error(), "No such file or directory (os error 2)");
    // An absolute path does not consult the current directory.
    EXPECT_EQ(absolute_form("/a").value_or(""), "/a");
}

// A space, a multibyte character and the URI delimiters are percent-encoded byte by byte.
// Unreserved characters pass through unchanged, and shell metacharacters are encoded as well.
TEST(ItemPaths, FileUriEncodesEverythingButUnreservedCharacters) {
    EXPECT_EQ(file_uri("/tmp/a b/ü%#?.txt"), "file:///tmp/a%20b/%C3%BC%25%23%3F.txt");
    EXPECT_EQ(file_uri("/x/A-z_0.9~"), "file:///x/A-z_0.9~");
    EXPECT_EQ(file_uri("/x/;&'\"$`\\"), "file:///x/%3B%26%27%22%24%60%5C");
}

} // namespace
} // namespace corvane::opener
