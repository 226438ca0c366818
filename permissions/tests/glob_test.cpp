/*
 * Tests glob matching through three routes: the free function glob_matches over a table of pattern
 * and text pairs, GlobPattern::compile on malformed patterns, and a compiled pattern's own text
 * and matches. The table is grouped by feature: plain text, stars, the single-character wildcard,
 * bracket classes, literal metacharacters, and bytes that are not UTF-8. Each valid pattern must
 * compile, and each invalid one must fail with its own text and a non-empty reason.
 */
#include "permissions/glob.h"

#include <gtest/gtest.h>

namespace corvane::permissions {
namespace {

// Matching is anchored at both ends, so a pattern must cover the whole text and not just a prefix
// or a substring.
TEST(GlobTest, MatchesWholeTextCaseSensitively) {
    struct Case {
        std::string_view pattern;
        std::string_view text;
        bool matches;
    };
    // In the long run of a's there is no b, so that case must fail however the stars are placed,
    // although the run gives them many placements to try.
    const Case cases[] = {
        // Plain labels match only themselves, whole and exact.
        {"main", "main", true},
        {"main", "Main", false},
        {"main", "main2", false},
        {"main", "xmain", false},
        {"main", "main ", false},
        {"main", "", false},
        {"", "", true},
        {"", "main", false},
        // A star spans anything, separators included, and may be empty.
        {"*", "", true},
        {"*", "main", true},
        {"*", "a/b\\c", true},
        {"**", "a/b", true},
        {"https://*", "https://app.corvane.com/", true},
        {"https://*", "https://app.corvane.com/a/b/c?q=1#f", true},
        {"https://*", "https://host\\share\\file", true},
        {"https://*", "https://", true},
        {"https://*", "HTTPS://app.corvane.com/", false},
        {"https://*", "http://app.corvane.com/", false},
        {"https://*", " https://app.corvane.com/", false},
        {"http://*", "https://app.corvane.com/", false},
        {"mailto:*", "mailto:someone@example.com", true},
        {"mailto:*", "Mailto:someone@example.com", false},
        {"tel:*", "tel:+1-555-0100", true},
        {"*.corvane.com/*", "https://app.corvane.com/x", true},
        {"*.corvane.com/*", "https://app.corvane.com", false},
        {"a*b*c", "abbbc", true},
        {"a*b*c", "acb", false},
        {"*ab", "aab", true},
        {"*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
        // ? is exactly one character: a multi-byte character counts once.
        {"w?n", "win", true},
        {"w?n", "wn", false},
        {"w?n", "wiin", false},
        {"w?n", "w/n", true},
        {"w?n", "w\xC3\xA9n", true},
        {"???", "\xE2\x82\xAC\xC3\xA9x", true},
        // Classes and ranges.
        {"window-[abc]", "window-b", true},
        {"window-[abc]", "window-d", false},
        {"window-[abc]", "window-B", false},
        {"[a-z]*", "main", true},
        {"[a-z]*", "Main", false},
        {"[a-z]*", "", false},
        {"[!x]", "y", true},
        {"[!x]", "x", false},
        {"[!a-c]x", "dx", true},
        {"[!a-c]x", "bx", false},
        {"[]a]", "]", true},
        {"[]a]", "a", true},
        {"[!]a]", "]", false},
        {"[!]a]", "b", true},
        {"[a-]", "-", true},
        {"[-a]", "-", true},
        {"[a-]", "b", false},
        {"[\xC3\xA9\xC3\xA8]", "\xC3\xA8", true},
        // Metacharacters inside a class match literally; a backslash is ordinary.
        {"[*]", "*", true},
        {"[*]", "a", false},
        {"[?]", "?", true},
        {"[[]", "[", true},
        {"a\\*", "a\\bc", true},
        {"a\\*", "a*", false},
        {"C:\\Users\\*", "C:\\Users\\me\\file.txt", true},
        // A stray byte that is not UTF-8 is one character of its own.
        {"?", "\xFF", true},
        {"\xFF", "\xFF", true},
        {"\xFF", "\xFE", false},
    };
    // SCOPED_TRACE labels any failure with the pattern and text of the case that failed.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "pattern '" << c.pattern << "', text '" << c.text << "'");
        auto result = glob_matches(c.pattern, c.text);
        // Every pattern in this table is valid, so a compile error is itself a failure, and the
        // error's reason is printed with it.
        ASSERT_TRUE(result.has_value()) << result.error().reason;
        EXPECT_EQ(*result, c.matches);
    }
}

TEST(GlobTest, ReportsInvalidPatterns) {
    // A ] straight after [ or [! is taken as a member of the class, as the "[]a]" cases above
    // show, so "[]" and "[!]" are left unclosed. "[z-a]" is a reversed range.
    const std::string_view invalid[] = {"[",  "[abc", "main[", "[!",
                                        "[]", "[!]",  "[z-a]", "https://[a-"};
    for (std::string_view pattern : invalid) {
        SCOPED_TRACE(pattern);
        auto compiled = GlobPattern::compile(pattern);
        ASSERT_FALSE(compiled.has_value());
        // The error keeps the exact pattern text it was given.
        EXPECT_EQ(compiled.error().pattern, pattern);
        EXPECT_FALSE(compiled.error().reason.empty());
        // glob_matches gives an error for an invalid pattern instead of a false match.
        EXPECT_FALSE(glob_matches(pattern, "anything").has_value());
    }
}

// The compiled pattern hands back its source text unchanged and can be matched without compiling
// it again.
TEST(GlobTest, CompiledPatternKeepsItsText) {
    auto compiled = GlobPattern::compile("https://*");
    ASSERT_TRUE(compiled.has_value());
    EXPECT_EQ(compiled->text(), "https://*");
    EXPECT_TRUE(compiled->matches("https://a/b"));
    EXPECT_FALSE(compiled->matches("http://a/b"));
}

} // namespace
} // namespace corvane::permissions
