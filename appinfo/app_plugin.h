// The `app` plugin: what pages may ask about the running client (name, version,
// identifier, platform version, package format, multi-window support).
#pragma once

#include <memory>
#include <string_view>

#include "bridge/plugin.h"

namespace corvane::appinfo {

// The platform's own version text, answered by `trellis_version`.
inline constexpr std::string_view kPlatformVersion = "1.0.0";

// The application-information plugin. Its answers come from the application context it
// is initialised with; every other command name is left unhandled.
std::unique_ptr<bridge::Plugin> make_app_plugin();

} // namespace corvane::appinfo
