/*
 * Drives the app plugin through a helper that builds a command call whose responder records the
 * reply. Each known command must be handled and answered before handle returns, whatever the body.
 * The answers must follow the context as it is edited, and every other name must be declined with
 * no reply.
 */
#include "appinfo/app_plugin.h"

#include <optional>

#include <gtest/gtest.h>

#include "appinfo/tests/plugin_env.h"

namespace corvane::appinfo {
namespace {

struct Outcome {
    bool handled = false;
    std::optional<bridge::InvokeReply> reply;
};

// The responder writes into out by reference, so only a reply sent while handle runs is seen;
// window and webview labels are fixed to main.
Outcome call(bridge::Plugin& plugin, std::string command, bridge::InvokeBody body) {
    Outcome out;
    bridge::CommandCall c;
    c.command = std::move(command);
    c.body = std::move(body);
    c.window_label = "main";
    c.webview_label = "main";
    c.responder = bridge::Responder([&](bridge::InvokeReply r) { out.reply = std::move(r); });
    out.handled = plugin.handle(c);
    return out;
}

class AppPluginTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_plugin->initialize(m_test.env)); }

    TestEnv m_test;
    // Declared after m_test, so it is destroyed first and never outlives the context it points at
    // after SetUp.
    std::unique_ptr<bridge::Plugin> m_plugin = make_app_plugin();
};

TEST_F(AppPluginTest, AnswersAtOnceAndIgnoresTheArguments) {
    EXPECT_EQ(m_plugin->name(), "app");
    struct Case {
        const char* command;
        Json answer;
    } cases[] = {
        {"name", "Corvane"},          {"version", "1.0.0"},    {"identifier", "com.corvane.app"},
        {"trellis_version", "1.0.0"}, {"bundle_type", "nsis"}, {"supports_multiple_windows", true},
    };
    // The bodies are an empty object, an object with an unrelated key, an array, null and a raw
    // bytes payload; the plugin never reads the body, so none changes the answer.
    const bridge::InvokeBody bodies[] = {Json::object(), Json::parse(R"({"label":5})"),
                                         Json::array(), Json(nullptr), bridge::Bytes{1, 2}};
    for (const auto& c : cases) {
        for (const auto& body : bodies) {
            SCOPED_TRACE(c.command);
            auto out = call(*m_plugin, c.command, body);
            EXPECT_TRUE(out.handled);
            ASSERT_TRUE(out.reply.has_value()) << "answered before handle returned";
            EXPECT_TRUE(out.reply->ok);
            EXPECT_EQ(std::get<Json>(out.reply->body), c.answer);
        }
    }
}

// Edits made after initialize still show, because the plugin keeps a pointer to the context rather
// than a copy; the version keeps its pre-release and build parts.
TEST_F(AppPluginTest, AnswersFollowTheContext) {
    m_test.context.package.name = "Other";
    m_test.context.package.version = *config::SemVer::parse("2.10.3-rc.1+build.7");
    m_test.context.settings.identifier = "com.example.other";
    struct Case {
        const char* command;
        Json answer;
    } cases[] = {
        {"name", "Other"},
        {"version", "2.10.3-rc.1+build.7"},
        {"identifier", "com.example.other"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        auto out = call(*m_plugin, c.command, Json::object());
        ASSERT_TRUE(out.reply.has_value());
        EXPECT_EQ(std::get<Json>(out.reply->body), c.answer);
    }
}

// Matching is exact, so changed case, a trailing space, camel case, the qualified plugin:app|name
// form and the empty name all fall through.
TEST_F(AppPluginTest, OtherNamesAreLeftUnhandledAndUnanswered) {
    for (const char* command :
         {"register_listener", "remove_listener", "app_hide", "app_show", "default_window_icon",
          "set_app_theme", "set_dock_visibility", "fetch_data_store_identifiers",
          "remove_data_store", "Name", "version ", "bundleType", "plugin:app|name", ""}) {
        SCOPED_TRACE(command);
        auto out = call(*m_plugin, command, Json::object());
        EXPECT_FALSE(out.handled);
        EXPECT_FALSE(out.reply.has_value());
    }
}

} // namespace
} // namespace corvane::appinfo
