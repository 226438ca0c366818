// The path, image and resources groups on the whole native road of a call: the real
// bridge with its command gate, on the in-memory host, over both transports.
#include <gtest/gtest.h>

#include "bridge/bridge.h"
#include "bridge/reply_script.h"
#include "bridge/task_pool.h"
#include "builtins/image/image_plugin.h"
#include "builtins/image/tests/png_writer.h"
#include "builtins/path/path_plugin.h"
#include "builtins/resources/resources_plugin.h"
#include "config/app_context.h"
#include "permissions/command_gate.h"
#include "tests/support/fake_host.h"
#include "tests/support/page_calls.h"

namespace corvane::builtins {
namespace {

using bridge::Bytes;

using testing::kAppOrigin;
// The fixed bytes of the invoke key, whose text both post and posted send, so the bridge accepts
// these calls as coming from the page.
constexpr std::array<std::uint8_t, 16> kKeyBytes = {7, 1, 7, 2, 7, 3, 7, 4, 7, 5, 7, 6, 7, 7, 7, 8};

class BuiltinsRoad : public ::testing::Test {
protected:
    // One shared ResourceTable under the resources and image plugins lets an id made by image
    // commands be closed by resources|close. The plugins are initialized before the bridge is
    // built over the registry.
    BuiltinsRoad() {
        runtime.add_window("main");
        webview = runtime.add_webview("main", "main", std::string(kAppOrigin) + "/");
        auto table = std::make_shared<ResourceTable>();
        plugins->add(make_path_plugin());
        plugins->add(make_resources_plugin(table));
        plugins->add(make_image_plugin(table));
        bridge::PluginEnv env{runtime, shell, context, pool};
        EXPECT_TRUE(plugins->initialize(env).has_value());
        // The bridge gets the main command gate, which the other-origin test shows refusing a call
        // before any plugin answers.
        bridge_ = std::make_unique<bridge::Bridge>(
            m_key, permissions::main_command_gate(), [](bridge::CommandCall&) { return false; },
            plugins, runtime, context.settings.build.frontend_dist);
        // After install, the webview's requests reach the bridge's protocol handler and its posted
        // messages reach the message handler.
        webview->install(
            host::WebviewSetup{{}, bridge_->protocol_handler(), bridge_->message_handler()});
    }

    // A page's POST of `key` with `body`, answered (perhaps from the task pool).
    host::HttpResponse post(std::string_view key, const Bytes& body,
                            std::string_view content_type = "application/json",
                            const std::string& channel_id = "") {
        // The command key is percent-encoded into the request path, and the key text goes along so
        // the bridge accepts the request.
        host::HttpRequest request =
            testing::page_post(encode(key), m_key.text(), {}, kAppOrigin, content_type);
        // The channel id header is set only when given; the fetch of a staged reply in the image
        // test sends "0" here.
        if (!channel_id.empty()) {
            request.headers.set("Trellis-Channel-Id", channel_id);
        }
        request.body = body;
        auto pending = webview->send_request(std::move(request));
        // A reply may come from the task pool, so the test waits for it, and an unanswered request
        // yields an empty response so the later checks fail.
        EXPECT_TRUE(pending->wait()) << key;
        return pending->answered() ? pending->response() : host::HttpResponse{};
    }
    host::HttpResponse post_json(std::string_view key, const Json& args) {
        std::string text = args.dump();
        return post(key, Bytes(text.begin(), text.end()));
    }

    // A page's posted call; the one script that answers it.
    std::string posted(std::string_view key, const Json& payload, const Json& options = nullptr) {
        // Old scripts are cleared first, so the one script awaited is this call's answer. The
        // tests show a success answered through callback 10 and an error through 11.
        webview->clear_scripts();
        webview->post_message(testing::posted_call(key, payload, m_key.text(), 10, 11, options));
        EXPECT_TRUE(webview->wait_for_scripts(1)) << key;
        auto scripts = webview->scripts();
        return scripts.empty() ? "" : scripts.front();
    }

    // Only ':' and '|' are escaped, the separators of a command key, so "plugin:path|join" becomes
    // "plugin%3Apath%7Cjoin".
    static std::string encode(std::string_view key) {
        std::string out;
        for (char c : key) {
            if (c == ':') {
                out += "%3A";
            } else if (c == '|') {
                out += "%7C";
            } else {
                out += c;
            }
        }
        return out;
    }

    // A missing header reads as "<absent>", so a failed comparison shows that it was absent.
    static std::string header(const host::HttpResponse& r, std::string_view name) {
        return std::string(r.headers.get(name).value_or("<absent>"));
    }
    static std::string text(const host::HttpResponse& r) {
        return std::string(r.body.begin(), r.body.end());
    }

    corvane::testing::FakeRuntime runtime;
    corvane::testing::FakeShell shell;
    std::shared_ptr<corvane::testing::FakeWebview> webview;
    config::AppContext context =
        config::build_app_context(std::string(kAppOrigin) + "/", nullptr, std::nullopt);
    bridge::TaskPool pool;
    std::shared_ptr<bridge::PluginRegistry> plugins = std::make_shared<bridge::PluginRegistry>();
    std::unique_ptr<bridge::Bridge> bridge_;

private:
    bridge::InvokeKey m_key = bridge::InvokeKey::from_bytes(kKeyBytes);
};

// A success answers status 200 with the JSON value and Trellis-Response "ok", and a failure
// answers a JSON string with "error". A posted call answers through a callback script.
TEST_F(BuiltinsRoad, PathCommandsAnswerJsonAndFailWithJsonStrings) {
    auto joined = post_json("plugin:path|join", {{"paths", Json::array({"a", "b"})}});
    EXPECT_EQ(joined.status, 200);
    EXPECT_EQ(header(joined, "Trellis-Response"), "ok");
    EXPECT_EQ(header(joined, "Content-Type"), "application/json");
    EXPECT_EQ(text(joined), "\"a/b\"");

    auto no_parent = post_json("plugin:path|dirname", {{"path", "/"}});
    EXPECT_EQ(header(no_parent, "Trellis-Response"), "error");
    EXPECT_EQ(text(no_parent), "\"path does not have a parent\"");

    EXPECT_EQ(posted("plugin:path|is_absolute", {{"path", "/etc"}}),
              bridge::run_callback_script(10, "true"));
}

TEST_F(BuiltinsRoad, AnImageTravelsInBothFormsAndItsPixelsComeBackRaw) {
    const Bytes rgba = test_support::pattern_rgba(32, 32); // 4096 bytes: above the 1024 threshold
    const Bytes png = test_support::write_rgba_png(32, 32, rgba);

    // The PNG as an ArrayBuffer inside an object: a JSON array of numbers.
    auto in_object = post_json("plugin:image|from_bytes",
                               {{"bytes", std::vector<unsigned>(png.begin(), png.end())}});
    ASSERT_EQ(header(in_object, "Trellis-Response"), "ok") << text(in_object);
    // The ok reply of from_bytes is the new resource id as a JSON number.
    const auto rid = Json::parse(text(in_object)).get<std::uint32_t>();
    // The PNG as the whole payload: raw bytes.
    auto raw = post("plugin:image|from_bytes", png, "application/octet-stream");
    ASSERT_EQ(header(raw, "Trellis-Response"), "ok") << text(raw);
    // Decoding the same PNG a second time gets another id, so each from_bytes adds its own entry.
    EXPECT_NE(Json::parse(text(raw)).get<std::uint32_t>(), rid);

    const Json rid_args = {{"rid", rid}};
    EXPECT_EQ(text(post_json("plugin:image|size", rid_args)), R"({"width":32,"height":32})");

    auto pixels = post_json("plugin:image|rgba", rid_args);
    EXPECT_EQ(header(pixels, "Trellis-Response"), "ok");
    EXPECT_EQ(header(pixels, "Content-Type"), "application/octet-stream");
    EXPECT_EQ(pixels.body, rgba);

    // Posted, the raw reply is staged and fetched over the custom protocol.
    EXPECT_EQ(posted("plugin:image|rgba", rid_args),
              bridge::fetch_staged_script(0, 10, std::nullopt));
    auto fetched =
        post("plugin:__TRELLIS_CHANNEL__|fetch", {'n', 'u', 'l', 'l'}, "application/json", "0");
    EXPECT_EQ(header(fetched, "Content-Type"), "application/octet-stream");
    EXPECT_EQ(fetched.body, rgba);
    // The fetch takes the reply out of staging.
    EXPECT_EQ(bridge_->staging()->size(), 0u);
    // With customProtocolIpcBlocked the bytes arrive directly, as numbers.
    EXPECT_EQ(
        posted("plugin:image|rgba", rid_args, {{"customProtocolIpcBlocked", true}}),
        bridge::run_callback_script(10, "JSON.parse('" + bridge::bytes_json_array(rgba) + "')"));

    // Closed, the id is invalid everywhere.
    EXPECT_EQ(text(post_json("plugin:resources|close", rid_args)), "null");
    const std::string invalid = "\"The resource id " + std::to_string(rid) + " is invalid.\"";
    // After one close, the same id fails in close, size and a posted rgba alike, the last through
    // callback 11.
    EXPECT_EQ(text(post_json("plugin:resources|close", rid_args)), invalid);
    EXPECT_EQ(text(post_json("plugin:image|size", rid_args)), invalid);
    EXPECT_EQ(posted("plugin:image|rgba", rid_args), bridge::run_callback_script(11, invalid));
}

TEST_F(BuiltinsRoad, UndecodableBytesAreRejectedWithTheirReason) {
    auto cut = test_support::write_rgba_png(8, 8, test_support::pattern_rgba(8, 8));
    // Dropping the last 20 bytes leaves the PNG short, and the decoder's reason comes back in the
    // error text.
    cut.resize(cut.size() - 20);
    auto reply = post("plugin:image|from_bytes", cut, "application/octet-stream");
    EXPECT_EQ(header(reply, "Trellis-Response"), "error");
    EXPECT_EQ(text(reply), "\"invalid icon: the PNG data ends early\"");
}

TEST_F(BuiltinsRoad, CallsFromAnotherOriginAreRefusedBeforeAnyPlugin) {
    // Moving the webview to another origin makes the gate refuse the join, and the refusal comes
    // back through callback 11.
    webview->set_url("https://elsewhere.example/");
    EXPECT_EQ(posted("plugin:path|join", {{"paths", Json::array({"a"})}}),
              bridge::run_callback_script(11, "\"Command plugin:path|join not allowed by ACL\""));
}

} // namespace
} // namespace corvane::builtins
