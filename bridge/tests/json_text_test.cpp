#include "bridge/json_text.h"

#include <gtest/gtest.h>

namespace corvane::bridge {
namespace {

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

TEST(JsonText, WritingInvalidUtf8IsAnError) {
    auto written = dump_json_text(Json("bad \xFF byte"));
    ASSERT_FALSE(written.has_value());
    EXPECT_NE(written.error().find("invalid UTF-8"), std::string::npos) << written.error();
    EXPECT_EQ(dump_json_text(Json::array({1, "a"})).value(), R"([1,"a"])");
}

} // namespace
} // namespace corvane::bridge
