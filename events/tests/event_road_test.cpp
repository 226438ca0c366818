// Event commands along the whole native road: a page's request through the real bridge and
// command gate to the event plugin, on the in-memory host.
#include <gtest/gtest.h>

#include "bridge/bridge.h"
#include "bridge/plugin_registry.h"
#include "bridge/scripts/event_scripts.h"
#include "bridge/task_pool.h"
#include "config/app_context.h"
#include "events/event_plugin.h"
#include "permissions/command_gate.h"
#include "tests/support/fake_host.h"
#include "tests/support/page_calls.h"

namespace corvane::events {
namespace {

using testing::kAppOrigin;

// Each test gets one window "main" holding one web view at the app origin. The event plugin is
// initialized with `env` and registered. The bridge is built over that registry with a fresh
// invoke key, the main command gate, a command hook that returns false for every call, the fake
// runtime and the frontend folder.
class EventRoad : public ::testing::Test {
protected:
    void SetUp() override {
        runtime.add_window("main");
        webview = runtime.add_webview("main", "main", std::string(kAppOrigin) + "/");
        std::shared_ptr<bridge::Plugin> plugin = make_event_plugin();
        // ASSERT_TRUE in SetUp stops the test before a plugin that failed to initialize is
        // registered.
        ASSERT_TRUE(plugin->initialize(env));
        plugins->add(plugin);
        bridge = std::make_unique<bridge::Bridge>(
            bridge::InvokeKey::generate(), permissions::main_command_gate(),
            [](bridge::CommandCall&) { return false; }, plugins, runtime,
            context.settings.build.frontend_dist);
        // Installing the bridge's protocol and message handlers on the web view is what lets
        // `send_request` in `post` reach the bridge.
        webview->install(
            host::WebviewSetup{{}, bridge->protocol_handler(), bridge->message_handler()});
    }

    // A page's POST to the bridge endpoint of `encoded_key`, answered through the pool.
    std::pair<std::string, std::string> post(std::string_view encoded_key, std::string body,
                                             std::string_view origin = kAppOrigin) {
        auto pending = webview->send_request(
            testing::page_post(encoded_key, bridge->invoke_key().text(), body, origin));
        // Drives the fake runtime until the request is answered. If it never is, the expectation
        // fails and the early return yields an empty pair, so the caller's comparison fails too.
        EXPECT_TRUE(runtime.pump_until([&] { return pending->answered(); }));
        if (!pending->answered()) {
            return {};
        }
        auto response = pending->response();
        // The pair is the Trellis-Response header value (empty when the header is absent) and the
        // body text, e.g. {"ok", "0"}.
        return {std::string(response.headers.get("Trellis-Response").value_or("")),
                pending->body_text()};
    }

    // `env` is built from runtime, shell, context and pool, so these are declared, and therefore
    // constructed, before it.
    testing::FakeRuntime runtime;
    testing::FakeShell shell;
    config::AppContext context =
        config::build_app_context(std::string(kAppOrigin) + "/", nullptr, {});
    bridge::TaskPool pool;
    bridge::PluginEnv env{runtime, shell, context, pool};
    std::shared_ptr<bridge::PluginRegistry> plugins = std::make_shared<bridge::PluginRegistry>();
    std::shared_ptr<testing::FakeWebview> webview;
    std::unique_ptr<bridge::Bridge> bridge;
};

TEST_F(EventRoad, TheOwnOriginListensAndEmits) {
    // The handler 3735928559 fits in 32 bits. The first listen answers 0, the same number the
    // injected listen script receives after the event name.
    EXPECT_EQ(post("plugin%3Aevent%7Clisten",
                   R"({"event":"ping","target":{"kind":"Any"},"handler":3735928559})"),
              std::make_pair(std::string("ok"), std::string("0")));
    EXPECT_EQ(webview->scripts(), std::vector{page_scripts::listen_script(
                                      "ping", 0, Json::parse(R"({"kind":"Any"})"), 3735928559u)});

    // Clearing the listen script leaves only what emit injects for the next check.
    webview->clear_scripts();
    EXPECT_EQ(post("plugin%3Aevent%7Cemit", R"({"event":"ping","payload":[1]})"),
              std::make_pair(std::string("ok"), std::string("null")));
    // The emit script carries the numbers of the matched listeners, here only the 0 that the
    // listen above answered.
    const std::uint32_t ids[] = {0};
    EXPECT_EQ(webview->scripts(),
              std::vector{page_scripts::emit_script("ping", Json::parse("[1]"), ids)});
}

TEST_F(EventRoad, AnotherOriginIsRefusedBeforeThePlugin) {
    // The origin differs from kAppOrigin, so the command gate answers with the ACL error and the
    // plugin never sees the call.
    EXPECT_EQ(
        post(
            "plugin%3Aevent%7Clisten",
            R"({"event":"trellis://close-requested","target":{"kind":"Window","label":"main"},"handler":1})",
            "http://localhost:47613"),
        std::make_pair(std::string("error"),
                       std::string(R"("Command plugin:event|listen not allowed by ACL")")));
    // The refused listen leaves no trace: no script is injected, and request_close on "main"
    // returns false.
    EXPECT_TRUE(webview->scripts().empty());
    EXPECT_FALSE(runtime.request_close("main"));
}

} // namespace
} // namespace corvane::events
