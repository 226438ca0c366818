// Start-up: the program's spine, from the first random bytes to the running event loop.
#pragma once

#include "config/app_context.h"
#include "src/lib/context_thread.h"

namespace corvane::app {

// The stderr line's prefix when building the application fails.
inline constexpr std::string_view kBuildFailedPrefix = "error while running the application: ";
// The stderr line's prefix when creating the windows at the loop's ready event fails.
inline constexpr std::string_view kSetupFailedPrefix = "Failed to setup app: ";

// The compiled-in context of this executable: the settings for its frontend origin, the
// permission authority and the default window icon.
config::AppContext generated_context();

// Starts the application with the compiled-in context and runs it. Never returns: the
// process ends with status 0 once the last window is destroyed, or with status 101 after
// one line on the standard error stream when start-up fails.
void start_application();

// As above with another context builder (tests make it fail).
void start_application(const ContextBuilder& build_context);

} // namespace corvane::app
