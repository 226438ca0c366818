/*
 * Pins the argument helpers' results and exact error texts. Every failure starts with "invalid
 * args `KEY` for command `CMD`: ". An "invalid type" error follows when the JSON kind is wrong. An
 * "invalid value" error follows when the kind fits but the number is out of range. describe_value
 * supplies the wording for each kind.
 */
#include "bridge/args.h"

#include <gtest/gtest.h>

namespace corvane::bridge {
namespace {

// Builds a call to "cmd" whose body is the parsed text. Json::parse throws on malformed text, so
// every case must be valid JSON.
CommandCall call_with(const char* json) {
    CommandCall c;
    c.command = "cmd";
    c.body = Json::parse(json);
    return c;
}

TEST(Args, DescribesValueKinds) {
    struct Case {
        const char* json;
        const char* text;
    } cases[] = {
        {"true", "boolean `true`"},
        {"false", "boolean `false`"},
        {"5", "integer `5`"},
        {"-7", "integer `-7`"},
        {"18446744073709551615", "integer `18446744073709551615`"},
        {"1.5", "floating point `1.5`"},
        {"1e20", "floating point `100000000000000000000.0`"},
        {"-0.25", "floating point `-0.25`"},
        {"null", "unit value"},
        {"[1]", "sequence"},
        {"{}", "map"},
        {"\"a\\\"b\"", "string \"a\\\"b\""},
    };
    // 1e20 is spelled out in full with a trailing .0, while the largest unsigned 64-bit value
    // stays an integer. Strings are shown in double quotes with their escapes kept.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(describe_value(Json::parse(c.json)), c.text);
    }
}

TEST(Args, UnsignedThirtyTwoBitNumbers) {
    struct Case {
        const char* json;
        std::optional<std::uint32_t> value;
        const char* error;
    } cases[] = {
        {R"({"v":0})", 0u, ""},
        {R"({"v":4294967295})", 4294967295u, ""},
        {R"({"v":4294967296})", std::nullopt,
         "invalid args `v` for command `cmd`: invalid value: integer `4294967296`, expected u32"},
        {R"({"v":-1})", std::nullopt,
         "invalid args `v` for command `cmd`: invalid value: integer `-1`, expected u32"},
        {R"({"v":1.5})", std::nullopt,
         "invalid args `v` for command `cmd`: invalid type: floating point `1.5`, expected u32"},
        {R"({"v":"1"})", std::nullopt,
         "invalid args `v` for command `cmd`: invalid type: string \"1\", expected u32"},
        {R"({})", std::nullopt, "invalid args `v` for command `cmd`: command cmd missing required key v"},
    };
    // The u32 range ends at 4294967295 (2^32 - 1). One more, or any negative number, is a wrong
    // value, while a float or a string is a wrong type. A missing key gets its own message after
    // the common prefix.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto got = require_u32(call_with(c.json), "v");
        if (c.value) {
            ASSERT_TRUE(got.has_value()) << got.error();
            EXPECT_EQ(*got, *c.value);
        } else {
            ASSERT_FALSE(got.has_value());
            EXPECT_EQ(got.error(), c.error);
        }
    }
}

// Integers built in code as signed 64-bit values, not parsed from text, are judged by value: 7
// passes and -7 is out of range.
TEST(Args, UnsignedThirtyTwoBitNumbersBuiltAsSignedValues) {
    CommandCall built;
    built.command = "cmd";
    built.body = Json{{"v", std::int64_t{7}}, {"w", std::int64_t{-7}}};
    EXPECT_EQ(*require_u32(built, "v"), 7u);
    EXPECT_EQ(require_u32(built, "w").error(),
              "invalid args `w` for command `cmd`: invalid value: integer `-7`, expected u32");
}

// Absent and null both give an empty optional inside a success, while a non-string value fails. A
// body of raw bytes instead of JSON fails as well.
TEST(Args, OptionalStringTreatsAbsentAndNullAlike) {
    EXPECT_EQ(*optional_string(call_with("{}"), "label"), std::nullopt);
    EXPECT_EQ(*optional_string(call_with(R"({"label":null})"), "label"), std::nullopt);
    EXPECT_EQ(*optional_string(call_with(R"({"label":"x"})"), "label"), "x");
    EXPECT_EQ(optional_string(call_with(R"({"label":3})"), "label").error(),
              "invalid args `label` for command `cmd`: invalid type: integer `3`, expected a "
              "string");
    CommandCall bytes;
    bytes.command = "cmd";
    bytes.body = Bytes{};
    EXPECT_FALSE(optional_string(bytes, "label").has_value());
}

// Empty lists and empty strings are accepted. A single null element fails the whole list, and a
// bare string is not taken as a one-element list.
TEST(Args, StringLists) {
    EXPECT_EQ(*require_string_list(call_with(R"({"v":[]})"), "v"), std::vector<std::string>{});
    EXPECT_EQ(*require_string_list(call_with(R"({"v":["a",""]})"), "v"),
              (std::vector<std::string>{"a", ""}));
    EXPECT_EQ(require_string_list(call_with(R"({"v":["a",null]})"), "v").error(),
              "invalid args `v` for command `cmd`: invalid type: unit value, expected a string");
    EXPECT_EQ(
        require_string_list(call_with(R"({"v":"a"})"), "v").error(),
        "invalid args `v` for command `cmd`: invalid type: string \"a\", expected a sequence");
}

TEST(Args, ByteArrays) {
    struct Case {
        const char* json;
        std::optional<Bytes> value;
        const char* error;
    } cases[] = {
        {R"({"v":[]})", Bytes{}, ""},
        {R"({"v":[0,127,255]})", Bytes{0, 127, 255}, ""},
        {R"({"v":[1,256]})", std::nullopt,
         "invalid args `v` for command `cmd`: invalid value: integer `256`, expected u8"},
        {R"({"v":[-1]})", std::nullopt,
         "invalid args `v` for command `cmd`: invalid value: integer `-1`, expected u8"},
        {R"({"v":[1.5]})", std::nullopt,
         "invalid args `v` for command `cmd`: invalid type: floating point `1.5`, expected u8"},
        {R"({"v":"AAEC"})", std::nullopt,
         "invalid args `v` for command `cmd`: invalid type: string \"AAEC\", expected a sequence"},
        {R"({"v":{"0":1}})", std::nullopt,
         "invalid args `v` for command `cmd`: invalid type: map, expected a sequence"},
    };
    // Each element must be an integer from 0 to 255. A string or an object keyed by index is
    // refused as not a sequence.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto got = require_bytes(call_with(c.json), "v");
        if (c.value) {
            ASSERT_TRUE(got.has_value()) << got.error();
            EXPECT_EQ(*got, *c.value);
        } else {
            ASSERT_FALSE(got.has_value());
            EXPECT_EQ(got.error(), c.error);
        }
    }
    // Values built as signed integers (not parsed from text) count by their value.
    CommandCall built;
    built.command = "cmd";
    built.body = Json{{"v", Json::array({std::int64_t{0}, std::int64_t{255}})}};
    EXPECT_EQ(*require_bytes(built, "v"), (Bytes{0, 255}));
}

// The third argument replaces "a string" with the given name in element errors. Errors about the
// list itself still say "a sequence", and null there is a wrong type, not an absent key.
TEST(Args, StringListsNameTheElementType) {
    struct Case {
        const char* json;
        std::vector<std::string> value;
        const char* error;
    } cases[] = {
        {R"({"v":[]})", {}, ""},
        {R"({"v":["a","b"]})", {"a", "b"}, ""},
        {R"({"v":["a",5]})",
         {},
         "invalid args `v` for command `cmd`: invalid type: integer `5`, expected path string"},
        {R"({"v":"a"})",
         {},
         "invalid args `v` for command `cmd`: invalid type: string \"a\", expected a sequence"},
        {R"({"v":null})",
         {},
         "invalid args `v` for command `cmd`: invalid type: unit value, expected a sequence"},
        {R"({})", {}, "invalid args `v` for command `cmd`: command cmd missing required key v"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto got = require_string_list(call_with(c.json), "v", "path string");
        // An empty expected error marks a success case, since an empty value vector alone cannot
        // tell success from failure.
        if (*c.error == '\0') {
            ASSERT_TRUE(got.has_value()) << got.error();
            EXPECT_EQ(*got, c.value);
        } else {
            ASSERT_FALSE(got.has_value());
            EXPECT_EQ(got.error(), c.error);
        }
    }
}

} // namespace
} // namespace corvane::bridge
