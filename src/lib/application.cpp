#include "src/lib/application.h"

#include <algorithm>

#include "config/origin.h"

namespace corvane::app {

AppBuilder::AppBuilder() : m_handler([](bridge::CommandCall&) { return false; }) {}

void AppBuilder::plugin(std::shared_ptr<bridge::Plugin> plugin) {
    std::erase_if(m_plugins, [&](const auto& p) { return p->name() == plugin->name(); });
    m_plugins.push_back(std::move(plugin));
}

void AppBuilder::invoke_handler(bridge::CommandHandler handler) {
    m_handler = std::move(handler);
}

std::expected<std::unique_ptr<Application>, std::string>
AppBuilder::build(config::AppContext context) {
    auto runtime = host::gtk::GtkRuntime::create();
    if (!runtime) {
        return std::unexpected(runtime.error());
    }
    std::unique_ptr<Application> app(new Application(std::move(context), std::move(*runtime)));
    app->m_plugins = m_plugins;
    app->m_handler = m_handler;
    bridge::PluginEnv env{*app->m_runtime, app->m_runtime->shell(), app->m_context, app->m_pool};
    for (const auto& plugin : app->m_plugins) {
        if (auto done = plugin->initialize(env); !done) {
            return std::unexpected("failed to initialize plugin `" + std::string(plugin->name()) +
                                   "`: " + done.error());
        }
    }
    return app;
}

Application::Application(config::AppContext context, std::unique_ptr<host::gtk::GtkRuntime> runtime)
    : m_context(std::move(context)), m_runtime(std::move(runtime)) {}

std::expected<int, std::string> Application::run() {
    return m_runtime->run([this] { return create_windows(); });
}

std::expected<void, std::string> Application::create_windows() {
    const config::AppSettings& settings = m_context.settings;
    for (const config::WindowSettings& window : settings.app.windows) {
        if (!window.create) {
            continue;
        }
        auto url = config::resolve_window_url(window.url, settings.build.frontend_dist,
                                              window.use_https_scheme);
        if (!url) {
            return std::unexpected("invalid window url: " + url.error());
        }
        host::gtk::WindowCreation creation;
        creation.url = std::string(url->buffer());
        creation.identifier = settings.identifier;
        creation.icon = m_context.default_window_icon;
        if (auto made = m_runtime->create_window(window, std::move(creation)); !made) {
            return made;
        }
    }
    return {};
}

} // namespace corvane::app
