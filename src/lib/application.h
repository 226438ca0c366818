// The application as start-up assembles it: the builder that collects the plugins and the
// command handler, and the built application that owns the host, the bridge and the
// plugins, and runs the event loop.
#pragma once

#include <expected>
#include <memory>
#include <string>

#include "bridge/bridge.h"
#include "bridge/command_call.h"
#include "bridge/invoke_key.h"
#include "bridge/plugin.h"
#include "bridge/plugin_registry.h"
#include "bridge/scripts/page_scripts.h"
#include "bridge/task_pool.h"
#include "config/app_context.h"
#include "host/gtk/gtk_host.h"

namespace corvane::app {

class Application;

// Collects what start-up registers before the context exists. Main thread only.
class AppBuilder {
public:
    // Draws the process's invoke key first of all.
    AppBuilder();

    // Appends `plugin` to the builder's list after removing every plugin of the same name.
    void plugin(std::shared_ptr<bridge::Plugin> plugin);
    // Replaces the builder's command handler (by default it handles nothing).
    void invoke_handler(bridge::CommandHandler handler);

    const bridge::InvokeKey& invoke_key() const { return m_invoke_key; }
    const bridge::PluginRegistry& plugins() const { return *m_plugins; }

    // The build step, in order: the page scripts rendered with the invoke key, the host
    // runtime (which probes for the engine), the built-in command groups each initialised
    // as it is registered, the bridge with its channel group, then the builder's plugins
    // initialised in list order.
    std::expected<std::unique_ptr<Application>, std::string> build(config::AppContext context);

private:
    bridge::InvokeKey m_invoke_key;
    std::shared_ptr<bridge::PluginRegistry> m_plugins;
    bridge::CommandHandler m_handler;
};

// The built application. Lives on the main thread until the process ends.
class Application {
public:
    // Runs the event loop; at its ready event every window whose settings say `create` is
    // created. Returns 0 when the last window is destroyed, or the window creation's error.
    std::expected<int, std::string> run();

    host::gtk::GtkRuntime& runtime() { return *m_runtime; }
    const config::AppContext& context() const { return m_context; }

private:
    friend class AppBuilder;
    Application(config::AppContext context, std::unique_ptr<host::gtk::GtkRuntime> runtime);

    std::expected<void, std::string> create_windows();

    const config::AppContext m_context;
    std::unique_ptr<host::gtk::GtkRuntime> m_runtime;
    bridge::TaskPool m_pool;
    std::unique_ptr<bridge::Bridge> m_bridge;
    std::unique_ptr<page_scripts::PageScripts> m_scripts;
};

} // namespace corvane::app
