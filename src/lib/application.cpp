/*
 * Assembles and runs the application. AppBuilder gathers caller plugins and a fallback command
 * handler. build then checks the context, creates the GTK runtime and page scripts, registers and
 * initialises the built-in command groups, creates the bridge, and only then initialises the
 * caller's plugins. Application::run hands create_windows to the runtime's run loop, which opens
 * each configured window with its URL, icon, page scripts and bridge handlers. Failures come back
 * as error strings in std::expected.
 */
#include "src/lib/application.h"

#include "appinfo/app_plugin.h"
#include "builtins/image/image_plugin.h"
#include "builtins/menu/menu_plugin.h"
#include "builtins/path/path_plugin.h"
#include "builtins/resources/resource_table.h"
#include "builtins/resources/resources_plugin.h"
#include "config/origin.h"
#include "events/event_plugin.h"
#include "queries/webview_plugin.h"
#include "queries/window_plugin.h"

namespace corvane::app {

// The invoke key is generated once per builder and shared by the page scripts and the bridge. The
// default handler returns false, so commands that no plugin serves stay unhandled.
AppBuilder::AppBuilder()
    : m_invoke_key(bridge::InvokeKey::generate()),
      m_plugins(std::make_shared<bridge::PluginRegistry>()),
      m_handler([](bridge::CommandCall&) { return false; }) {}

void AppBuilder::plugin(std::shared_ptr<bridge::Plugin> plugin) {
    m_plugins->add(std::move(plugin));
}

void AppBuilder::invoke_handler(bridge::CommandHandler handler) {
    m_handler = std::move(handler);
}

std::expected<std::unique_ptr<Application>, std::string>
AppBuilder::build(config::AppContext context) {
    // A context without an authority fails before any runtime is created.
    if (!context.authority) {
        return std::unexpected(std::string("the application context holds no permissions"));
    }
    auto runtime = host::gtk::GtkRuntime::create();
    if (!runtime) {
        return std::unexpected(runtime.error());
    }
    std::unique_ptr<Application> app(new Application(std::move(context), std::move(*runtime)));
    page_scripts::PageScriptOptions script_options;
    script_options.freeze_prototype = app->m_context.settings.app.security.freeze_prototype;
    app->m_scripts =
        std::make_unique<page_scripts::PageScripts>(m_invoke_key.text(), script_options);
    bridge::PluginEnv env{*app->m_runtime, app->m_runtime->shell(), app->m_context, app->m_pool};

    // The builder's plugins keep their place ahead of the built-in groups (their page
    // scripts come first) but are initialised after them.
    std::vector<std::shared_ptr<bridge::Plugin>> registered = m_plugins->plugins();

    // The built-in command groups, in their order, each initialised as it is registered.
    // The resources table is shared by every group that hands out resources.
    auto resources = std::make_shared<builtins::ResourceTable>();
    std::shared_ptr<bridge::Plugin> builtin_groups[] = {
        builtins::make_path_plugin(),
        events::make_event_plugin(),
        queries::make_window_plugin(),
        queries::make_webview_plugin(),
        appinfo::make_app_plugin(),
        builtins::make_resources_plugin(resources),
        builtins::make_image_plugin(resources),
        builtins::make_menu_plugin(resources),
    };
    // Each group is initialised before it is added, so a group that fails is never registered and
    // build stops there.
    for (auto& group : builtin_groups) {
        if (auto done = group->initialize(env); !done) {
            return std::unexpected("failed to initialize plugin `" + std::string(group->name()) +
                                   "`: " + done.error());
        }
        // Groups are added after registered was copied, so that copy holds only the builder's own
        // plugins.
        m_plugins->add(std::move(group));
    }

    // The bridge shares the registry pointer, so it sees both the caller's plugins and the
    // built-in groups.
    app->m_bridge = std::make_unique<bridge::Bridge>(m_invoke_key, app->m_context.authority,
                                                     m_handler, m_plugins, *app->m_runtime,
                                                     app->m_context.settings.build.frontend_dist);

    // Caller plugins are initialised only after the bridge exists; the first failure ends the
    // build.
    for (const auto& plugin : registered) {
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
    // Windows whose create flag is false are skipped; a bad URL on any other window stops the
    // loop.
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
        // This host gives each window one web view, named like the window.
        creation.webview.scripts =
            m_scripts->for_webview(window.label, window.label, m_bridge->plugins()->page_scripts());
        creation.webview.ipc_handler = m_bridge->protocol_handler();
        creation.webview.message_handler = m_bridge->message_handler();
        // The first window that fails ends the loop, and the windows after it are not created.
        if (auto made = m_runtime->create_window(window, std::move(creation)); !made) {
            return made;
        }
    }
    return {};
}

} // namespace corvane::app
