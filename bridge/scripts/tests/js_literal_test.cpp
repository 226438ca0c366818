/*
 * Table-driven checks of the helpers that turn text and JSON into JavaScript source.
 * js_string_literal quotes text and escapes anything that could end or alter the literal.
 * json_script_value writes plain JSON, falling back to JSON.parse of a literal where plain JSON
 * would read differently.
 */
#include "bridge/scripts/js_literal.h"

#include <gtest/gtest.h>

namespace corvane::page_scripts {
namespace {

TEST(JsStringLiteral, EscapesWhatCouldEndOrBendTheLiteral) {
    struct Case {
        std::string_view name;
        std::string_view text;
        char quote;
        std::string_view expected;
    };
    using namespace std::string_view_literals;
    // The sv suffix keeps the leading NUL, which plain construction from a char pointer would stop
    // at. The invalid-byte text is split so that \xFF and b do not merge into one hex escape. Bad
    // UTF-8 yields one U+FFFD per byte, not one per sequence.
    const Case cases[] = {
        {"plain", "main", '"', R"("main")"},
        {"empty", "", '\'', "''"},
        {"quotes and backslash", R"(a"b'c\d)", '"', R"("a\"b'c\\d")"},
        {"breaking out of a single-quoted literal", "x'); alert(1); ('", '\'',
         R"('x\'); alert(1); (\'')"},
        {"line ends and tabs", "a\nb\rc\td", '"', R"("a\nb\rc\td")"},
        {"other control characters", "\0\x1B\x7F\b\f\v"sv, '"', R"("\x00\x1B\x7F\b\f\v")"},
        {"line and paragraph separators", "a\u2028b\u2029c", '\'', R"('a\u2028b\u2029c')"},
        {"other non-ASCII kept", "\u00e9\u4e8b\U0001F600", '"', "\"\u00e9\u4e8b\U0001F600\""},
        {"invalid byte",
         "a\xFF"
         "b",
         '"', R"("a\uFFFDb")"},
        {"overlong slash", "\xC0\xAF", '"', R"("\uFFFD\uFFFD")"},
        {"surrogate half", "\xED\xA0\x80", '"', R"("\uFFFD\uFFFD\uFFFD")"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", '"', R"("\uFFFD\uFFFD\uFFFD\uFFFD")"},
        {"truncated sequence", "\xE2\x82", '"', R"("\uFFFD\uFFFD")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(js_string_literal(c.text, c.quote), c.expected);
    }
}

TEST(JsonScriptValue, WritesJsonOrParsesItWhereALiteralWouldDiffer) {
    struct Case {
        std::string_view name;
        Json value;
        std::string_view expected;
    };
    // A __proto__ key in an object literal sets the prototype instead of making an own property,
    // so those values come out through JSON.parse.
    const Case cases[] = {
        {"object", Json{{"width", 800}, {"height", 600}}, R"({"width":800,"height":600})"},
        {"null", Json(nullptr), "null"},
        {"string with quotes", Json("it's \"x\""), R"("it's \"x\"")"},
        {"prototype key", Json::parse(R"({"a":{"__proto__":{"x":1}}})"),
         R"(JSON.parse('{"a":{"__proto__":{"x":1}}}'))"},
        {"prototype key with a quote", Json::parse(R"({"__proto__":"'"})"),
         R"(JSON.parse('{"__proto__":"\'"}'))"},
        {"invalid UTF-8 in a string", Json(std::string("a\xFF")), "\"a\xEF\xBF\xBD\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(json_script_value(c.value), c.expected);
    }
}

} // namespace
} // namespace corvane::page_scripts
