// The application as start-up assembles it: the builder that collects the plugins and the
// command handler, and the built application that owns the host and runs the event loop.
#pragma once

#include <expected>
#include <memory>
#include <string>

#include "bridge/command_call.h"
#include "bridge/plugin.h"
#include "bridge/task_pool.h"
#include "config/app_context.h"
#include "host/gtk/gtk_host.h"

namespace corvane::app {

class Application;

// Collects what start-up registers before the context exists. Main thread only.
class AppBuilder {
public:
    AppBuilder();

    // Appends `plugin` after removing every plugin of the same name.
    void plugin(std::shared_ptr<bridge::Plugin> plugin);
    // Replaces the builder's command handler (by default it handles nothing).
    void invoke_handler(bridge::CommandHandler handler);

    const std::vector<std::shared_ptr<bridge::Plugin>>& plugins() const { return m_plugins; }

    // The build step: creates the host runtime (probing for the engine), registers the
    // built-in command groups and initialises the plugins, in that order.
    std::expected<std::unique_ptr<Application>, std::string> build(config::AppContext context);

private:
    std::vector<std::shared_ptr<bridge::Plugin>> m_plugins;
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
    std::vector<std::shared_ptr<bridge::Plugin>> m_plugins;
    bridge::CommandHandler m_handler;
};

} // namespace corvane::app
