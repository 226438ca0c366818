/*
 * Maps host window events to page emissions, each with a prefixed event name, a target and a JSON
 * payload. Most kinds go to the native window of the event's label. Drag kinds go to every
 * listener of that label when the window holds a single web view of the same label. The two
 * creation kinds go to any listener, and a replaced document produces nothing. Close requests have
 * their own constructor.
 */
#include "events/window_events.h"

#include "events/event_name.h"
#include "host/json_shapes.h"

namespace corvane::events {
namespace {

using Kind = host::WindowEvent::Kind;

std::string event_name(std::string_view suffix) {
    std::string name(kWindowEventPrefix);
    name += suffix;
    return name;
}

// Drag positions are fractional in the payload, though the host reports whole pixels.
Json drag_position_json(const host::PhysicalPosition& position) {
    Json out = Json::object();
    // Casting to double makes the dump print -20.0 rather than -20.
    out["x"] = static_cast<double>(position.x);
    out["y"] = static_cast<double>(position.y);
    return out;
}

Json label_json(const std::string& label) {
    Json out = Json::object();
    out["label"] = label;
    return out;
}

} // namespace

std::optional<Emission> emission_for(const host::WindowEvent& event, bool single_webview_window) {
    const NativeWindow window{event.window_label};
    // The drag target is chosen once here: AnyLabel of the window label when the flag is set,
    // otherwise the NativeWindow itself.
    const EmissionTarget drag_target =
        single_webview_window ? EmissionTarget(EventAddressee::any_label(event.window_label))
                              : EmissionTarget(window);
    switch (event.kind) {
    case Kind::Resized:
        return Emission{event_name("resize"), window, host::size_json(event.size)};
    case Kind::Moved:
        return Emission{event_name("move"), window, host::position_json(event.position)};
    case Kind::Focused:
        // A nullptr payload dumps as "null".
        return Emission{event_name("focus"), window, nullptr};
    case Kind::Blurred:
        return Emission{event_name("blur"), window, nullptr};
    case Kind::ScaleChanged: {
        Json payload = Json::object();
        payload["scaleFactor"] = event.scale_factor;
        payload["size"] = host::size_json(event.size);
        return Emission{event_name("scale-change"), window, std::move(payload)};
    }
    case Kind::ThemeChanged:
        return Emission{event_name("theme-changed"), window, host::theme_json(event.theme)};
    case Kind::DragEnter:
    case Kind::DragDrop: {
        Json payload = Json::object();
        payload["paths"] = event.paths;
        payload["position"] = drag_position_json(event.position);
        // Enter and drop share the paths-and-position payload and differ only in name. Drag-over
        // carries the position alone.
        return Emission{event_name(event.kind == Kind::DragEnter ? "drag-enter" : "drag-drop"),
                        drag_target, std::move(payload)};
    }
    case Kind::DragOver: {
        Json payload = Json::object();
        payload["position"] = drag_position_json(event.position);
        return Emission{event_name("drag-over"), drag_target, std::move(payload)};
    }
    case Kind::DragLeave:
        return Emission{event_name("drag-leave"), drag_target, nullptr};
    case Kind::Destroyed:
        return Emission{event_name("destroyed"), window, nullptr};
    case Kind::Created:
        return Emission{event_name("window-created"), EventAddressee::any(),
                        label_json(event.window_label)};
    case Kind::WebviewCreated:
        // WebviewCreated reports the web view's label, not the window's.
        return Emission{event_name("webview-created"), EventAddressee::any(),
                        label_json(event.webview_label)};
    case Kind::DocumentReplaced:
        return std::nullopt;
    }
    // Reached only for a kind value outside the listed enumerators.
    return std::nullopt;
}

Emission close_requested_emission(const std::string& window_label) {
    // Close requests always target the native window and carry a null payload.
    return Emission{std::string(kCloseRequestedEvent), NativeWindow{window_label}, nullptr};
}

} // namespace corvane::events
