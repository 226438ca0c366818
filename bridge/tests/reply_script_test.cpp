/*
 * Checks the script-text builders used for replies. json_script_value keeps JSON text as a plain
 * literal until an array or object passes the size threshold, then wraps it in JSON.parse with a
 * single-quoted, escaped string. The callback and fetch builders must emit exact calls on the
 * bridge object.
 */
#include "bridge/reply_script.h"

#include <gtest/gtest.h>

namespace corvane::bridge {
namespace {

// A JSON array text of exactly `size` bytes: ["aaa..."].
std::string array_of_size(std::size_t size) {
    // Four bytes go to the brackets and quotes, so size must be at least 4; array_of_size(10240)
    // holds 10236 letters.
    return "[\"" + std::string(size - 4, 'a') + "\"]";
}

// 10240 bytes stays literal and 10241 switches, for arrays and objects alike. Strings and numbers
// stay literal at any length. In the escaped case each single quote and backslash gains one
// backslash.
TEST(ReplyScript, JsonParseForLargeObjectsAndArrays) {
    struct Case {
        std::string name;
        std::string text;
        std::string script;
    } cases[] = {
        {"array of 10240 bytes", array_of_size(10240), array_of_size(10240)},
        {"array of 10241 bytes", array_of_size(10241),
         "JSON.parse('" + array_of_size(10241) + "')"},
        {"object of 10241 bytes", "{\"k\":\"" + std::string(10233, 'b') + "\"}",
         "JSON.parse('{\"k\":\"" + std::string(10233, 'b') + "\"}')"},
        {"long string stays a literal", "\"" + std::string(20000, 'c') + "\"",
         "\"" + std::string(20000, 'c') + "\""},
        {"long number stays", std::string(10300, '1'), std::string(10300, '1')},
        {"backslashes and quotes are escaped",
         "[\"it's \\\"q\\\" \\\\ \\n" + std::string(10300, 'd') + "\"]",
         "JSON.parse('[\"it\\'s \\\\\"q\\\\\" \\\\\\\\ \\\\n" + std::string(10300, 'd') + "\"]')"},
        {"small values", "null", "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(json_script_value(c.text), c.script);
    }
}

TEST(ReplyScript, PlainTextAtTheLiteralLimit) {
    // Escaping adds one byte per quote and backslash; the literal may not reach the limit.
    std::string text = "[\"" + std::string(20000, 'x') + "'\\\\\"]"; // 20007 bytes, 3 escapes
    // Escaped, the text is 20010 bytes. With a limit of 20010 the literal would reach it and the
    // plain text is kept, while 20011 leaves room for JSON.parse.
    ASSERT_EQ(text.size(), 20007u);
    EXPECT_EQ(json_script_value(text, 20010), text);
    EXPECT_TRUE(json_script_value(text, 20011).starts_with("JSON.parse('"));
}

TEST(ReplyScript, WritesCallbackScripts) {
    const std::uint8_t bytes[] = {0, 7, 255};
    EXPECT_EQ(bytes_json_array(bytes), "[0,7,255]");
    EXPECT_EQ(bytes_json_array({}), "[]");
    EXPECT_EQ(bytes_buffer_value(bytes), "new Uint8Array([0,7,255]).buffer");
    // The largest 32-bit callback id is written out in full decimal.
    EXPECT_EQ(run_callback_script(4294967295u, "\"x\""),
              "window.__TRELLIS_BRIDGE__.runCallback(4294967295, \"x\")");
    EXPECT_EQ(channel_end_script(5, 3),
              "window.__TRELLIS_BRIDGE__.runCallback(5, {end: true, index: 3})");
    EXPECT_EQ(fetch_staged_script(9, 12, std::nullopt),
              "window.__TRELLIS_BRIDGE__.invoke(\"plugin:__TRELLIS_CHANNEL__|fetch\", null, "
              "{headers: {\"Trellis-Channel-Id\": \"9\"}})"
              ".then((response) => window.__TRELLIS_BRIDGE__.runCallback(12, response))"
              ".catch((error) => console.error(error))");
    // With an index the response is wrapped as {message, index}; without one it is passed on as it
    // is.
    EXPECT_EQ(fetch_staged_script(0, 12, 4),
              "window.__TRELLIS_BRIDGE__.invoke(\"plugin:__TRELLIS_CHANNEL__|fetch\", null, "
              "{headers: {\"Trellis-Channel-Id\": \"0\"}})"
              ".then((response) => window.__TRELLIS_BRIDGE__.runCallback(12, "
              "{message: response, index: 4}))"
              ".catch((error) => console.error(error))");
}

} // namespace
} // namespace corvane::bridge
