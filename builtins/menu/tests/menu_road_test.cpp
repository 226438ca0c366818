// The menu group on the whole native road of a call: a page's posted calls through the
// real bridge and its command gate, on the in-memory host, and an activation coming back
// through the channel the page passed.
#include <gtest/gtest.h>

#include "bridge/bridge.h"
#include "bridge/reply_script.h"
#include "bridge/task_pool.h"
#include "builtins/menu/menu_plugin.h"
#include "builtins/resources/resources_plugin.h"
#include "config/app_context.h"
#include "permissions/command_gate.h"
#include "tests/support/fake_host.h"
#include "tests/support/page_calls.h"

namespace corvane::builtins {
namespace {

// The origin the webview starts on; the command gate lets the menu and resources commands through
// for it, and the second test shows that another URL is refused.
constexpr std::string_view kOrigin = "https://app.corvane.com/";
// Fixed key bytes, so every posted call carries the key that the bridge was built with.
constexpr std::array<std::uint8_t, 16> kKeyBytes = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3};

// Fixture: a fake runtime with one window and one webview, both named "main", the resources and
// menu plugins, and a real bridge installed on that webview.
class MenuRoad : public ::testing::Test {
protected:
    MenuRoad() {
        window = runtime.add_window("main");
        webview = runtime.add_webview("main", "main", std::string(kOrigin));
        // Both plugins share one table, so a menu made by menu|new can be closed by
        // resources|close; the first test relies on this.
        auto table = std::make_shared<ResourceTable>();
        plugins->add(make_resources_plugin(table));
        plugins->add(make_menu_plugin(table));
        bridge::PluginEnv env{runtime, shell, context, pool};
        // The plugins get the fake runtime and shell, the context and the pool before the bridge
        // is built over the registry.
        EXPECT_TRUE(plugins->initialize(env).has_value());
        // The fallback handler returns false for every call, so only the registered plugins can
        // answer.
        bridge_ = std::make_unique<bridge::Bridge>(
            m_key, permissions::main_command_gate(), [](bridge::CommandCall&) { return false; },
            plugins, runtime, context.settings.build.frontend_dist);
        // Installing the bridge's protocol and message handlers is what routes post_message into
        // the bridge and brings its callback scripts back to the webview.
        webview->install(
            host::WebviewSetup{{}, bridge_->protocol_handler(), bridge_->message_handler()});
    }

    // A page's posted call; the one script that answers it (success id 10, error id 11).
    std::string posted(std::string_view key, const Json& payload) {
        // Clearing first means the single awaited script belongs to this call; on a timeout an
        // empty string comes back, so the caller's EXPECT_EQ fails instead of front() running on
        // an empty list.
        webview->clear_scripts();
        webview->post_message(corvane::testing::posted_call(key, payload, m_key.text(), 10, 11));
        EXPECT_TRUE(webview->wait_for_scripts(1)) << key;
        auto scripts = webview->scripts();
        return scripts.empty() ? "" : scripts.front();
    }

    corvane::testing::FakeRuntime runtime;
    corvane::testing::FakeShell shell;
    std::shared_ptr<corvane::testing::FakeWindow> window;
    std::shared_ptr<corvane::testing::FakeWebview> webview;
    config::AppContext context =
        config::build_app_context(std::string(kOrigin), nullptr, std::nullopt);
    bridge::TaskPool pool;
    std::shared_ptr<bridge::PluginRegistry> plugins = std::make_shared<bridge::PluginRegistry>();
    std::unique_ptr<bridge::Bridge> bridge_;

private:
    // Kept private; tests reach it only through posted(), which sends its text with each call.
    bridge::InvokeKey m_key = bridge::InvokeKey::from_bytes(kKeyBytes);
};

// Builds a Menu holding a "&File" submenu with one check item "beta", gives it channel 77, makes
// it the window menu, then activates the item from the native side.
TEST_F(MenuRoad, APageBuildsAWindowMenuAndHearsItsItems) {
    EXPECT_EQ(posted("plugin:menu|new",
                     Json::parse(R"({"kind": "Menu", "handler": "__CHANNEL__:77", "options":
                         {"items": [{"kind": "Submenu", "text": "&File", "items": [
                             {"kind": "CheckMenuItem", "id": "beta", "text": "Beta"}]}]}})")),
              bridge::run_callback_script(10, R"([1,"1"])"));
    // The reply to new starts with resource id 1, which every later call uses as rid.
    EXPECT_EQ(posted("plugin:menu|set_as_window_menu", {{"rid", 1}}),
              bridge::run_callback_script(10, "null"));
    ASSERT_TRUE(window->m_menu.has_value());
    // The key the fake window gave the first child of its first top-level entry, which is the
    // "beta" item inside the File submenu.
    const std::uint64_t beta = window->m_menu->front().children.at(0).key;

    webview->clear_scripts();
    // The activation starts on the runtime rather than the page, and it comes back as a script on
    // channel 77 that carries the item id and message index 0.
    runtime.activate_menu_entry("main", beta);
    ASSERT_TRUE(webview->wait_for_scripts(1));
    EXPECT_EQ(webview->scripts().front(),
              bridge::run_callback_script(77, bridge::channel_message_value("\"beta\"", 0)));

    // Closed through the resources group, the menu's id is invalid for the menu group.
    EXPECT_EQ(posted("plugin:resources|close", {{"rid", 1}}),
              bridge::run_callback_script(10, "null"));
    // Error id 11 carries the rejection text back to the page.
    EXPECT_EQ(posted("plugin:menu|items", {{"rid", 1}}),
              bridge::run_callback_script(11, "\"The resource id 1 is invalid.\""));
}

// Posts each menu command with an unknown rid 999; any answer other than the gate's refusal or
// "not found" counts as passing, including an error about the id.
TEST_F(MenuRoad, EveryMenuCommandPassesTheGateAndAnotherOriginIsRefused) {
    for (std::string command : {"append",
                                "create_default",
                                "get",
                                "insert",
                                "is_checked",
                                "is_enabled",
                                "items",
                                "new",
                                "popup",
                                "prepend",
                                "remove",
                                "remove_at",
                                "set_accelerator",
                                "set_as_app_menu",
                                "set_as_help_menu_for_nsapp",
                                "set_as_window_menu",
                                "set_as_windows_menu_for_nsapp",
                                "set_checked",
                                "set_enabled",
                                "set_icon",
                                "set_text",
                                "text"}) {
        SCOPED_TRACE(command);
        // An unknown id: the group itself answers, so the call got past the gate.
        std::string script = posted("plugin:menu|" + command, {{"rid", 999}, {"kind", "Menu"}});
        EXPECT_EQ(script.find("not allowed by ACL"), std::string::npos) << script;
        EXPECT_EQ(script.find("not found"), std::string::npos) << script;
    }
    // The gate judges the webview's current URL, not the one the webview was created with, so the
    // same command is now refused through error id 11.
    webview->set_url("https://elsewhere.example/");
    EXPECT_EQ(posted("plugin:menu|create_default", Json::object()),
              bridge::run_callback_script(
                  11, "\"Command plugin:menu|create_default not allowed by ACL\""));
}

} // namespace
} // namespace corvane::builtins
