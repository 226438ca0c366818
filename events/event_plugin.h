// The event plugin (`plugin:event|listen`, `unlisten`, `emit`, `emit_to`) and the events
// the native side emits for its windows: it keeps the native listener records, delivers
// events to the pages that listen, and decides whether a close request is kept open.
#pragma once

#include <memory>

#include "bridge/plugin.h"

namespace corvane::events {

// The plugin named "event". Initialising it installs its handlers for the host's window
// events and close requests.
std::unique_ptr<bridge::Plugin> make_event_plugin();

} // namespace corvane::events
