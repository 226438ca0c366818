// The default window icon that the client compiles in and hands to the host through the
// application context.
#pragma once

#include "config/app_context.h"

namespace corvane::icons {

// The 32 x 32 straight-alpha RGBA pixels (4096 bytes) of the first image of
// "icons/icon.ico", decoded when the client is built. The pixels live in static storage
// for the whole run.
config::WindowIcon default_window_icon();

} // namespace corvane::icons
