// The events the native side emits for its windows and web views: their names, whom they
// are for and their payloads, made from what the host reports.
#pragma once

#include <optional>
#include <string>

#include "config/json.h"
#include "events/event_addressee.h"
#include "host/host.h"

namespace corvane::events {

// One emission: the event name, whom it is for, and the payload (null for none).
struct Emission {
    std::string event;
    EmissionTarget target;
    Json payload;
};

// The name of the event delivered when the user asks to close a window.
inline constexpr std::string_view kCloseRequestedEvent = "trellis://close-requested";

// The emission a host event becomes; nothing for host events that pages do not see (a
// replaced document). `single_webview_window` says that the event's window holds exactly
// one web view, of the window's own label: drag events are then addressed to every
// listener of that label, otherwise to the window itself like the other window events.
std::optional<Emission> emission_for(const host::WindowEvent& event, bool single_webview_window);

// The emission of a close request for the window.
Emission close_requested_emission(const std::string& window_label);

} // namespace corvane::events
