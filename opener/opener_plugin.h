// The `opener` plugin: hands web, mail and telephone links to the desktop's default
// handler under the opener's URL scope, and shows files in the file manager.
#pragma once

#include <memory>

#include "bridge/plugin.h"

namespace corvane::opener {

// The plugin, with its link-click page script. Its commands run on the task pool.
std::unique_ptr<bridge::Plugin> make_opener_plugin();

} // namespace corvane::opener
