#include "queries/webview_plugin.h"

#include <string>
#include <string_view>

#include "bridge/args.h"
#include "host/json_shapes.h"
#include "queries/main_thread_query.h"

namespace corvane::queries {
namespace {

// The rejection when a label names nothing (or the calling page's one has gone).
constexpr std::string_view kWebviewNotFound = "webview not found";

Json all_webviews(host::Runtime& runtime) {
    Json out = Json::array();
    for (const auto& webview : runtime.webviews()) {
        out.push_back(host::webview_entry_json(webview->window_label(), webview->label()));
    }
    return out;
}

// Decodes the web view argument and builds the read of the named web view's geometry.
std::expected<MainThreadRead, std::string> decode_geometry(const bridge::CommandCall& call,
                                                           bool position) {
    auto label = bridge::optional_string(call, "label");
    if (!label) {
        return std::unexpected(label.error());
    }
    // Absent or null names the web view of the calling page.
    std::string webview_label = label->value_or(call.webview_label);
    return [position,
            webview_label = std::move(webview_label)](host::Runtime& runtime) -> QueryResult {
        auto webview = runtime.webview(webview_label);
        if (!webview) {
            return std::unexpected(std::string(kWebviewNotFound));
        }
        return position ? host::position_json(webview->position())
                        : host::size_json(webview->size());
    };
}

class WebviewPlugin final : public bridge::Plugin {
public:
    std::string_view name() const override { return "webview"; }

    std::expected<void, std::string> initialize(bridge::PluginEnv& env) override {
        m_runtime = &env.runtime;
        m_pool = &env.pool;
        return {};
    }

    // `internal_toggle_devtools` is permitted but developer tools stay off in this client,
    // so it is left unhandled like any unknown name.
    bool handle(bridge::CommandCall& call) override {
        if (call.command == "get_all_webviews") {
            answer_from_main_thread(*m_pool, *m_runtime, call, [](const bridge::CommandCall&) {
                return std::expected<MainThreadRead, std::string>(
                    [](host::Runtime& runtime) -> QueryResult { return all_webviews(runtime); });
            });
        } else if (call.command == "webview_position" || call.command == "webview_size") {
            bool position = call.command == "webview_position";
            answer_from_main_thread(
                *m_pool, *m_runtime, call,
                [position](const bridge::CommandCall& c) { return decode_geometry(c, position); });
        } else {
            return false;
        }
        return true;
    }

private:
    // Set once by initialize; both outlive the plugin.
    host::Runtime* m_runtime = nullptr;
    bridge::TaskPool* m_pool = nullptr;
};

} // namespace

std::unique_ptr<bridge::Plugin> make_webview_plugin() {
    return std::make_unique<WebviewPlugin>();
}

} // namespace corvane::queries
