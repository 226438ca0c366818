// Opener calls through the whole native road on the in-memory host: the real bridge, the
// real command gate with this program's permissions, and the opener plugin registered as
// start-up registers it.
#include <filesystem>
#include <fstream>
#include <mutex>
#include <unistd.h>

#include <gtest/gtest.h>

#include "bridge/bridge.h"
#include "bridge/task_pool.h"
#include "config/app_context.h"
#include "opener/item_paths.h"
#include "opener/opener_plugin.h"
#include "permissions/command_gate.h"
#include "tests/support/fake_host.h"
#include "tests/support/page_calls.h"

namespace corvane::opener {
namespace {

using testing::kAppOrigin;

// Builds the whole route a page call takes: a fake runtime with one main window and a webview at
// the app origin, the main command gate, and a registry holding only the opener. The bridge's own
// command handler claims nothing, so every call either reaches the plugin or is refused by the
// gate.
class OpenerRoad : public ::testing::Test {
protected:
    OpenerRoad() {
        runtime.add_window("main");
        webview = runtime.add_webview("main", "main", std::string(kAppOrigin) + "/");
        auto gate = permissions::main_command_gate();
        context = config::build_app_context(std::string(kAppOrigin) + "/", gate, std::nullopt);
        plugins->add(make_opener_plugin());
        bridge::PluginEnv env{runtime, shell, context, pool};
        // Plugins are initialized before the bridge exists, so the opener holds its shell and pool
        // before any request can arrive.
        EXPECT_TRUE(plugins->initialize(env).has_value());
        bridge = std::make_unique<bridge::Bridge>(
            bridge::InvokeKey::generate(), gate, [](bridge::CommandCall&) { return false; },
            plugins, runtime, context.settings.build.frontend_dist);
        // Installing the bridge's protocol and message handlers on the webview is what lets
        // send_request reach the bridge.
        webview->install(
            host::WebviewSetup{{}, bridge->protocol_handler(), bridge->message_handler()});
    }

    struct Reply {
        std::string status; // the Trellis-Response header
        std::string body;
    };

    // A page's POST of `key` with `args`, from a page of `origin`; waits for the answer.
    Reply call(std::string_view encoded_key, const Json& args,
               std::string_view origin = kAppOrigin) {
        // The command key is sent URL-encoded, with %3A and %7C standing for the colon and bar,
        // along with the bridge's invoke key and the page origin.
        auto pending = webview->send_request(
            testing::page_post(encoded_key, bridge->invoke_key().text(), args.dump(), origin));
        // A request with no answer within ten seconds becomes a placeholder status, so the
        // comparison fails instead of the test hanging.
        if (!pending->wait(std::chrono::seconds(10))) {
            return {"(no answer)", ""};
        }
        auto response = pending->response();
        // The status comes from a response header, and a missing header reads as "(absent)".
        return {std::string(response.headers.get("Trellis-Response").value_or("(absent)")),
                pending->body_text()};
    }

    testing::FakeRuntime runtime;
    std::shared_ptr<testing::FakeWebview> webview;
    testing::FakeShell shell;
    bridge::TaskPool pool;
    config::AppContext context;
    std::shared_ptr<bridge::PluginRegistry> plugins = std::make_shared<bridge::PluginRegistry>();
    std::unique_ptr<bridge::Bridge> bridge;
};

// A foreign origin, open_path and the unknown open command are all refused by the gate with its
// own text before the plugin runs. Calls from the app origin reach the opener's scope check. Only
// the first URL reaches the shell, unchanged.
TEST_F(OpenerRoad, PermittedCommandsReachTheDesktop) {
    struct Case {
        std::string key;
        Json args;
        std::string origin;
        std::string status;
        std::string body;
    } cases[] = {
        {"plugin%3Aopener%7Copen_url",
         {{"url", "https://example.com/?a=1&b=%20"}},
         std::string(kAppOrigin),
         "ok",
         "null"},
        {"plugin%3Aopener%7Copen_url",
         {{"url", "MAILTO:a"}},
         std::string(kAppOrigin),
         "error",
         R"("Not allowed to open url MAILTO:a")"},
        {"plugin%3Aopener%7Copen_url",
         {{"url", "tel:123"}, {"with", "dialer"}},
         std::string(kAppOrigin),
         "error",
         R"("Not allowed to open url tel:123 with dialer")"},
        {"plugin%3Aopener%7Copen_url",
         {{"url", "file:///etc"}},
         std::string(kAppOrigin),
         "error",
         R"("Not allowed to open url file:///etc")"},
        // Refused by the permission check before the opener sees them.
        {"plugin%3Aopener%7Copen_url",
         {{"url", "https://example.com/"}},
         "https://evil.test",
         "error",
         R"("Command plugin:opener|open_url not allowed by ACL")"},
        {"plugin%3Aopener%7Copen_path",
         {{"path", "/etc/passwd"}},
         std::string(kAppOrigin),
         "error",
         R"("Command plugin:opener|open_path not allowed by ACL")"},
        {"plugin%3Aopener%7Copen",
         {{"url", "https://example.com/"}},
         std::string(kAppOrigin),
         "error",
         R"("Command plugin:opener|open not allowed by ACL")"},
        {"plugin%3Aopener%7Creveal_item_in_dir",
         {{"paths", Json::array()}},
         std::string(kAppOrigin),
         "ok",
         "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key + " " + c.args.dump() + " from " + c.origin);
        auto reply = call(c.key, c.args, c.origin);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.body, c.body);
    }
    EXPECT_EQ(shell.opened(), std::vector<std::string>{"https://example.com/?a=1&b=%20"});
    EXPECT_TRUE(shell.shown().empty());
}

// Two files in one temporary folder, listed b before a, produce one show request in that order.
TEST_F(OpenerRoad, RevealShowsTheFilesOfOneFolderTogether) {
    namespace fs = std::filesystem;
    std::string templ = (fs::temp_directory_path() / "opener-road-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    const fs::path dir = templ;
    std::ofstream(dir / "a.txt") << "a";
    std::ofstream(dir / "b.txt") << "b";

    auto reply = call("plugin%3Aopener%7Creveal_item_in_dir",
                      {{"paths", {(dir / "b.txt").string(), (dir / "a.txt").string()}}});
    EXPECT_EQ(reply.status, "ok");
    EXPECT_EQ(reply.body, "null");
    EXPECT_EQ(shell.shown(),
              (std::vector<std::vector<std::string>>{
                  {file_uri((dir / "b.txt").string()), file_uri((dir / "a.txt").string())}}));

    // A list with a missing file fails as a whole, so the count of show requests stays at one.
    auto missing = call("plugin%3Aopener%7Creveal_item_in_dir",
                        {{"paths", {(dir / "a.txt").string(), (dir / "c.txt").string()}}});
    EXPECT_EQ(missing.status, "error");
    EXPECT_EQ(missing.body, R"("path doesn't exist")");
    EXPECT_EQ(shell.shown().size(), 1u);
    fs::remove_all(dir);
}

} // namespace
} // namespace corvane::opener
