#include "events/event_name.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

namespace corvane::events {
namespace {

TEST(EventName, Rule) {
    struct Case {
        const char* name;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"ping", true},
        {"trellis://close-requested", true},
        {"a-b/c:d_e", true},
        {"Ping123", true},
        {"\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", true}, // Cyrillic "привет"
        {"\xE4\xBA\x8B\xE4\xBB\xB6", true},                         // CJK "事件"
        {"\xD9\xA3", true},                                         // Arabic-Indic digit three
        {"\xC2\xB2", true},                                         // superscript two (No)
        {"\xE2\x85\xAB", true},                                     // Roman numeral twelve (Nl)
        {"\xE0\xA4\x95\xE0\xA4\x83", true}, // Devanagari ka + visarga (Alphabetic mark)
        {"\xF0\x90\x90\x80", true},         // Deseret capital long I (outside the BMP)
        {"a b", false},
        {"a.b", false},
        {"a\tb", false},
        {"\xC2\xA0", false},         // no-break space
        {"\xCC\x81", false},         // combining acute accent
        {"\xF0\x9F\x98\x80", false}, // emoji
        {"a\xFF", false},            // not UTF-8
        {"\xC0\xB1", false},         // overlong "1"
        {"\xED\xA0\x80", false},     // encoded surrogate
        {"\xE4\xBA", false},         // cut-off sequence
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_valid_event_name(c.name), c.valid);
    }
}

TEST(EventName, EmbeddedNulBreaksTheRule) {
    EXPECT_FALSE(is_valid_event_name(std::string_view("a\0b", 3)));
}

// The committed table agrees with the Unicode data of the ICU on this machine for every
// code point; after an ICU update, regenerate it (corvane_regenerate_alnum_table).
TEST(EventName, TableMatchesUnicodeData) {
    int mismatches = 0;
    for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
        const auto type = u_charType(c);
        const bool expected = u_hasBinaryProperty(c, UCHAR_ALPHABETIC) ||
                              type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER ||
                              type == U_OTHER_NUMBER;
        if (is_unicode_alphanumeric(static_cast<char32_t>(c)) != expected && ++mismatches <= 5) {
            ADD_FAILURE() << "code point U+" << std::hex << c;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(EventName, EmitRefusalText) {
    EXPECT_EQ(invalid_event_name_error("a b"),
              "only alphanumeric, '-', '/', ':', '_' permitted for event names: a b");
}

} // namespace
} // namespace corvane::events
