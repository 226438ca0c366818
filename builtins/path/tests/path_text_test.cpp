/*
 * Table checks for the text-only path functions, plus one call of read_current_dir against the
 * real process. Fallible results go through expect_outcome, which compares either the value or the
 * error text with an Outcome made by ok or err. resolve is given a CurrentDir that counts its
 * calls, which shows it reads the folder exactly when no part is absolute.
 */
#include "builtins/path/path_text.h"

#include <gtest/gtest.h>

namespace corvane::builtins::paths {
namespace {

// One expected outcome: the text, or the error text when `fails`.
struct Outcome {
    // The expected value, or the expected error text when fails is set.
    std::string text;
    bool fails = false;
};
Outcome ok(std::string text) {
    return {std::move(text), false};
}
Outcome err(std::string text) {
    return {std::move(text), true};
}

void expect_outcome(const TextResult& got, const Outcome& want) {
    if (want.fails) {
        // gtest evaluates the streamed message only when the assertion fails, so *got is
        // dereferenced only when a value is present. The ASSERT returns before the error
        // comparison can run on the wrong state.
        ASSERT_FALSE(got.has_value()) << "got " << *got;
        EXPECT_EQ(got.error(), want.text);
    } else {
        ASSERT_TRUE(got.has_value()) << "error " << got.error();
        EXPECT_EQ(*got, want.text);
    }
}

// Worked cases: "a/../" folds to "." but keeps its trailing separator, giving "./". "../a/../.."
// keeps the two ".." parts it cannot fold. "/../a/../../b" loses every ".." at the root and gives
// "/b". "x..y" and "..." are ordinary names.
TEST(PathText, Normalize) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"", "."},
        {".", "."},
        {"./", "./"},
        {"/", "/"},
        {"//", "/"},
        {"/a//b///c", "/a/b/c"},
        {"a/./b/.", "a/b"},
        {"a/b/", "a/b/"},
        {"a/b/..", "a"},
        {"a/..", "."},
        {"a/../", "./"},
        {"../a/../..", "../.."},
        {"./../a", "../a"},
        {"/..", "/"},
        {"/../a/../../b", "/b"},
        {"/a/b/../../..", "/"},
        {"foo/bar//baz/asdf/quux/..", "foo/bar/baz/asdf"},
        {".hidden/./x..y/...", ".hidden/x..y/..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(normalize(c.in), c.out);
    }
}

// "a" then "/etc" gives "a/etc", because a later absolute part does not restart the path. "/" then
// ".." stays at the root. Empty parts are skipped entirely.
TEST(PathText, Join) {
    struct Case {
        std::vector<std::string> parts;
        const char* out;
    } cases[] = {
        {{}, "."},
        {{"", ""}, "."},
        {{"a", "b"}, "a/b"},
        {{"a/", "/b/"}, "a/b/"},
        {{"/foo", "bar", "baz/asdf", "quux", ".."}, "/foo/bar/baz/asdf"},
        {{"a", "/etc"}, "a/etc"},
        {{"a", "..", ".."}, ".."},
        {{"/", ".."}, "/"},
        {{"", "x", ""}, "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        EXPECT_EQ(join(c.parts), c.out);
    }
}

// Each case resets the counter and states how many reads it expects. An empty list, or only empty
// text, still reads the folder once. Climbing past the root stops there, so "../../../x" gives
// "/x". The last absolute part wins, and its trailing separator is dropped.
TEST(PathText, ResolveUsesTheCurrentFolderOnlyWhenNeeded) {
    int reads = 0;
    CurrentDir cwd = [&]() -> TextResult {
        ++reads;
        return std::string("/work/here");
    };
    struct Case {
        std::vector<std::string> parts;
        const char* out;
        int reads;
    } cases[] = {
        {{}, "/work/here", 1},
        {{""}, "/work/here", 1},
        {{"a/b/"}, "/work/here/a/b", 1},
        {{"../.."}, "/", 1},
        {{"../../../x"}, "/x", 1},
        {{"/foo/bar", "./baz"}, "/foo/bar/baz", 0},
        {{"/foo/bar", "/tmp/file/"}, "/tmp/file", 0},
        {{"wwwroot", "static_files/png/", "../gif/image.gif"},
         "/work/here/wwwroot/static_files/gif/image.gif",
         1},
        {{"/a", "", "b"}, "/a/b", 0},
        {{"/"}, "/", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        // Reset so each case counts only its own reads.
        reads = 0;
        expect_outcome(resolve(c.parts, cwd), ok(c.out));
        EXPECT_EQ(reads, c.reads);
    }

    CurrentDir broken = []() -> TextResult {
        return std::unexpected("failed to read current dir: No such file or directory");
    };
    // The callback's error text passes through unchanged. A leading absolute part means the broken
    // callback is never called.
    expect_outcome(resolve({"a"}, broken),
                   err("failed to read current dir: No such file or directory"));
    expect_outcome(resolve({"/a", "b"}, broken), ok("/a/b"));
}

// Reads the real process folder, so this check depends on the environment the test runs in.
TEST(PathText, TheProcessCurrentFolderIsAbsolute) {
    auto cwd = read_current_dir();
    ASSERT_TRUE(cwd.has_value()) << cwd.error();
    EXPECT_TRUE(is_absolute(*cwd));
}

// dirname works on text and does not fold "..", so "a/b/.." gives "a/b". A path made only of
// separators counts as the root and has no parent.
TEST(PathText, Dirname) {
    struct Case {
        const char* in;
        Outcome out;
    } cases[] = {
        {"", err("path does not have a parent")},
        {"/", err("path does not have a parent")},
        {"///", err("path does not have a parent")},
        {"a", ok(".")},
        {".", ok(".")},
        {"..", ok(".")},
        {"/a", ok("/")},
        {"/a/", ok("/")},
        {"/a/b", ok("/a")},
        {"/a/b/", ok("/a")},
        {"a//b//", ok("a")},
        {"a/b/..", ok("a/b")},
        {"./a", ok(".")},
        {"/home/u/.bashrc", ok("/home/u")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        expect_outcome(dirname(c.in), c.out);
    }
}

// Trailing separators are ignored, so "a/b.txt/" gives "txt". In "..foo" the last dot is not the
// leading dot of a hidden name, so it gives "foo". "a/.." ends in a ".." part and has none.
TEST(PathText, Extname) {
    const auto none = err("path does not have an extension");
    struct Case {
        const char* in;
        Outcome out;
    } cases[] = {
        {"file.txt", ok("txt")},
        {"/a/b/archive.tar.gz", ok("gz")},
        {"dir.d/file", none},
        {"a/b.txt/", ok("txt")},
        {".bashrc", none},
        {".config.json", ok("json")},
        {"..foo", ok("foo")},
        {"name.", none},
        {"file", none},
        {"", none},
        {"/", none},
        {".", none},
        {"..", none},
        {"a/..", none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        expect_outcome(extname(c.in), c.out);
    }
}

// The suffix is cut only when it is a proper ending. "txt" leaves "file.", an empty suffix changes
// nothing, and a suffix equal to the whole name is kept. "/a/.." ends in a ".." part, so it has no
// basename.
TEST(PathText, Basename) {
    const auto none = err("path does not have a basename");
    struct Case {
        const char* in;
        std::optional<std::string> suffix;
        Outcome out;
    } cases[] = {
        {"/a/b/file.txt", std::nullopt, ok("file.txt")},
        {"/a/b/file.txt", ".txt", ok("file")},
        {"/a/b/file.txt", "txt", ok("file.")},
        {"/a/b/file.txt", ".md", ok("file.txt")},
        {"/a/b/file.txt", "", ok("file.txt")},
        {"file.txt", "file.txt", ok("file.txt")},
        {"a/b/", std::nullopt, ok("b")},
        {"a//b//", std::nullopt, ok("b")},
        {".bashrc", std::nullopt, ok(".bashrc")},
        {".bashrc", ".bashrc", ok(".bashrc")},
        {"archive.tar.gz", ".gz", ok("archive.tar")},
        {"", std::nullopt, none},
        {"/", std::nullopt, none},
        {".", std::nullopt, none},
        {"..", std::nullopt, none},
        {"/a/..", std::nullopt, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.in) + " | " + c.suffix.value_or("<none>"));
        expect_outcome(basename(c.in, c.suffix), c.out);
    }
}

// Only a leading separator makes a path absolute; "~" is not expanded.
TEST(PathText, IsAbsolute) {
    EXPECT_TRUE(is_absolute("/"));
    EXPECT_TRUE(is_absolute("/a/../b"));
    EXPECT_FALSE(is_absolute(""));
    EXPECT_FALSE(is_absolute("a/b"));
    EXPECT_FALSE(is_absolute("./a"));
    EXPECT_FALSE(is_absolute("~/a"));
}

// Any climb above the base is refused, even "../base/x", which would land back inside it.
// "..hidden" is a name, not a climb. A trailing separator survives the join.
TEST(PathText, JoinInsideStaysInItsBase) {
    struct Case {
        const char* relative;
        std::optional<std::string> out;
    } cases[] = {
        {"", "/base"},
        {".", "/base"},
        {"a/b", "/base/a/b"},
        {"a/./b/../c", "/base/a/c"},
        {"a/..", "/base"},
        {"a/", "/base/a/"},
        {"..", std::nullopt},
        {"../base/x", std::nullopt},
        {"a/../../b", std::nullopt},
        {"./..", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"..hidden", "/base/..hidden"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.relative);
        EXPECT_EQ(join_inside("/base", c.relative), c.out);
    }
}

// The valid cases cover sequences of one to four bytes. The invalid ones include truncated
// sequences, a stray continuation byte, overlong forms, a surrogate, a value past the limit named
// in the header, and a lead byte followed by an ASCII byte.
TEST(PathText, Utf8Validation) {
    struct Case {
        std::string text;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain/ascii", true},
        {"caf\xC3\xA9", true},
        {"\xE2\x82\xAC", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xF4\x8F\xBF\xBF", true},
        {"\xC3", false},
        {"\xE2\x82", false},
        {"\x80", false},
        {"\xC0\xAF", false},
        {"\xE0\x80\xAF", false},
        {"\xED\xA0\x80", false},
        {"\xF4\x90\x80\x80", false},
        {"\xFF", false},
        {"a\xC3(", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        EXPECT_EQ(is_valid_utf8(c.text), c.valid);
    }
}

} // namespace
} // namespace corvane::builtins::paths
