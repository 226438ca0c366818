// The plugins the bridge routes `plugin:<name>|<command>` calls to, in registration order
// (which is also the order of their page scripts and of their initialisation). Filled and
// read on the main thread.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/plugin.h"

namespace corvane::bridge {

class PluginRegistry {
public:
    // Appends `plugin`, first removing any plugin of the same name.
    void add(std::shared_ptr<Plugin> plugin);
    // The plugin of that name, or null.
    Plugin* find(std::string_view name) const;
    const std::vector<std::shared_ptr<Plugin>>& plugins() const { return m_plugins; }

    // Initialises every plugin in order; stops at the first failure with
    // "failed to initialize plugin `{name}`: {error}".
    std::expected<void, std::string> initialize(PluginEnv& env);

    // The page scripts of the plugins that have one, in order.
    std::vector<PluginScript> page_scripts() const;

private:
    std::vector<std::shared_ptr<Plugin>> m_plugins;
};

} // namespace corvane::bridge
