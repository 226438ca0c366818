/*
 * Tests the web view plugin's queries through the pool and main-thread test environment. It sets
 * up two web views in separate windows, with plain and negative coordinates. It checks the
 * listing, position and size lookups by label or by calling web view, rejections for unknown
 * labels and wrong argument types, and that unserved names are left unhandled.
 */
#include "queries/webview_plugin.h"

#include "queries/tests/query_test_env.h"

namespace corvane::queries {
namespace {

class WebviewPluginTest : public QueryTest {
protected:
    // The plugin is initialized before the web views are added. The side web view lives in window
    // "other" and has a negative x so signed positions are covered.
    void SetUp() override {
        ASSERT_TRUE(plugin->initialize(env));
        main = runtime.add_webview("main", "main", "https://app.corvane.com/");
        side = runtime.add_webview("side", "other", "https://app.corvane.com/side");
        main->m_position = {0, 0};
        main->m_size = {2560, 1600};
        side->m_position = {-4, 37};
        side->m_size = {300, 200};
    }

    // The calling window is always "main". Only the calling web view's label varies between cases.
    Answer webview_call(std::string command, const char* args = "{}",
                        std::string webview_label = "main") {
        return call(*plugin, std::move(command), Json::parse(args), "main",
                    std::move(webview_label));
    }

    std::unique_ptr<bridge::Plugin> plugin = make_webview_plugin();
    std::shared_ptr<testing::FakeWebview> main;
    std::shared_ptr<testing::FakeWebview> side;
};

// The stray label argument is ignored. The list gives each web view with its window's label, in
// the order the web views were added.
TEST_F(WebviewPluginTest, ListsEveryWebviewWithItsWindow) {
    EXPECT_EQ(plugin->name(), "webview");
    EXPECT_EQ(
        webview_call("get_all_webviews", R"({"label":7})").ok().dump(),
        R"([{"window_label":"main","label":"main"},{"window_label":"other","label":"side"}])");
}

// With label absent or null, the calling web view is used. Otherwise the named web view is used,
// whoever the caller is.
TEST_F(WebviewPluginTest, PositionAndSizeOfTheNamedOrCallingWebview) {
    struct Case {
        const char* command;
        const char* args;
        const char* caller;
        const char* answer;
    } cases[] = {
        {"webview_position", "{}", "main", R"({"x":0,"y":0})"},
        {"webview_size", "{}", "main", R"({"width":2560,"height":1600})"},
        {"webview_size", R"({"label":null})", "main", R"({"width":2560,"height":1600})"},
        {"webview_position", "{}", "side", R"({"x":-4,"y":37})"},
        {"webview_position", R"({"label":"side"})", "main", R"({"x":-4,"y":37})"},
        {"webview_size", R"({"label":"side"})", "main", R"({"width":300,"height":200})"},
        {"webview_size", R"({"label":"main"})", "side", R"({"width":2560,"height":1600})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + c.args + c.caller);
        EXPECT_EQ(webview_call(c.command, c.args, c.caller).ok().dump(), c.answer);
    }
}

// Labels match case-sensitively, so "Main" is not found. A caller label with no web view behind it
// is not found either. Wrong label types are rejected with a text naming the argument, the command
// and the received value.
TEST_F(WebviewPluginTest, UnknownLabelsAndBadArgumentsAreRejected) {
    struct Case {
        const char* command;
        const char* args;
        const char* caller;
        const char* error;
    } cases[] = {
        {"webview_position", R"({"label":"ghost"})", "main", "webview not found"},
        {"webview_size", R"({"label":"Main"})", "main", "webview not found"},
        {"webview_size", "{}", "gone", "webview not found"},
        {"webview_size", R"({"label":1.5})", "main",
         "invalid args `label` for command `webview_size`: invalid type: floating point `1.5`, "
         "expected a string"},
        {"webview_position", R"({"label":true})", "main",
         "invalid args `label` for command `webview_position`: invalid type: boolean `true`, "
         "expected a string"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + c.args + c.caller);
        auto answer = webview_call(c.command, c.args, c.caller);
        // A rejection still counts as handled. Only unserved names return false.
        EXPECT_TRUE(answer.handled);
        EXPECT_EQ(answer.error(), c.error);
    }
}

// Names this plugin does not serve, including the empty name and another plugin's command, return
// false without any reply.
TEST_F(WebviewPluginTest, UnservedNamesAreLeftUnhandledAndUnanswered) {
    for (const char* command : {"internal_toggle_devtools", "create_webview", "webview_close",
                                "set_webview_size", "print", "get_all_windows", ""}) {
        SCOPED_TRACE(command);
        auto answer = webview_call(command);
        EXPECT_FALSE(answer.handled);
        // Running pending work first makes sure nothing posted later produces a late reply.
        runtime.run_pending();
        EXPECT_FALSE(answer.reply.has_value());
    }
}

} // namespace
} // namespace corvane::queries
