/*
 * Checks z85_encode against a reference vector and at digit boundaries, and its refusal of lengths
 * that are not multiples of four. Also checks InvokeKey, which turns 16 bytes into Z85 text and
 * compares candidates by exact text.
 */
#include "bridge/z85.h"

#include <set>

#include <gtest/gtest.h>

#include "bridge/invoke_key.h"

namespace corvane::bridge {
namespace {

TEST(Z85, EncodesTheReferenceVector) {
    const std::uint8_t bytes[] = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
    EXPECT_EQ(z85_encode(bytes).value(), "HelloWorld");
}

// 84 is the last alphabet character '#', and 85 carries into the next digit, giving "00010".
TEST(Z85, EncodesGroupBoundaries) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        const char* text;
    } cases[] = {
        {{}, ""},
        {{0, 0, 0, 0}, "00000"},
        {{0xFF, 0xFF, 0xFF, 0xFF}, "%nSc0"},
        {{0, 0, 0, 84}, "0000#"},
        {{0, 0, 0, 85}, "00010"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(z85_encode(c.bytes).value(), c.text);
    }
}

TEST(Z85, RefusesLengthsThatAreNotWholeGroups) {
    const std::uint8_t bytes[] = {1, 2, 3, 4, 5};
    EXPECT_FALSE(z85_encode(std::span(bytes, 5)).has_value());
    EXPECT_FALSE(z85_encode(std::span(bytes, 3)).has_value());
}

TEST(InvokeKey, IsTwentyZ85CharactersAndFreshPerDraw) {
    std::set<std::string> seen;
    // Expects sixteen distinct texts from sixteen draws, each of the fixed length and drawn only
    // from the Z85 alphabet.
    for (int i = 0; i < 16; ++i) {
        InvokeKey key = InvokeKey::generate();
        ASSERT_EQ(key.text().size(), InvokeKey::kTextLength);
        EXPECT_EQ(key.text().find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz"
                                               "ABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#"),
                  std::string_view::npos);
        seen.emplace(key.text());
    }
    EXPECT_EQ(seen.size(), 16u);
}

// The 8-byte reference vector twice gives the reference text twice. Near misses by case, length,
// trailing space or an embedded NUL must not match.
TEST(InvokeKey, MatchesOnlyTheExactText) {
    std::array<std::uint8_t, 16> bytes{0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B,
                                       0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
    InvokeKey key = InvokeKey::from_bytes(bytes);
    ASSERT_EQ(key.text(), "HelloWorldHelloWorld");
    struct Case {
        std::string candidate;
        bool matches;
    } cases[] = {
        {"HelloWorldHelloWorld", true},
        {"HelloWorldHelloWorlD", false},
        {"helloWorldHelloWorld", false},
        {"HelloWorldHelloWorl", false},
        {"HelloWorldHelloWorld ", false},
        {"", false},
        {std::string("HelloWorldHelloWorld\0", 21), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.candidate);
        EXPECT_EQ(key.matches(c.candidate), c.matches);
    }
}

} // namespace
} // namespace corvane::bridge
