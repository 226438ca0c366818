/*
 * Tests that SemVer::parse accepts valid versions, gives the expected fields and prints each one
 * back to its exact text, and that it rejects malformed input.
 */
#include "config/semver.h"

#include <gtest/gtest.h>

namespace corvane::config {
namespace {

TEST(SemVer, AcceptsAndPrintsBackAsGiven) {
    struct Case {
        const char* text;
        SemVer value;
    } cases[] = {
        {"1.0.0", {1, 0, 0, "", ""}},
        {"0.0.0", {0, 0, 0, "", ""}},
        {"10.20.30", {10, 20, 30, "", ""}},
        {"1.2.3-rc.1", {1, 2, 3, "rc.1", ""}},
        {"1.2.3+build.5", {1, 2, 3, "", "build.5"}},
        {"1.2.3-alpha-1.0a+001", {1, 2, 3, "alpha-1.0a", "001"}},
        {"18446744073709551615.0.0", {18446744073709551615ull, 0, 0, "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = SemVer::parse(c.text);
        ASSERT_TRUE(parsed.has_value()) << parsed.error();
        EXPECT_EQ(*parsed, c.value);
        EXPECT_EQ(parsed->to_string(), c.text);
    }
}

TEST(SemVer, Rejects) {
    // The rejects include leading or trailing spaces, a "v" prefix, an empty pre-release or build,
    // and a version that overflows uint64 by one.
    for (const char* text : {"", "1", "1.0", "1.0.0.0", "01.0.0", "1.00.0", "a.b.c", "1.0.0-",
                             "1.0.0+", "1.0.0-01", "1.0.0-a..b", "1.0.0-a b", " 1.0.0", "1.0.0 ",
                             "-1.0.0", "1.0.x", "18446744073709551616.0.0", "v1.0.0"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(SemVer::parse(text).has_value());
    }
}

} // namespace
} // namespace corvane::config
