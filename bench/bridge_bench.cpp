// The native cost of the bridge: one small call (request parse, invoke key, own-origin
// test, gate, `greet`, reply) on both transports, and 1 MiB replies on each delivery road.
// The host is the in-memory one; its work (recording an evaluated script) is tiny.
#include <benchmark/benchmark.h>

#include "bridge/bridge.h"
#include "config/app_context.h"
#include "permissions/command_gate.h"
#include "src/lib/command_table.h"
#include "tests/support/fake_host.h"

namespace corvane::bridge {
namespace {

// The size of every large payload and the unit of the bytes-processed figures.
constexpr std::size_t kMiB = 1024 * 1024;

// Answers permitted keys with a prepared 1 MiB reply: `plugin:window|title` with a JSON
// array of 16 strings (copying it is 16 block copies, so the figures are the bridge's),
// `plugin:window|inner_size` with raw bytes.
class LargeReplyPlugin : public Plugin {
public:
    // Both payloads are built once here, so each iteration measures only the bridge copying and
    // delivering them.
    LargeReplyPlugin() : m_json(Json::array()), m_bytes(kMiB, 0x5A) {
        constexpr std::size_t kStrings = 16;
        // Each string costs its length plus two quotes and a comma when dumped: (1048576 - 2 - 48)
        // / 16 = 65532, so the array dumps to 2 + 16 × 65534 + 15 commas = 1048561 bytes, just
        // under 1 MiB.
        const std::size_t length = (kMiB - 2 - kStrings * 3) / kStrings;
        for (std::size_t i = 0; i < kStrings; ++i) {
            m_json.push_back(std::string(length, char('a' + i)));
        }
    }
    // Registered under the name window, so the bridge routes plugin:window|title and
    // plugin:window|inner_size to this plugin.
    std::string_view name() const override { return "window"; }
    bool handle(CommandCall& call) override {
        if (call.command == "title") {
            call.responder.respond(m_json);
            return true;
        }
        if (call.command == "inner_size") {
            call.responder.respond_bytes(m_bytes);
            return true;
        }
        // Any other command is declined, which leaves the bridge to answer it.
        return false;
    }

private:
    Json m_json;
    Bytes m_bytes;
};

// Sets up one in-memory window and webview named main at the app's own origin, and a registry
// holding only the large-reply plugin. The bridge gets a fresh invoke key, the main gate and the
// app command table, and its protocol and message handlers are installed on the webview.
struct Road {
    Road() {
        runtime.add_window("main");
        webview = runtime.add_webview("main", "main", "https://app.corvane.com/");
        auto plugins = std::make_shared<PluginRegistry>();
        plugins->add(std::make_shared<LargeReplyPlugin>());
        bridge = std::make_unique<Bridge>(
            InvokeKey::generate(), permissions::main_command_gate(), app::handle_app_command,
            plugins, runtime,
            config::build_app_settings("https://app.corvane.com/").build.frontend_dist);
        webview->install(
            host::WebviewSetup{{}, bridge->protocol_handler(), bridge->message_handler()});
    }

    // Builds a custom-protocol call. The command key is percent-encoded in the path, as
    // plugin%3Awindow%7Ctitle for plugin:window|title, and the invoke-key header carries the
    // bridge's own key.
    host::HttpRequest post(std::string_view encoded_key, std::string_view body,
                           std::string channel_id = {}) const {
        host::HttpRequest request;
        request.method = "POST";
        request.uri = "ipc://localhost/" + std::string(encoded_key);
        request.headers.set("Content-Type", "application/json");
        request.headers.set("Origin", "https://app.corvane.com");
        request.headers.set("Trellis-Callback", "1706142311");
        request.headers.set("Trellis-Error", "3141592653");
        request.headers.set("Trellis-Invoke-Key", std::string(bridge->invoke_key().text()));
        // The channel header is sent only for the staged-reply fetch; the other calls leave it
        // out.
        if (!channel_id.empty()) {
            request.headers.set("Trellis-Channel-Id", channel_id);
        }
        request.body.assign(body.begin(), body.end());
        return request;
    }

    // Builds the posted-message form of a call, with the invoke key inside the JSON. Setting
    // blocked adds customProtocolIpcBlocked to options, which the direct-reply benchmark uses.
    std::string posted(std::string_view cmd, const Json& payload, bool blocked = false) const {
        Json options = blocked ? Json{{"customProtocolIpcBlocked", true}} : Json(nullptr);
        return Json{{"cmd", cmd},
                    {"callback", 1706142311},
                    {"error", 3141592653u},
                    {"payload", payload},
                    {"options", options},
                    {"__TRELLIS_INVOKE_KEY__", std::string(bridge->invoke_key().text())}}
            .dump();
    }

    testing::FakeRuntime runtime;
    std::shared_ptr<testing::FakeWebview> webview;
    std::unique_ptr<Bridge> bridge;
};

// The same request is reused on every iteration and answered through the reply callback.
void BM_SmallCallCustomProtocol(benchmark::State& state) {
    Road road;
    const host::HttpRequest request = road.post("greet", R"({"name":"World"})");
    for (auto _ : state) {
        host::HttpResponse answer;
        road.bridge->handle_protocol("main", request,
                                     [&](host::HttpResponse r) { answer = std::move(r); });
        // Keeps the response body live so the call is not optimised away.
        benchmark::DoNotOptimize(answer.body.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SmallCallCustomProtocol);

void BM_SmallCallPostedMessage(benchmark::State& state) {
    Road road;
    const std::string message = road.posted("greet", {{"name", "World"}});
    std::size_t calls = 0;
    for (auto _ : state) {
        road.bridge->handle_message("main", "https://app.corvane.com/", message);
        // Clearing only every 4096 calls keeps memory bounded while spreading the cost thinly over
        // the timed loop.
        if (++calls % 4096 == 0) {
            road.webview->clear_scripts(); // the in-memory host keeps every script
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SmallCallPostedMessage);

// 1 MiB of JSON answered over the custom protocol: writing the reply and the response.
void BM_OneMiBJsonReplyCustomProtocol(benchmark::State& state) {
    Road road;
    const host::HttpRequest request = road.post("plugin%3Awindow%7Ctitle", "{}");
    for (auto _ : state) {
        host::HttpResponse answer;
        road.bridge->handle_protocol("main", request,
                                     [&](host::HttpResponse r) { answer = std::move(r); });
        benchmark::DoNotOptimize(answer.body.data());
    }
    // Counts one MiB per iteration, so the report gives throughput in bytes per second.
    state.SetBytesProcessed(std::int64_t(state.iterations() * kMiB));
}
BENCHMARK(BM_OneMiBJsonReplyCustomProtocol)->Unit(benchmark::kMillisecond);

void BM_OneMiBRawReplyCustomProtocol(benchmark::State& state) {
    Road road;
    // The raw reply goes out as bytes with no JSON writing, which sets it against the title case
    // above.
    const host::HttpRequest request = road.post("plugin%3Awindow%7Cinner_size", "{}");
    for (auto _ : state) {
        host::HttpResponse answer;
        road.bridge->handle_protocol("main", request,
                                     [&](host::HttpResponse r) { answer = std::move(r); });
        benchmark::DoNotOptimize(answer.body.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * kMiB));
}
BENCHMARK(BM_OneMiBRawReplyCustomProtocol)->Unit(benchmark::kMillisecond);

// 1 MiB of JSON for a posted call: staged, then fetched over the custom protocol, as the
// page does.
void BM_OneMiBJsonReplyPostedStagedAndFetched(benchmark::State& state) {
    Road road;
    const std::string message = road.posted("plugin:window|title", Json::object());
    // The channel id sent with each fetch counts up from 0, one per iteration.
    std::uint32_t staged = 0;
    for (auto _ : state) {
        road.bridge->handle_message("main", "https://app.corvane.com/", message);
        host::HttpResponse answer;
        road.bridge->handle_protocol(
            "main",
            road.post("plugin%3A__TRELLIS_CHANNEL__%7Cfetch", "null", std::to_string(staged++)),
            [&](host::HttpResponse r) { answer = std::move(r); });
        benchmark::DoNotOptimize(answer.body.data());
        // Each staged call leaves a large script in the host, so clearing it is paused out of the
        // measured time.
        state.PauseTiming();
        road.webview->clear_scripts();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * kMiB));
}
BENCHMARK(BM_OneMiBJsonReplyPostedStagedAndFetched)->Unit(benchmark::kMillisecond);

// 1 MiB of JSON for a page whose custom protocol failed: one JSON.parse script.
void BM_OneMiBJsonReplyPostedDirect(benchmark::State& state) {
    Road road;
    const std::string message = road.posted("plugin:window|title", Json::object(), true);
    for (auto _ : state) {
        road.bridge->handle_message("main", "https://app.corvane.com/", message);
        state.PauseTiming();
        road.webview->clear_scripts();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * kMiB));
}
BENCHMARK(BM_OneMiBJsonReplyPostedDirect)->Unit(benchmark::kMillisecond);

// Reading a 1 MiB JSON request body.
void BM_OneMiBJsonRequestBody(benchmark::State& state) {
    Road road;
    // Nine bytes before the name and two after it make the body exactly 1048576 bytes.
    std::string body = "{\"name\":\"" + std::string(kMiB - 11, 'n') + "\"}";
    const host::HttpRequest request = road.post("greet", body);
    for (auto _ : state) {
        host::HttpResponse answer;
        road.bridge->handle_protocol("main", request,
                                     [&](host::HttpResponse r) { answer = std::move(r); });
        benchmark::DoNotOptimize(answer.body.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * kMiB));
}
BENCHMARK(BM_OneMiBJsonRequestBody)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace corvane::bridge
