// The plugin interface: a named command handler with an optional page script and an
// initialisation step, and what a plugin is initialised with.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/command_call.h"
#include "host/host.h"

namespace corvane::config {
struct AppContext;
}

namespace corvane::bridge {

class TaskPool;

// What the running application offers a plugin. Everything outlives every plugin.
struct PluginEnv {
    host::Runtime& runtime;
    host::Shell& shell;
    const config::AppContext& context;
    TaskPool& pool;
};

// A page script a plugin adds to every document, wrapped by the page-script renderer.
struct PluginScript {
    std::string source;
    bool top_frame_only = true;
};

class Plugin {
public:
    virtual ~Plugin() = default;

    // The name in command keys: `plugin:<name>|<command>`.
    virtual std::string_view name() const = 0;
    // Initialised once, in registration order, when the application is built.
    virtual std::expected<void, std::string> initialize(PluginEnv& /*env*/) { return {}; }
    // Handles one call (the command name is `call.command`); see CommandHandler.
    virtual bool handle(CommandCall& call) = 0;
    virtual std::optional<PluginScript> page_script() const { return std::nullopt; }
};

} // namespace corvane::bridge
