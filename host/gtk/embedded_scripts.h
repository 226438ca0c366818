// Page scripts of the GTK host, embedded at build time from the .js files beside them.
#pragma once

#include <string_view>

namespace corvane::host::gtk {

// Defines the frozen global `ipc` object over the engine's message channel.
std::string_view ipc_global_script();

} // namespace corvane::host::gtk
