/*
 * Implements the integration harness. TestPlugin dispatches by bare command name to lambdas the
 * test supplies, and records each call it handles. BridgeRoad wires a fake window and webview, two
 * such plugins, the real command gate and the application's command table into one Bridge. It then
 * installs the bridge's protocol and message handlers on the webview. Its request helpers build
 * page-shaped requests that carry the harness's constant invoke key, so tests vary only what they
 * mean to test.
 */
#include "tests/integration/bridge_harness.h"

#include <thread>

#include "bridge/channel.h"
#include "config/app_context.h"
#include "permissions/command_gate.h"
#include "src/lib/command_table.h"
#include "tests/support/page_calls.h"

namespace corvane::bridge {
namespace {

// Constant bytes make the invoke key the same in every run, so tests can build matching requests
// and compare the key text.
constexpr std::array<std::uint8_t, 16> kKeyBytes = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B,
                                                    0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};

std::size_t size_arg(const CommandCall& call) {
    // Throws if the body is not JSON or has no numeric `size`; the commands that use it expect the
    // test to send one.
    return std::get<Json>(call.body).at("size").get<std::size_t>();
}

} // namespace

bool TestPlugin::handle(CommandCall& call) {
    auto it = m_commands.find(call.command);
    if (it == m_commands.end()) {
        return false;
    }
    {
        // The call is recorded under the lock before the command runs, since commands may be
        // reached from several threads. The copy holds the call as it arrived.
        std::lock_guard lock(m_mutex);
        m_calls.push_back(call);
    }
    it->second(call);
    return true;
}

std::vector<CommandCall> TestPlugin::calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
}

std::string json_of_size(std::size_t size) {
    // Two quotes and two brackets take four bytes, so the filler is size - 4. For example,
    // json_of_size(10) is ["aaaaaa"].
    return "[\"" + std::string(size - 4, 'a') + "\"]";
}

std::string text_of(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

BridgeRoad::BridgeRoad() : m_key(InvokeKey::from_bytes(kKeyBytes)) {
    // The webview's URL is the application origin, so calls from it pass the own-origin test by
    // default.
    runtime.add_window("main");
    webview = runtime.add_webview("main", "main", std::string(kAppOrigin) + "/");

    // Under the window plugin's name, since the permitted table routes its keys there.
    window_plugin = std::make_shared<TestPlugin>(
        "window",
        std::map<std::string, TestPlugin::Command>{
            {"title", [](CommandCall& call) { call.responder.respond(Json("Corvane")); }},
            // A JSON reply of the requested size.
            {"inner_size",
             [](CommandCall& call) {
                 call.responder.respond(Json::parse(json_of_size(size_arg(call))));
             }},
            // A raw reply of the requested size.
            {"outer_size",
             [](CommandCall& call) { call.responder.respond_bytes(Bytes(size_arg(call), 0xAB)); }},
            // Answers later, from another thread.
            {"scale_factor",
             [](CommandCall& call) {
                 // The responder is copied into the detached thread, so it outlives this handler,
                 // and the reply arrives after handle has returned.
                 std::thread([responder = call.responder] {
                     responder.respond(Json(2.0));
                 }).detach();
             }},
        });
    // Under the event plugin's name: a command that feeds a channel.
    event_plugin = std::make_shared<TestPlugin>(
        "event", std::map<std::string, TestPlugin::Command>{
                     {"listen",
                      [](CommandCall& call) {
                          auto channel = Channel::from_arg(call, "handler");
                          if (!channel) {
                              call.responder.reject(Json(channel.error()));
                              return;
                          }
                          for (const Json& message : std::get<Json>(call.body).at("messages")) {
                              if (message.contains("bytes")) {
                                  // An ASSERT inside a void lambda returns from the lambda on a
                                  // failed send, which skips the final respond.
                                  ASSERT_TRUE(channel->send_bytes(
                                      Bytes(message["bytes"].get<std::size_t>(), 7)));
                              } else {
                                  ASSERT_TRUE(channel->send(message["json"]));
                              }
                          }
                          // Answering with the channel id lets tests match it against the callback
                          // id in the channel's scripts.
                          call.responder.respond(Json(channel->id()));
                      }},
                 });
    plugins->add(window_plugin);
    plugins->add(event_plugin);

    auto settings = config::build_app_settings(std::string(kAppOrigin) + "/");
    bridge =
        std::make_unique<Bridge>(m_key, permissions::main_command_gate(), app::handle_app_command,
                                 plugins, runtime, settings.build.frontend_dist);
    // Installing these handlers is what routes send_request and post_message on the fake webview
    // into this bridge.
    webview->install(host::WebviewSetup{{}, bridge->protocol_handler(), bridge->message_handler()});
}

host::HttpRequest BridgeRoad::post(std::string_view encoded_key, std::string_view body,
                                   std::string_view content_type) const {
    return testing::page_post(encoded_key, m_key.text(), body, kAppOrigin, content_type);
}

host::HttpRequest BridgeRoad::fetch(std::string id) const {
    // The fetch command's key, percent-encoded, with a JSON null body; the staged id travels only
    // in the Trellis-Channel-Id header.
    host::HttpRequest request = post("plugin%3A__TRELLIS_CHANNEL__%7Cfetch", "null");
    request.headers.set("Trellis-Channel-Id", std::move(id));
    return request;
}

std::string BridgeRoad::posted(std::string_view cmd, const Json& payload, std::uint32_t callback,
                               std::uint32_t error, const Json& options) const {
    return testing::posted_call(cmd, payload, m_key.text(), callback, error, options);
}

} // namespace corvane::bridge
