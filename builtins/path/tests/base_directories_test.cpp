/*
 * Checks BaseDirectories, which turns each BaseDirectory value into a folder from an environment
 * lookup and an application identifier, along with the name table and process_environment. SetUp
 * makes a fresh home folder under /tmp and records it as HOME in m_env. folders() then builds a
 * BaseDirectories over a copy of that map, so a change to m_env shows only in objects built after
 * it. User folders come from a user-dirs.dirs file that write_user_dirs places in a config folder.
 * TearDown deletes the whole home tree.
 */
#include "builtins/path/base_directories.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

namespace corvane::builtins::paths {
namespace {

namespace fs = std::filesystem;

// A home folder of its own per test, with an environment that the test writes.
class BaseDirectoriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the six X characters in place and creates the folder, so the pattern
        // must be a writable array rather than a string literal.
        char pattern[] = "/tmp/corvane-home-XXXXXX";
        // A fatal failure in SetUp keeps the test body from running against an unset home.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_home = pattern;
        m_env["HOME"] = m_home.string();
    }
    void TearDown() override { fs::remove_all(m_home); }

    BaseDirectories folders() const {
        // The lookup captures this copy by value, so the returned object never sees later edits to
        // m_env.
        auto env = m_env;
        return BaseDirectories(
            [env](std::string_view name) -> std::optional<std::string> {
                auto it = env.find(std::string(name));
                // An absent key gives nullopt, which the code treats differently from a variable
                // that is set to empty text.
                return it == env.end() ? std::nullopt : std::optional(it->second);
            },
            "com.corvane.app");
    }

    void write_user_dirs(const fs::path& config, const std::string& text) const {
        fs::create_directories(config);
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before any locate call reads it.
        std::ofstream(config / "user-dirs.dirs") << text;
    }

    // at_home("") gives the home folder itself.
    std::string at_home(const std::string& rest) const { return m_home.string() + rest; }

    fs::path m_home;
    std::map<std::string, std::string> m_env;
};

TEST_F(BaseDirectoriesTest, NamesRoundTrip) {
    auto names = base_directory_names();
    // Index i must parse back to enum value i, so the name list follows the enum's order exactly.
    ASSERT_EQ(names.size(), 21u);
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(parse_base_directory(names[i]), static_cast<BaseDirectory>(i));
    }
    // Only the exact spelling is accepted: a capitalised form, a snake-case form and empty text
    // are all rejected.
    EXPECT_EQ(parse_base_directory("Home"), std::nullopt);
    EXPECT_EQ(parse_base_directory("app_config"), std::nullopt);
    EXPECT_EQ(parse_base_directory(""), std::nullopt);
}

// Only HOME is set, so every folder falls back to its default.
TEST_F(BaseDirectoriesTest, DefaultsUnderHomeWhenTheXdgVariablesAreUnset) {
    auto f = folders();
    struct Case {
        BaseDirectory dir;
        std::optional<std::string> path;
    } cases[] = {
        {BaseDirectory::Home, at_home("")},
        {BaseDirectory::Config, at_home("/.config")},
        {BaseDirectory::Data, at_home("/.local/share")},
        {BaseDirectory::LocalData, at_home("/.local/share")},
        {BaseDirectory::Cache, at_home("/.cache")},
        {BaseDirectory::Fonts, at_home("/.local/share/fonts")},
        {BaseDirectory::AppConfig, at_home("/.config/com.corvane.app")},
        {BaseDirectory::AppData, at_home("/.local/share/com.corvane.app")},
        {BaseDirectory::AppLocalData, at_home("/.local/share/com.corvane.app")},
        {BaseDirectory::AppCache, at_home("/.cache/com.corvane.app")},
        {BaseDirectory::AppLog, at_home("/.local/share/com.corvane.app/logs")},
        {BaseDirectory::Temporary, "/tmp"},
        // Not defined without their variable or the user-dirs file.
        {BaseDirectory::Runtime, std::nullopt},
        {BaseDirectory::Documents, std::nullopt},
        {BaseDirectory::Desktop, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(base_directory_names()[static_cast<std::size_t>(c.dir)]);
        EXPECT_EQ(f.locate(c.dir), c.path);
    }
}

// Absolute values are normalised: a trailing separator is dropped and "/xdg//cache" becomes
// "/xdg/cache". The relative XDG_DATA_HOME is ignored, so Data keeps its default under home.
TEST_F(BaseDirectoriesTest, AbsoluteXdgVariablesWinAndRelativeOnesAreIgnored) {
    m_env["XDG_CONFIG_HOME"] = "/xdg/config/";
    m_env["XDG_DATA_HOME"] = "relative/data";
    m_env["XDG_CACHE_HOME"] = "/xdg//cache";
    m_env["XDG_RUNTIME_DIR"] = "/run/user/1000";
    m_env["TMPDIR"] = "/var/tmp/";
    auto f = folders();
    EXPECT_EQ(f.locate(BaseDirectory::Config), "/xdg/config");
    // App folders are the chosen base folder plus the identifier, so they follow the overridden
    // config folder.
    EXPECT_EQ(f.locate(BaseDirectory::AppConfig), "/xdg/config/com.corvane.app");
    EXPECT_EQ(f.locate(BaseDirectory::Data), at_home("/.local/share"));
    EXPECT_EQ(f.locate(BaseDirectory::AppCache), "/xdg/cache/com.corvane.app");
    EXPECT_EQ(f.locate(BaseDirectory::Runtime), "/run/user/1000");
    EXPECT_EQ(f.locate(BaseDirectory::Temporary), "/var/tmp");

    // With relative values, Runtime has no default and becomes undefined, while Temporary falls
    // back to "/tmp".
    m_env["XDG_RUNTIME_DIR"] = "run";
    m_env["TMPDIR"] = "tmp";
    // A fresh folders() call is needed because earlier objects hold the old copy of the
    // environment.
    EXPECT_EQ(folders().locate(BaseDirectory::Runtime), std::nullopt);
    EXPECT_EQ(folders().locate(BaseDirectory::Temporary), "/tmp");
}

TEST_F(BaseDirectoriesTest, UserFoldersComeFromTheUserDirsFileOfTheConfigFolder) {
    // The file holds a comment line, a doubled PICTURES entry, "$HOME/" naming home itself,
    // "$HOMEVideos" with no separator after $HOME, a relative path, and escaped quotes that must
    // come back unescaped.
    write_user_dirs(m_home / ".config", R"(# written by the desktop
XDG_DESKTOP_DIR="$HOME/Desktop"
XDG_DOWNLOAD_DIR="$HOME/Down loads"
XDG_DOCUMENTS_DIR="/srv/docs/"
XDG_MUSIC_DIR="$HOME/"
XDG_PICTURES_DIR="$HOME/Pictures"
XDG_PICTURES_DIR="$HOME/Photos"
XDG_VIDEOS_DIR="$HOMEVideos"
XDG_TEMPLATES_DIR="relative/Templates"
XDG_PUBLICSHARE_DIR="$HOME/Say \"hi\""
)");
    auto f = folders();
    struct Case {
        BaseDirectory dir;
        std::optional<std::string> path;
    } cases[] = {
        {BaseDirectory::Desktop, at_home("/Desktop")},
        {BaseDirectory::Downloads, at_home("/Down loads")},
        {BaseDirectory::Documents, "/srv/docs"},
        // Naming the home folder turns the folder off.
        {BaseDirectory::Music, std::nullopt},
        // The last definition wins.
        {BaseDirectory::Pictures, at_home("/Photos")},
        // Neither "$HOME/..." nor absolute: ignored.
        {BaseDirectory::Videos, std::nullopt},
        {BaseDirectory::Templates, std::nullopt},
        {BaseDirectory::Public, at_home("/Say \"hi\"")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(base_directory_names()[static_cast<std::size_t>(c.dir)]);
        EXPECT_EQ(f.locate(c.dir), c.path);
    }

    // The file is looked for in the config folder that XDG_CONFIG_HOME names.
    auto other = m_home / "elsewhere";
    // This file defines only the desktop folder.
    write_user_dirs(other, "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    m_env["XDG_CONFIG_HOME"] = other.string();
    // Documents is now undefined, which shows that only the file in the current config folder is
    // read. Nothing is merged from the first file.
    EXPECT_EQ(folders().locate(BaseDirectory::Desktop), at_home("/Schreibtisch"));
    EXPECT_EQ(folders().locate(BaseDirectory::Documents), std::nullopt);
}

// Without HOME, home and everything derived from it are undefined. An absolute XDG variable still
// yields its app folder, and Temporary does not need home.
TEST_F(BaseDirectoriesTest, NothingUnderHomeWithoutAHomeFolder) {
    m_env.erase("HOME");
    m_env["XDG_DATA_HOME"] = "/xdg/data";
    auto f = folders();
    EXPECT_EQ(f.locate(BaseDirectory::Home), std::nullopt);
    EXPECT_EQ(f.locate(BaseDirectory::Config), std::nullopt);
    EXPECT_EQ(f.locate(BaseDirectory::Documents), std::nullopt);
    EXPECT_EQ(f.locate(BaseDirectory::AppData), "/xdg/data/com.corvane.app");
    EXPECT_EQ(f.locate(BaseDirectory::Temporary), "/tmp");
}

// The lookup reads the live environment on each call: a variable set after process_environment()
// returned is still seen.
TEST(ProcessEnvironment, ReadsVariablesAndAlwaysFindsAHome) {
    auto env = process_environment();
    ASSERT_EQ(::setenv("CORVANE_TEST_VARIABLE", "value", 1), 0);
    EXPECT_EQ(env("CORVANE_TEST_VARIABLE"), "value");
    ::unsetenv("CORVANE_TEST_VARIABLE");
    EXPECT_EQ(env("CORVANE_TEST_VARIABLE"), std::nullopt);

    const char* saved = std::getenv("HOME");
    std::optional<std::string> restore = saved ? std::optional<std::string>(saved) : std::nullopt;
    ::unsetenv("HOME");
    auto home = env("HOME");
    // HOME is restored before the assertions, so that an early return from a failed ASSERT cannot
    // leave it unset for later tests.
    if (restore) {
        ::setenv("HOME", restore->c_str(), 1);
    }
    ASSERT_TRUE(home.has_value());
    EXPECT_EQ(home->front(), '/');
}

} // namespace
} // namespace corvane::builtins::paths
