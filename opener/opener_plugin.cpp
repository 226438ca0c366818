#include "opener/opener_plugin.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bridge/args.h"
#include "bridge/scripts/plugin_scripts.h"
#include "bridge/task_pool.h"
#include "opener/item_paths.h"
#include "opener/url_scope.h"
#include "permissions/command_gate.h"

namespace corvane::opener {
namespace {

constexpr std::string_view kPluginName = "opener";

// A desktop failure as pages receive it: the system's message and " (os error N)" when the
// system gave a code, otherwise the desktop's own text.
std::string shell_failure_text(const host::ShellError& error) {
    if (!error.os_code) {
        return error.message;
    }
    return error.message + " (os error " + std::to_string(*error.os_code) + ")";
}

// "Not allowed to open path {path}" followed by " with {with}" when an application is named.
std::string path_refusal(std::string_view path, const std::optional<std::string>& with) {
    std::string text = "Not allowed to open path ";
    text += path;
    if (with) {
        text += " with ";
        text += *with;
    }
    return text;
}

class OpenerPlugin final : public bridge::Plugin {
public:
    std::string_view name() const override { return kPluginName; }

    std::expected<void, std::string> initialize(bridge::PluginEnv& env) override {
        m_shell = &env.shell;
        m_pool = &env.pool;
        return {};
    }

    bool handle(bridge::CommandCall& call) override {
        if (call.command == "open_url") {
            open_url(call);
        } else if (call.command == "reveal_item_in_dir") {
            reveal_item_in_dir(call);
        } else if (call.command == "open_path") {
            open_path(call);
        } else {
            return false;
        }
        return true;
    }

    // Sends new-window and Ctrl/Shift-clicked web, mail and telephone links to open_url;
    // it watches the top-level document only.
    std::optional<bridge::PluginScript> page_script() const override {
        return bridge::PluginScript{std::string(page_scripts::opener_link_click_script()), true};
    }

private:
    // The scope of one call: the scope values its grants name and the opener's global scope.
    static std::expected<UrlScope, std::string> scope_of(const bridge::CommandCall& call) {
        if (call.gate == nullptr) {
            return UrlScope::from_scopes({}, nullptr);
        }
        return UrlScope::from_scopes(call.gate->command_scope(call.grants),
                                     call.gate->global_scope(kPluginName));
    }

    void open_url(bridge::CommandCall& call) {
        auto url = bridge::require_string(call, "url");
        if (!url) {
            call.responder.reject(Json(url.error()));
            return;
        }
        auto with = bridge::optional_string(call, "with");
        if (!with) {
            call.responder.reject(Json(with.error()));
            return;
        }
        // The gate is read here, on the thread that dispatched the call; the task gets a copy.
        m_pool->spawn([shell = m_shell, responder = call.responder, scope = scope_of(call),
                       url = std::move(*url), with = std::move(*with)] {
            // A scope that cannot be read admits nothing.
            if (!scope || !scope->admits(url, with)) {
                responder.reject(Json(url_refusal(url, with)));
                return;
            }
            // The text goes to the desktop exactly as the page sent it.
            if (auto opened = shell->open_uri(url); !opened) {
                responder.reject(Json(shell_failure_text(opened.error())));
                return;
            }
            responder.respond(Json(nullptr));
        });
    }

    void reveal_item_in_dir(bridge::CommandCall& call) {
        auto paths = bridge::require_string_list(call, "paths", "path string");
        if (!paths) {
            call.responder.reject(Json(paths.error()));
            return;
        }
        m_pool->spawn([shell = m_shell, responder = call.responder, paths = std::move(*paths)] {
            auto groups = group_by_folder(paths);
            if (!groups) {
                responder.reject(Json(groups.error()));
                return;
            }
            for (const auto& group : *groups) {
                std::vector<std::string> uris;
                uris.reserve(group.items.size());
                for (const auto& item : group.items) {
                    uris.push_back(file_uri(item));
                }
                // A file manager that answers but fails is not reported: the request was
                // delivered. Without any file manager the folder itself is opened instead,
                // with whatever the desktop opens folders with.
                auto shown = shell->show_items(uris);
                if (!shown && shown.error().no_file_manager) {
                    (void)shell->open_uri(file_uri(group.folder));
                }
            }
            responder.respond(Json(nullptr));
        });
    }

    // The opener's scope holds no path entries, so every path is refused once its
    // arguments are read.
    void open_path(bridge::CommandCall& call) {
        auto path = bridge::require_string(call, "path");
        if (!path) {
            call.responder.reject(Json(path.error()));
            return;
        }
        auto with = bridge::optional_string(call, "with");
        if (!with) {
            call.responder.reject(Json(with.error()));
            return;
        }
        m_pool->spawn(
            [responder = call.responder, path = std::move(*path), with = std::move(*with)] {
                responder.reject(Json(path_refusal(path, with)));
            });
    }

    // Set once by initialize, before any call; both outlive the plugin.
    host::Shell* m_shell = nullptr;
    bridge::TaskPool* m_pool = nullptr;
};

} // namespace

std::unique_ptr<bridge::Plugin> make_opener_plugin() {
    return std::make_unique<OpenerPlugin>();
}

} // namespace corvane::opener
