// The whole native road of a call, wired as start-up wires it but on the in-memory host:
// the real bridge, the real command gate, the application's real command table, and test
// plugins under the names the permitted table routes to.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/bridge.h"
#include "bridge/invoke_key.h"
#include "tests/support/fake_host.h"

namespace corvane::bridge {

// A plugin whose commands the test supplies; commands it does not list are unhandled.
class TestPlugin : public Plugin {
public:
    using Command = std::function<void(CommandCall&)>;

    TestPlugin(std::string name, std::map<std::string, Command> commands)
        : m_name(std::move(name)), m_commands(std::move(commands)) {}

    std::string_view name() const override { return m_name; }
    bool handle(CommandCall& call) override;

    // Copies of the calls that reached a command (without their responders' answers).
    std::vector<CommandCall> calls() const;

private:
    std::string m_name;
    std::map<std::string, Command> m_commands;
    mutable std::mutex m_mutex; // guards m_calls
    std::vector<CommandCall> m_calls;
};

class BridgeRoad : public ::testing::Test {
protected:
    static constexpr std::string_view kAppOrigin = "https://app.corvane.com";

    BridgeRoad();

    // A POST to the bridge endpoint `encoded_key` (already percent-encoded) with every
    // header a page sends.
    host::HttpRequest post(std::string_view encoded_key, std::string_view body = "{}",
                           std::string_view content_type = "application/json") const;
    // The request to fetch staged data `id`.
    host::HttpRequest fetch(std::string id) const;
    // The text of a posted call.
    std::string posted(std::string_view cmd, const Json& payload, std::uint32_t callback = 1,
                       std::uint32_t error = 2, const Json& options = nullptr) const;

    std::string key_text() const { return std::string(m_key.text()); }

    testing::FakeRuntime runtime;
    std::shared_ptr<testing::FakeWebview> webview;
    std::shared_ptr<PluginRegistry> plugins = std::make_shared<PluginRegistry>();
    std::shared_ptr<TestPlugin> window_plugin;
    std::shared_ptr<TestPlugin> event_plugin;
    std::unique_ptr<Bridge> bridge;

private:
    InvokeKey m_key;
};

// A JSON array text of exactly `size` bytes (at least 4).
std::string json_of_size(std::size_t size);
std::string text_of(const std::vector<std::uint8_t>& bytes);

} // namespace corvane::bridge
