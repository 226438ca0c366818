// The page scripts of the plugins that have one, as the plugins offer them (unwrapped;
// PageScripts wraps them when it lists a web view's start-up scripts).
#pragma once

#include <string>
#include <string_view>

#include "bridge/scripts/page_scripts.h"

namespace corvane::page_scripts {

// The opener's link-click script: new-window and Ctrl/Shift-clicked web, mail and telephone
// links go to `plugin:opener|open_url`.
std::string_view opener_link_click_script();

// The path plugin's script: `plugins.path` with the host's separator and delimiter.
std::string path_plugin_script(const HostFacts& host = gtk_host_facts());

// The event plugin's script: the event-plugin object with `unregisterListener`.
std::string_view event_plugin_script();

// The window plugin's drag-region script.
std::string_view drag_region_script();

} // namespace corvane::page_scripts
