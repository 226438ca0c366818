/*
 * Builds the JSON objects for geometry, monitors, themes and web view entries. Each object is
 * filled key by key, so keys come out in the order they are written here. monitor_json nests
 * size_json and position_json, both directly and inside a "workArea" object.
 */
#include "host/json_shapes.h"

namespace corvane::host {

Json position_json(const PhysicalPosition& position) {
    Json out = Json::object();
    out["x"] = position.x;
    out["y"] = position.y;
    return out;
}

Json size_json(const PhysicalSize& size) {
    Json out = Json::object();
    out["width"] = size.width;
    out["height"] = size.height;
    return out;
}

Json cursor_json(const CursorPosition& cursor) {
    Json out = Json::object();
    out["x"] = cursor.x;
    out["y"] = cursor.y;
    return out;
}

Json monitor_json(const Monitor& monitor) {
    Json out = Json::object();
    // A monitor without a name still gets a "name" key, set to JSON null rather than left out.
    out["name"] = monitor.name ? Json(*monitor.name) : Json(nullptr);
    out["size"] = size_json(monitor.size);
    out["position"] = position_json(monitor.position);
    Json work_area = Json::object();
    work_area["position"] = position_json(monitor.work_area_position);
    work_area["size"] = size_json(monitor.work_area_size);
    // The work area is built as its own object and then moved in as one nested value.
    out["workArea"] = std::move(work_area);
    out["scaleFactor"] = monitor.scale_factor;
    return out;
}

Json monitor_json(const std::optional<Monitor>& monitor) {
    // An empty optional gives null, so callers can pass a lookup result straight through.
    return monitor ? monitor_json(*monitor) : Json(nullptr);
}

Json theme_json(SystemTheme theme) {
    // Any theme other than Dark maps to "light".
    return theme == SystemTheme::Dark ? Json("dark") : Json("light");
}

Json webview_entry_json(const std::string& window_label, const std::string& label) {
    Json out = Json::object();
    out["window_label"] = window_label;
    out["label"] = label;
    return out;
}

} // namespace corvane::host
