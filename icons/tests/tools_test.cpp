// The icon tools as the build and developers run them: the generator must reproduce the
// committed files, and the window-icon tool must refuse an icon file it cannot embed.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "icons/ico_file.h"
#include "icons/letter_mark.h"
#include "icons/png_codec.h"
#include "icons/tests/icon_test_support.h"

// The process environment, passed unchanged to each spawned program.
extern char** environ;

namespace corvane::icons {
namespace {

namespace fs = std::filesystem;
using testing::kIconsDir;
using testing::read_file;

// Runs a program with the given arguments, its output discarded; returns its exit status.
int run(const std::vector<std::string>& args) {
    // The pointers alias the strings of `args`, which outlive the spawn; the array must end with
    // the null pointer pushed below.
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so argv[0] must be a usable path to the program.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << args[0];
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A run killed by a signal also reports -1, so tests expecting a non-zero status count it as a
    // failure.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A fresh folder per test: mkdtemp replaces the XXXXXX with a unique suffix and creates the
// folder; the destructor deletes it with everything inside.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "corvane-icons-XXXXXX").string();
        m_path = mkdtemp(pattern.data());
    }
    ~TempDir() { fs::remove_all(m_path); }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

void write_file(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

TEST(DrawIcons, ReproducesTheCommittedFilesExactly) {
    TempDir out;
    // Runs in the fresh, empty folder, so the listing below sees only what this run wrote.
    ASSERT_EQ(run({CORVANE_DRAW_ICONS, out.path().string()}), 0);
    const std::set<std::string> expected{"32x32.png", "128x128.png", "128x128@2x.png", "icon.icns",
                                         "icon.ico"};
    std::set<std::string> written;
    for (const auto& entry : fs::directory_iterator(out.path())) {
        written.insert(entry.path().filename().string());
    }
    EXPECT_EQ(written, expected);
    for (const std::string& name : expected) {
        SCOPED_TRACE(name);
        // Compared as whole byte vectors, so one changed byte or a length difference fails.
        EXPECT_TRUE(read_file(out.path() / name) == read_file(kIconsDir / name))
            << "icons/" << name << " differs from the generator's output; run the "
            << "corvane_regenerate_icons target and commit the result";
    }
}

TEST(DrawIcons, FailsWithoutAWritableFolder) {
    TempDir out;
    // No folder argument hits the usage check, which exits 2; a folder that does not exist makes
    // the first write fail with exit 1.
    EXPECT_NE(run({CORVANE_DRAW_ICONS}), 0);
    EXPECT_NE(run({CORVANE_DRAW_ICONS, (out.path() / "missing").string()}), 0);
}

TEST(EmbedWindowIcon, WritesASourceFileForAValidIconFile) {
    TempDir out;
    const fs::path source = out.path() / "pixels.cpp";
    ASSERT_EQ(run({CORVANE_EMBED_WINDOW_ICON, (kIconsDir / "icon.ico").string(), source.string()}),
              0);
    const auto bytes = read_file(source);
    const std::string text(bytes.begin(), bytes.end());
    std::size_t cells = 0;
    // Each byte is written as one "0x%02x," cell, so counting "0x" counts bytes: 32 * 32 * 4 =
    // 4096.
    for (std::size_t at = text.find("0x"); at != std::string::npos; at = text.find("0x", at + 1)) {
        ++cells;
    }
    EXPECT_EQ(cells, 4096u) << "one cell per byte";
    // The tool writes to this name and renames it into place, so none may be left after success.
    EXPECT_FALSE(fs::exists(out.path() / "pixels.cpp.partial"));
}

TEST(EmbedWindowIcon, RefusesIconFilesWhoseFirstImageIsNotA32PixelRgbaPng) {
    TempDir dir;
    // The second entry is always a valid 32-pixel PNG, so a refusal can only come from the first.
    auto ico_with_first = [](std::uint32_t side, std::vector<std::uint8_t> image) {
        const auto png32 = encode_png(draw_letter_mark(32));
        const std::vector<IcoEntry> entries{{side, side, 0, 1, 32, std::move(image)},
                                            {32, 32, 0, 1, 32, png32.value()}};
        return encode_ico(entries).value();
    };
    struct Case {
        const char* name;
        std::optional<std::vector<std::uint8_t>> file; // none: the input does not exist
    };
    // Each case fails at a different step of the tool: opening the input, parsing the directory,
    // decoding the PNG, checking its size.
    const Case cases[] = {
        {"missing input", std::nullopt},
        {"not an icon file", std::vector<std::uint8_t>(64, 'x')},
        {"first image 16 x 16", ico_with_first(16, encode_png(draw_letter_mark(16)).value())},
        {"first image not a PNG", ico_with_first(32, std::vector<std::uint8_t>(40, 0))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path input = dir.path() / "in.ico";
        const fs::path source = dir.path() / "out.cpp";
        // Clears the previous case's input; removing a file that is not there is no error, which
        // the missing-input case relies on.
        fs::remove(input);
        if (c.file) {
            write_file(input, *c.file);
        }
        EXPECT_EQ(run({CORVANE_EMBED_WINDOW_ICON, input.string(), source.string()}), 1);
        EXPECT_FALSE(fs::exists(source)) << "no source file for the build to compile";
    }
}

} // namespace
} // namespace corvane::icons
