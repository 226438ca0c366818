// The JSON forms pages receive for positions, sizes, the cursor, monitors, themes and web
// view entries. Keys keep the order written here.
#pragma once

#include <optional>
#include <string>

#include "config/json.h"
#include "host/geometry.h"

namespace corvane::queries {

// { "x", "y" }: signed 32-bit integers.
Json position_json(const host::PhysicalPosition& position);
// { "width", "height" }: unsigned 32-bit integers.
Json size_json(const host::PhysicalSize& size);
// { "x", "y" }: 64-bit floating-point numbers.
Json cursor_json(const host::CursorPosition& cursor);
// { "name", "size", "position", "workArea": { "position", "size" }, "scaleFactor" }.
Json monitor_json(const host::Monitor& monitor);
// A monitor, or null when there is none.
Json monitor_json(const std::optional<host::Monitor>& monitor);
// "light" or "dark".
Json theme_json(host::SystemTheme theme);
// { "window_label", "label" }: the holding window's label, then the web view's own.
Json webview_entry_json(const std::string& window_label, const std::string& label);

} // namespace corvane::queries
