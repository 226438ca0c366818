// The `webview` plugin: the list of web views and the position and size of one.
#pragma once

#include <memory>

#include "bridge/plugin.h"

namespace corvane::queries {

// The web view query plugin. Its commands run on the task pool and read web view state on
// the main thread; `internal_toggle_devtools` and every unknown name are left unhandled.
std::unique_ptr<bridge::Plugin> make_webview_plugin();

} // namespace corvane::queries
