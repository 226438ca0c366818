// Rewrites the packaging marker of a built executable in place, as a packaging step does,
// and runs the copy: the answer must follow the rewritten bytes.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

extern char** environ;

namespace corvane::appinfo {
namespace {

using namespace std::string_literals;

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs `program` without arguments and returns its standard output, or nothing when it
// could not run or did not exit with status 0.
std::optional<std::string> run_program(const std::filesystem::path& program) {
    int fds[2];
    if (pipe(fds) != 0) {
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string out;
    char buf[256];
    ssize_t n = 0;
    while (spawned == 0 && (n = read(fds[0], buf, sizeof buf)) > 0) {
        out.append(buf, std::size_t(n));
    }
    close(fds[0]);
    if (spawned != 0) {
        return std::nullopt;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return out;
}

// A packaging step rewrites the marker inside a built executable; the rewritten copy must
// report the new format, which shows the literal is in the image and is read at run time.
TEST(PackageMarker, AnExecutableRewrittenInPlaceReportsTheNewFormat) {
    const std::filesystem::path probe = CORVANE_BUNDLE_TYPE_PROBE;
    const std::string image = read_file(probe);
    ASSERT_FALSE(image.empty());

    // The marker with its terminating NUL appears exactly once.
    const std::string needle = "__TRELLIS_PKGFORMAT_VAR_NSS\0"s;
    const std::size_t offset = image.find(needle);
    ASSERT_NE(offset, std::string::npos);
    EXPECT_EQ(image.find(needle, offset + 1), std::string::npos);

    std::string dir_template =
        (std::filesystem::temp_directory_path() / "corvane-marker-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir_template.data()), nullptr);
    const std::filesystem::path dir = dir_template;

    struct Case {
        const char* name;
        std::string replacement; // the 28 bytes written over the marker and its NUL
        std::string output;
    } cases[] = {
        {"unchanged", "__TRELLIS_PKGFORMAT_VAR_NSS\0"s, "ok \"nsis\"\n"},
        {"deb", "__TRELLIS_PKGFORMAT_VAR_DEB\0"s, "ok \"deb\"\n"},
        {"rpm", "__TRELLIS_PKGFORMAT_VAR_RPM\0"s, "ok \"rpm\"\n"},
        {"appimage", "__TRELLIS_PKGFORMAT_VAR_APP\0"s, "ok \"appimage\"\n"},
        {"msi", "__TRELLIS_PKGFORMAT_VAR_MSI\0"s, "ok \"msi\"\n"},
        {"unknown-code", "__TRELLIS_PKGFORMAT_VAR_XYZ\0"s, "ok null\n"},
        {"wrong-prefix", "__TRELLIX_PKGFORMAT_VAR_DEB\0"s, "ok null\n"},
        {"shortened", "__TRELLIS_PKGFORMAT_VAR_DE\0\0"s, "ok null\n"},
        {"lengthened", "__TRELLIS_PKGFORMAT_VAR_DEBX"s, "ok null\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.replacement.size(), needle.size());
        std::string patched = image;
        patched.replace(offset, needle.size(), c.replacement);
        const std::filesystem::path copy = dir / c.name;
        {
            std::ofstream out(copy, std::ios::binary);
            out.write(patched.data(), std::streamsize(patched.size()));
        }
        std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
        EXPECT_EQ(run_program(copy), c.output);
    }
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace corvane::appinfo
