/*
 * Checks handle_app_command directly, without a bridge. Each call builds a CommandCall whose
 * responder records the reply into an Outcome, so a test sees both whether the key was handled and
 * what was answered. The cases pin the exact greeting and rejection texts for every JSON type and
 * for raw bytes. They also cover keys that differ from `greet` by case, spacing, prefix or length.
 */
#include "src/lib/command_table.h"

#include <optional>

#include <gtest/gtest.h>

namespace corvane::app {
namespace {

// `handled` is the handler's return value; `reply` stays empty when the responder was never
// called.
struct Outcome {
    bool handled = false;
    std::optional<bridge::InvokeReply> reply;
};

Outcome call(std::string key, bridge::InvokeBody body) {
    Outcome out;
    bridge::CommandCall c;
    c.command = std::move(key);
    c.body = std::move(body);
    // The responder captures `out` by reference, so the reply has to arrive before this function
    // returns; greet answers synchronously.
    c.responder = bridge::Responder([&](bridge::InvokeReply r) { out.reply = std::move(r); });
    out.handled = handle_app_command(c);
    return out;
}

// Extra keys and a differently cased `Name` are ignored as long as `name` is present. Bodies that
// are not objects (`[]`, a bare string) count as a missing key rather than a type error.
TEST(Greet, AnswersOrRejectsWithTheExactTexts) {
    const std::string missing = "invalid args `name` for command `greet`: command greet missing "
                                "required key name";
    auto type_error = [](std::string kind) {
        return "invalid args `name` for command `greet`: invalid type: " + kind +
               ", expected a borrowed string";
    };
    struct Case {
        const char* args;
        bool ok;
        std::string text;
    } cases[] = {
        {R"({"name":"World"})", true, "Hello, World! You've been greeted from C++!"},
        {R"({"name":""})", true, "Hello, ! You've been greeted from C++!"},
        {R"({"name":"  <b>é</b> "})", true, "Hello,   <b>é</b> ! You've been greeted from C++!"},
        {R"({"name":"Ann","extra":1,"Name":"x"})", true,
         "Hello, Ann! You've been greeted from C++!"},
        {R"({})", false, missing},
        {R"([])", false, missing},
        {R"("name")", false, missing},
        {R"({"Name":"World"})", false, missing},
        {R"({"name":5})", false, type_error("integer `5`")},
        {R"({"name":-3})", false, type_error("integer `-3`")},
        {R"({"name":1.5})", false, type_error("floating point `1.5`")},
        {R"({"name":2.0})", false, type_error("floating point `2.0`")},
        {R"({"name":true})", false, type_error("boolean `true`")},
        {R"({"name":null})", false, type_error("unit value")},
        {R"({"name":["a"]})", false, type_error("sequence")},
        {R"({"name":{}})", false, type_error("map")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        auto out = call("greet", Json::parse(c.args));
        EXPECT_TRUE(out.handled);
        // ASSERT ends this test if no reply came, since dereferencing the empty optional below
        // would be invalid.
        ASSERT_TRUE(out.reply.has_value());
        EXPECT_EQ(out.reply->ok, c.ok);
        EXPECT_EQ(std::get<Json>(out.reply->body), Json(c.text));
    }
}

TEST(Greet, RawBytesAreRejectedWithTheBytesPayloadText) {
    auto out = call("greet", bridge::Bytes{1, 2, 3});
    EXPECT_TRUE(out.handled);
    ASSERT_TRUE(out.reply.has_value());
    EXPECT_FALSE(out.reply->ok);
    EXPECT_EQ(std::get<Json>(out.reply->body),
              Json("invalid args `name` for command `greet`: command greet expected a value for "
                   "key name but the IPC call used a bytes payload"));
}

TEST(Greet, OtherKeysAreNotHandledAndGetNoAnswer) {
    // Matching is exact: no case folding, no trimming, no prefix match and no plugin-qualified
    // form. The responder is not called for any of these keys.
    for (const char* key : {"Greet", "greet ", "gree", "plugin:app|greet", ""}) {
        SCOPED_TRACE(key);
        auto out = call(key, Json::parse(R"({"name":"World"})"));
        EXPECT_FALSE(out.handled);
        EXPECT_FALSE(out.reply.has_value());
    }
}

} // namespace
} // namespace corvane::app
