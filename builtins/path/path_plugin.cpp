/*
 * Handles the pages' path commands in one plugin: handle() dispatches on the command name, reads
 * arguments with the bridge's helpers, calls the text functions and answers through the call's
 * responder. initialize() must run before any call, because it builds the folder locator from the
 * injected environment and the identifier in the context's settings. resolve_directory locates a
 * named base folder and joins a page-supplied relative path that may not climb out of it. Text
 * results go through answer(), which also refuses non-UTF-8 text; an unknown command returns false
 * and is left to the bridge.
 */
#include "builtins/path/path_plugin.h"

#include <optional>
#include <string>
#include <string_view>

#include "bridge/args.h"
#include "bridge/scripts/plugin_scripts.h"
#include "config/app_context.h"

namespace corvane::builtins {
namespace {

class PathPlugin final : public bridge::Plugin {
public:
    explicit PathPlugin(PathSources sources) : m_sources(std::move(sources)) {}

    std::string_view name() const override { return "path"; }

    // Uses the identifier from the context, so the application folders are named after it.
    std::expected<void, std::string> initialize(bridge::PluginEnv& env) override {
        m_folders.emplace(m_sources.environment, env.context.settings.identifier);
        return {};
    }

    // `plugins.path` on the bridge object, with this host's separator and delimiter.
    std::optional<bridge::PluginScript> page_script() const override {
        return bridge::PluginScript{page_scripts::path_plugin_script(), true};
    }

    // Returning true means the command was taken, even when it was rejected; only unknown names
    // return false.
    bool handle(bridge::CommandCall& call) override {
        const std::string& cmd = call.command;
        if (cmd == "resolve_directory") {
            resolve_directory(call);
        } else if (cmd == "resolve") {
            auto parts = bridge::require_string_list(call, "paths");
            if (!parts) {
                return reject(call, parts.error());
            }
            // The current folder is read only when no part is absolute.
            answer(call, paths::resolve(*parts, m_sources.current_dir));
        } else if (cmd == "normalize") {
            with_path(call, [](const std::string& p) { return paths::normalize(p); });
        } else if (cmd == "join") {
            auto parts = bridge::require_string_list(call, "paths");
            if (!parts) {
                return reject(call, parts.error());
            }
            answer(call, paths::join(*parts));
        } else if (cmd == "dirname") {
            with_path(call, [](const std::string& p) { return paths::dirname(p); });
        } else if (cmd == "extname") {
            with_path(call, [](const std::string& p) { return paths::extname(p); });
        } else if (cmd == "basename") {
            // A failed read of "ext" rejects the call before the path is read.
            auto suffix = bridge::optional_string(call, "ext");
            if (!suffix) {
                return reject(call, suffix.error());
            }
            // with_path calls the lambda at once, while suffix is still in scope.
            with_path(call, [&](const std::string& p) { return paths::basename(p, *suffix); });
        } else if (cmd == "is_absolute") {
            auto path = bridge::require_string(call, "path");
            if (!path) {
                return reject(call, path.error());
            }
            // Answers a bool directly; no UTF-8 check applies because no text is sent back.
            call.responder.respond(Json(paths::is_absolute(*path)));
        } else {
            return false;
        }
        return true;
    }

private:
    // Returns true so that handle() can reject and report the command as handled in one statement.
    static bool reject(bridge::CommandCall& call, const std::string& text) {
        call.responder.reject(Json(text));
        return true;
    }

    // Folder text from the environment, user-dirs or getcwd can hold any bytes, so a result that
    // is not valid UTF-8 is refused rather than placed in a JSON string.
    static void answer(bridge::CommandCall& call, const paths::TextResult& result) {
        if (!result) {
            call.responder.reject(Json(result.error()));
        } else if (!paths::is_valid_utf8(*result)) {
            call.responder.reject(Json("the path is not valid UTF-8"));
        } else {
            call.responder.respond(Json(*result));
        }
    }

    template <typename F> static void with_path(bridge::CommandCall& call, F&& function) {
        auto path = bridge::require_string(call, "path");
        if (!path) {
            call.responder.reject(Json(path.error()));
            return;
        }
        answer(call, function(*path));
    }

    void resolve_directory(bridge::CommandCall& call) const {
        auto directory = bridge::require_string(call, "directory");
        if (!directory) {
            call.responder.reject(Json(directory.error()));
            return;
        }
        auto relative = bridge::optional_string(call, "path");
        if (!relative) {
            call.responder.reject(Json(relative.error()));
            return;
        }
        // Names must match exactly; "Home" is rejected with an invalid-args error that quotes the
        // value.
        auto which = paths::parse_base_directory(*directory);
        if (!which) {
            call.responder.reject(Json(
                bridge::invalid_args("directory", call.command,
                                     "invalid value: " + bridge::describe_value(Json(*directory)) +
                                         ", expected a base directory name")));
            return;
        }
        std::optional<std::string> base;
        // Without initialize() m_folders is empty, and every directory then answers "unknown
        // path".
        if (m_folders) {
            base = m_folders->locate(*which);
        }
        // Also taken when this desktop does not define the folder, e.g. Runtime with no
        // XDG_RUNTIME_DIR.
        if (!base) {
            call.responder.reject(Json("unknown path"));
            return;
        }
        // A missing path joins as "", which yields the normalised base; with base
        // "/home/u/.config", "a/../b" gives "/home/u/.config/b" and "../x" is refused.
        auto joined = paths::join_inside(*base, relative->value_or(""));
        if (!joined) {
            call.responder.reject(Json(bridge::invalid_args(
                "path", call.command,
                "the path must be relative and stay inside its base directory")));
            return;
        }
        answer(call, *joined);
    }

    PathSources m_sources;
    // Set by initialize(), on the main thread, before any call.
    std::optional<paths::BaseDirectories> m_folders;
};

} // namespace

std::unique_ptr<bridge::Plugin> make_path_plugin(PathSources sources) {
    return std::make_unique<PathPlugin>(std::move(sources));
}

} // namespace corvane::builtins
