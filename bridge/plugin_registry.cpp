/*
 * Keeps plugins in a vector in registration order. Lookup is a linear scan by name, and
 * initialisation and page-script collection walk the same order.
 */
#include "bridge/plugin_registry.h"

#include <algorithm>

namespace corvane::bridge {

void PluginRegistry::add(std::shared_ptr<Plugin> plugin) {
    // Replacing a plugin removes the old one's position, so the new plugin moves to the end of the
    // order.
    std::erase_if(m_plugins, [&](const auto& p) { return p->name() == plugin->name(); });
    m_plugins.push_back(std::move(plugin));
}

Plugin* PluginRegistry::find(std::string_view name) const {
    auto it = std::ranges::find_if(m_plugins, [&](const auto& p) { return p->name() == name; });
    return it == m_plugins.end() ? nullptr : it->get();
}

std::expected<void, std::string> PluginRegistry::initialize(PluginEnv& env) {
    for (const auto& plugin : m_plugins) {
        // Plugins after the failing one are left uninitialised.
        if (auto ok = plugin->initialize(env); !ok) {
            return std::unexpected("failed to initialize plugin `" + std::string(plugin->name()) +
                                   "`: " + ok.error());
        }
    }
    return {};
}

std::vector<PluginScript> PluginRegistry::page_scripts() const {
    std::vector<PluginScript> scripts;
    for (const auto& plugin : m_plugins) {
        if (auto script = plugin->page_script()) {
            scripts.push_back(std::move(*script));
        }
    }
    return scripts;
}

} // namespace corvane::bridge
