// The application-information, window and web view plugins on the real bridge and command
// gate, reached as a page's POST to the custom protocol reaches them.
#include <array>

#include <gtest/gtest.h>

#include "appinfo/app_plugin.h"
#include "bridge/bridge.h"
#include "bridge/invoke_key.h"
#include "bridge/plugin_registry.h"
#include "bridge/task_pool.h"
#include "config/app_context.h"
#include "permissions/command_gate.h"
#include "queries/webview_plugin.h"
#include "queries/window_plugin.h"
#include "tests/support/fake_host.h"
#include "tests/support/page_calls.h"

namespace corvane::queries {
namespace {

using testing::kAppOrigin;
// A fixed key, whose key.text() is what every page_post carries so the bridge accepts the request.
constexpr std::array<std::uint8_t, 16> kKeyBytes = {1, 2,  3,  4,  5,  6,  7,  8,
                                                    9, 10, 11, 12, 13, 14, 15, 16};

struct Reply {
    // The response status header, which these cases expect to be "ok" or "error".
    std::string status; // the Trellis-Response header
    Json body;
};

class PluginRoad : public ::testing::Test {
protected:
    // Sets up one window and one web view labelled "main" at the app's own origin. It registers
    // the three plugins and initializes them against the fakes before the bridge is built over the
    // shared registry.
    PluginRoad() {
        window = runtime.add_window("main");
        webview = runtime.add_webview("main", "main", std::string(kAppOrigin) + "/");
        plugins->add(appinfo::make_app_plugin());
        plugins->add(make_window_plugin());
        plugins->add(make_webview_plugin());
        bridge::PluginEnv env{runtime, shell, context, pool};
        EXPECT_TRUE(plugins->initialize(env));
        // The bridge gets the key, the context's authority and a handler that returns false for
        // every call.
        bridge = std::make_unique<bridge::Bridge>(
            key, context.authority, [](bridge::CommandCall&) { return false; }, plugins, runtime,
            context.settings.build.frontend_dist);
        // Installing the bridge's protocol and message handlers is what lets send_request on the
        // web view reach the plugins.
        webview->install(
            host::WebviewSetup{{}, bridge->protocol_handler(), bridge->message_handler()});
    }

    // POSTs `body` to the endpoint of `encoded_key` from a page of `origin` and waits,
    // pumping the main thread, for the answer.
    Reply invoke(std::string_view encoded_key, std::string_view body = "{}",
                 std::string_view origin = kAppOrigin) {
        auto pending =
            webview->send_request(testing::page_post(encoded_key, key.text(), body, origin));
        // Window and web view queries read on the main thread, so the test thread must pump until
        // the answer arrives.
        EXPECT_TRUE(runtime.pump_until([&] { return pending->answered(); })) << encoded_key;
        if (!pending->answered()) {
            // An unanswered request returns an empty Reply, so the caller's comparisons fail
            // rather than the test crashing.
            return {};
        }
        auto response = pending->response();
        // A missing status header reads as an empty string.
        return {std::string(response.headers.get("Trellis-Response").value_or("")),
                Json::parse(pending->body_text())};
    }

    testing::FakeRuntime runtime;
    testing::FakeShell shell;
    // The context combines the app origin with the main command gate. The gate's ACL decides which
    // commands the own-origin page may use.
    config::AppContext context = config::build_app_context(
        std::string(kAppOrigin) + "/", permissions::main_command_gate(), std::nullopt);
    bridge::TaskPool pool;
    std::shared_ptr<bridge::PluginRegistry> plugins = std::make_shared<bridge::PluginRegistry>();
    bridge::InvokeKey key = bridge::InvokeKey::from_bytes(kKeyBytes);
    std::shared_ptr<testing::FakeWindow> window;
    std::shared_ptr<testing::FakeWebview> webview;
    std::unique_ptr<bridge::Bridge> bridge;
};

// Three outcomes appear: a value, "not found" naming the bare command for names no plugin serves,
// and "not allowed by ACL" naming the full plugin-qualified command for commands the gate refuses.
TEST_F(PluginRoad, OwnOriginCallsAreAnsweredOrRefusedWithTheirTexts) {
    struct Case {
        const char* key;
        const char* body;
        const char* status;
        Json answer;
    } cases[] = {
        {"plugin%3Aapp%7Cversion", "{}", "ok", "1.0.0"},
        {"plugin%3Aapp%7Cname", "{}", "ok", "Corvane"},
        {"plugin%3Aapp%7Cidentifier", "{}", "ok", "com.corvane.app"},
        {"plugin%3Aapp%7Ctrellis_version", "{}", "ok", "1.0.0"},
        {"plugin%3Aapp%7Cbundle_type", "{}", "ok", "nsis"},
        {"plugin%3Aapp%7Csupports_multiple_windows", "{}", "ok", true},
        {"plugin%3Aapp%7Cregister_listener", "{}", "error", "Command register_listener not found"},
        {"plugin%3Aapp%7Cremove_listener", "{}", "error", "Command remove_listener not found"},
        {"plugin%3Aapp%7Capp_hide", "{}", "error",
         "Command plugin:app|app_hide not allowed by ACL"},
        {"plugin%3Awindow%7Ctitle", "{}", "ok", "Corvane"},
        {"plugin%3Awindow%7Cinner_size", "{}", "ok", Json::parse(R"({"width":1280,"height":800})")},
        {"plugin%3Awindow%7Cget_all_windows", "{}", "ok", Json::parse(R"(["main"])")},
        {"plugin%3Awindow%7Cis_maximized", R"({"label":"other"})", "error", "window not found"},
        {"plugin%3Awindow%7Cactivity_name", "{}", "error", "Command activity_name not found"},
        {"plugin%3Awindow%7Cscene_identifier", "{}", "error", "Command scene_identifier not found"},
        {"plugin%3Awindow%7Cset_title", R"({"value":"x"})", "error",
         "Command plugin:window|set_title not allowed by ACL"},
        {"plugin%3Awebview%7Cget_all_webviews", "{}", "ok",
         Json::parse(R"([{"window_label":"main","label":"main"}])")},
        {"plugin%3Awebview%7Cwebview_size", R"({"label":"other"})", "error", "webview not found"},
        {"plugin%3Awebview%7Cinternal_toggle_devtools", "{}", "error",
         "Command internal_toggle_devtools not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        auto reply = invoke(c.key, c.body);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.body, c.answer);
    }
}

// Toggling answers null, so the state is checked through is_maximized after each toggle.
TEST_F(PluginRoad, ToggleMaximizeTwiceMaximizesAndRestores) {
    auto first = invoke("plugin%3Awindow%7Cinternal_toggle_maximize");
    EXPECT_EQ(first.body, Json(nullptr));
    EXPECT_EQ(invoke("plugin%3Awindow%7Cis_maximized").body, Json(true));
    invoke("plugin%3Awindow%7Cinternal_toggle_maximize");
    EXPECT_EQ(invoke("plugin%3Awindow%7Cis_maximized").body, Json(false));
}

// From any other origin, the gate refuses every command before a plugin is reached, including
// commands that would be answered or not found from the app's origin.
TEST_F(PluginRoad, AnotherOriginIsRefusedBeforeAnyPluginRuns) {
    for (const char* key :
         {"plugin:app|version", "plugin:app|bundle_type", "plugin:app|register_listener",
          "plugin:window|internal_toggle_maximize", "plugin:window|title",
          "plugin:webview|get_all_webviews"}) {
        SCOPED_TRACE(key);
        std::string encoded(key);
        // Encodes the one ':' and '|' in each key as %3A and %7C, the same form the own-origin
        // keys use.
        encoded.replace(encoded.find(':'), 1, "%3A");
        encoded.replace(encoded.find('|'), 1, "%7C");
        auto reply = invoke(encoded, "{}", "http://localhost:47613");
        EXPECT_EQ(reply.status, "error");
        // The refusal names the key in its decoded form.
        EXPECT_EQ(reply.body, Json("Command " + std::string(key) + " not allowed by ACL"));
    }
    // The refused toggle never ran, so the window stays unmaximized.
    EXPECT_FALSE(window->m_maximized);
}

} // namespace
} // namespace corvane::queries
