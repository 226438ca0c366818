/*
 * Turns host geometry and state values into the JSON objects pages receive. Each function builds a
 * fresh object and fills its keys in a fixed order. monitor_json puts together the position and
 * size builders, nesting the work area under its own key.
 */
#include "queries/json_shapes.h"

namespace corvane::queries {

Json position_json(const host::PhysicalPosition& position) {
    Json out = Json::object();
    out["x"] = position.x;
    out["y"] = position.y;
    return out;
}

Json size_json(const host::PhysicalSize& size) {
    Json out = Json::object();
    out["width"] = size.width;
    out["height"] = size.height;
    return out;
}

Json cursor_json(const host::CursorPosition& cursor) {
    Json out = Json::object();
    out["x"] = cursor.x;
    out["y"] = cursor.y;
    return out;
}

Json monitor_json(const host::Monitor& monitor) {
    Json out = Json::object();
    // A monitor without a name gives JSON null rather than leaving the key out.
    out["name"] = monitor.name ? Json(*monitor.name) : Json(nullptr);
    out["size"] = size_json(monitor.size);
    out["position"] = position_json(monitor.position);
    Json work_area = Json::object();
    work_area["position"] = position_json(monitor.work_area_position);
    work_area["size"] = size_json(monitor.work_area_size);
    out["workArea"] = std::move(work_area);
    out["scaleFactor"] = monitor.scale_factor;
    return out;
}

Json monitor_json(const std::optional<host::Monitor>& monitor) {
    // An empty optional gives null, so a page can tell "no monitor" apart from an error.
    return monitor ? monitor_json(*monitor) : Json(nullptr);
}

Json theme_json(host::SystemTheme theme) {
    // Any theme value other than Dark comes out as "light".
    return theme == host::SystemTheme::Dark ? Json("dark") : Json("light");
}

Json webview_entry_json(const std::string& window_label, const std::string& label) {
    Json out = Json::object();
    out["window_label"] = window_label;
    out["label"] = label;
    return out;
}

} // namespace corvane::queries
