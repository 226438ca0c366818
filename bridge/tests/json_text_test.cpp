/*
 * Checks the JSON reader and writer wrappers against the library they wrap. parse_json_text must
 * refuse nesting past kMaxJsonDepth and otherwise read as Json::parse does. dump_json_text must
 * match Json::dump byte for byte and report invalid UTF-8 as an error rather than writing it.
 */
#include "bridge/json_text.h"

#include <gtest/gtest.h>

namespace corvane::bridge {
namespace {

// Makes depth opening brackets followed by as many closing ones; for example nested(2) is "[[]]".
std::string nested(std::size_t depth, char open = '[', char close = ']') {
    return std::string(depth, open) + std::string(depth, close);
}

TEST(JsonText, NestingStopsAtTheLimit) {
    struct Case {
        std::string text;
        bool ok;
    } cases[] = {
        {nested(kMaxJsonDepth), true},
        {nested(kMaxJsonDepth + 1), false},
        {"{\"a\":" + nested(kMaxJsonDepth - 1) + "}", true},
        {"{\"a\":" + nested(kMaxJsonDepth) + "}", false},
        // Far deeper than any stack would survive if read or written recursively.
        {nested(1'000'000), false},
        {std::string(1'000'000, '['), false},
    };
    // The enclosing object counts as a level: kMaxJsonDepth - 1 arrays inside it pass,
    // kMaxJsonDepth do not. The unbalanced last case still gets the depth error, so depth is
    // refused before the missing closers are noticed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.size());
        auto parsed = parse_json_text(c.text);
        EXPECT_EQ(parsed.has_value(), c.ok);
        if (!c.ok) {
            EXPECT_EQ(parsed.error(), "nesting depth exceeds the limit of 128 levels");
        } else {
            EXPECT_TRUE(dump_json_text(*parsed).has_value());
        }
    }
}

TEST(JsonText, ReadsValuesAsTheStandardReaderDoes) {
    struct Case {
        const char* text;
        const char* dumped; // nullptr: a JSON error
    } cases[] = {
        {R"({"b":1,"a":[true,null,"x",-2,1.5]})", R"({"b":1,"a":[true,null,"x",-2,1.5]})"},
        {R"({"k":1,"j":2,"k":3})", R"({"k":3,"j":2})"},
        {"  \"text\"  ", "\"text\""},
        {"18446744073709551615", "18446744073709551615"},
        {"", nullptr},
        {"{", nullptr},
        {"[1,]", nullptr},
        {"{} {}", nullptr},
        {"\"\xFF\"", nullptr},
        {"NaN", nullptr},
    };
    // A duplicate key keeps the last value in the first key's place. Trailing commas, extra
    // values, invalid UTF-8 and NaN are errors, each carrying the library's parse_error.101
    // prefix.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = parse_json_text(std::string_view(c.text));
        if (!c.dumped) {
            ASSERT_FALSE(parsed.has_value());
            EXPECT_TRUE(parsed.error().starts_with("[json.exception.parse_error.101]"))
                << parsed.error();
            continue;
        }
        ASSERT_TRUE(parsed.has_value()) << parsed.error();
        EXPECT_EQ(parsed->dump(), c.dumped);
    }
}

TEST(JsonText, ObjectsWithManyKeysKeepOrderAndLastValues) {
    // 50,000 distinct keys plus a repeat of k0 at the end: the size stays 50,000, and k0 stays
    // first while taking the later value.
    std::string text = "{";
    constexpr int kKeys = 50'000;
    for (int i = 0; i < kKeys; ++i) {
        text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    }
    text += "\"k0\":\"again\"}";
    auto parsed = parse_json_text(text);
    ASSERT_TRUE(parsed.has_value());
    ASSERT_EQ(parsed->size(), std::size_t(kKeys));
    EXPECT_EQ(parsed->begin().key(), "k0");
    EXPECT_EQ((*parsed)["k0"], "again");
    EXPECT_EQ((*parsed)["k49999"], 49999);
}

TEST(JsonText, WritesWhatTheLibraryWrites) {
    const Json values[] = {
        Json::parse(R"({"z":1,"a":[true,false,null,-7,18446744073709551615,1.5,2.0,1e300,-0.0]})"),
        Json::parse(R"({"esc\"ape\\":"\"\\\/\b\f\n\r\t\u0001\u001f\u007f"})"),
        Json("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xEF\xBF\xBD end"),
        Json(std::string("nul\0inside", 11)),
        Json::object(),
        Json::array(),
        Json(""),
        Json::array({Json::object(), Json::array({Json::array()}), "x"}),
        Json(3.141592653589793),
        Json(1e-7),
    };
    for (const auto& value : values) {
        // The trace is printed with ASCII escaping so unusual bytes show readably.
        SCOPED_TRACE(value.dump(-1, ' ', true));
        EXPECT_EQ(dump_json_text(value).value(), value.dump());
    }
}

TEST(JsonText, WritingInvalidUtf8IsAnError) {
    struct Case {
        Json value;
        const char* error;
    } cases[] = {
        {Json("bad \xFF byte"), "invalid UTF-8 byte at index 4: 0xFF"},
        {Json::array({"ok", Json("\xC3")}), "invalid UTF-8 byte at index 0: 0xC3"},
        {Json{{"\xED\xA0\x80", 1}}, "invalid UTF-8 byte at index 0: 0xED"},
        {Json("truncated \xF0\x9F\x98"), "invalid UTF-8 byte at index 10: 0xF0"},
    };
    // The index counts bytes within the offending string, not the whole output, and names the
    // first byte of the bad sequence: the truncated four-byte sequence at index 10 reports 0xF0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        auto written = dump_json_text(c.value);
        ASSERT_FALSE(written.has_value());
        EXPECT_EQ(written.error(), c.error);
    }
}

} // namespace
} // namespace corvane::bridge
