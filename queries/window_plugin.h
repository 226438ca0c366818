// The `window` plugin: the window, monitor and cursor queries pages may make, and the
// maximise toggle that a double press in a drag region asks for.
#pragma once

#include <memory>

#include "bridge/plugin.h"

namespace corvane::queries {

// The window query plugin. Its commands run on the task pool and read window state on the
// main thread; `activity_name`, `scene_identifier` and every unknown name are left
// unhandled.
std::unique_ptr<bridge::Plugin> make_window_plugin();

} // namespace corvane::queries
