// The event plugin (`plugin:event|listen`, `unlisten`, `emit`, `emit_to`) and the events
// the native side emits for its windows: it keeps the native listener records, delivers
// events to the pages that listen, and decides whether a close request is kept open.
//
// A web view's listener records belong to the document that made them. When the host
// reports that the web view's top-level document was replaced (a navigation or a reload),
// the records are forgotten: the new document starts with an empty listener table, so it
// receives only the events it listens for itself, and a listener of the old document for
// the close request can no longer keep the window open. A listen call that the old
// document made but that is carried out after the replacement records nothing and is
// refused with "webview not found".
#pragma once

#include <memory>

#include "bridge/plugin.h"

namespace corvane::events {

// The plugin named "event". Initialising it installs its handlers for the host's window
// events and close requests.
std::unique_ptr<bridge::Plugin> make_event_plugin();

} // namespace corvane::events
