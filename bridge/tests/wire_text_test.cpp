/*
 * Table tests for the wire text helpers: decimal header numbers with their sign, whitespace and
 * overflow limits, the visible-ASCII and header name and value checks, and percent-decoding into
 * valid UTF-8.
 */
#include "bridge/wire_text.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

namespace corvane::bridge {
namespace {

// Any number of leading zeros is allowed, because the value is checked rather than the digit
// count. One past 4294967295 and any minus sign are refused.
TEST(WireText, NumericHeaderValues) {
    struct Case {
        std::string text;
        std::optional<std::uint32_t> value;
    } cases[] = {
        {"0", 0u},
        {"7", 7u},
        {"+7", 7u},
        {"007", 7u},
        {"4294967295", 4294967295u},
        {"+4294967295", 4294967295u},
        {"00000000000000000004294967295", 4294967295u},
        {"4294967296", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"-1", std::nullopt},
        {"-0", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"++7", std::nullopt},
        {" 7", std::nullopt},
        {"7 ", std::nullopt},
        {"0x10", std::nullopt},
        {"1e3", std::nullopt},
        {"1.0", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_u32_decimal(c.text), c.value);
    }
}

// Tab counts as visible, while DEL, newline and any byte at 0x80 or above fail, so UTF-8 text is
// refused here.
TEST(WireText, VisibleAscii) {
    EXPECT_TRUE(is_visible_ascii(""));
    EXPECT_TRUE(is_visible_ascii("a b\t~"));
    EXPECT_FALSE(is_visible_ascii("a\x7F"));
    EXPECT_FALSE(is_visible_ascii("a\nb"));
    EXPECT_FALSE(is_visible_ascii("caf\xC3\xA9"));
}

// Names must be non-empty tokens of ASCII letters, digits and the listed symbols. Values accept
// UTF-8 bytes and tab but not CR, LF, NUL or DEL.
TEST(WireText, HeaderNamesAndValues) {
    struct Case {
        std::string name;
        std::string value;
        bool name_ok;
        bool value_ok;
    } cases[] = {
        {"X-Custom", "value with spaces\tand tab", true, true},
        {"a!#$%&'*+-.^_`|~9", "caf\xC3\xA9", true, true},
        {"", "", false, true},
        {"bad name", "line\r\nbreak", false, false},
        {"colon:", "nul\0"s, false, false},
        {"caf\xC3\xA9", "del\x7F", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_valid_header_name(c.name), c.name_ok);
        EXPECT_EQ(is_valid_header_value(c.value), c.value_ok);
    }
}

// The ill-formed rows show the subpart rule: %E2%82%28 gives one U+FFFD for E2 82 and then '('.
// %ED%A0%80 gives three, because ED may not be followed by A0.
TEST(WireText, PercentDecodesIntoValidUtf8) {
    struct Case {
        std::string encoded;
        std::string decoded;
    } cases[] = {
        {"greet", "greet"},
        {"plugin%3Aevent%7Clisten", "plugin:event|listen"},
        {"plugin%3aevent%7clisten", "plugin:event|listen"},
        {"a%20b", "a b"},
        {"caf%C3%A9", "caf\xC3\xA9"},
        {"%F0%9F%98%80", "\xF0\x9F\x98\x80"},
        // Escapes that are not two hex digits stay as written.
        {"100%", "100%"},
        {"%4", "%4"},
        {"%zz%", "%zz%"},
        // Ill-formed UTF-8 becomes U+FFFD, one per maximal ill-formed subpart.
        {"%FF", "\xEF\xBF\xBD"},
        {"a%C3", "a\xEF\xBF\xBD"},
        {"%C3%28", "\xEF\xBF\xBD("},
        {"%E2%82", "\xEF\xBF\xBD"},
        {"%E2%82%28", "\xEF\xBF\xBD("},
        {"%C0%AF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"%ED%A0%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"%F4%90%80%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"%F0%9F%98", "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoded);
        EXPECT_EQ(percent_decode_utf8(c.encoded), c.decoded);
    }
}

} // namespace
} // namespace corvane::bridge
