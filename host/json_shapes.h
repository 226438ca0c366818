// The JSON forms pages receive for positions, sizes, the cursor, monitors, themes and web
// view entries. Keys keep the order written here.
#pragma once

#include <optional>
#include <string>

#include "config/json.h"
#include "host/geometry.h"

namespace corvane::host {

// { "x", "y" }: signed 32-bit integers.
Json position_json(const PhysicalPosition& position);
// { "width", "height" }: unsigned 32-bit integers.
Json size_json(const PhysicalSize& size);
// { "x", "y" }: 64-bit floating-point numbers.
Json cursor_json(const CursorPosition& cursor);
// { "name", "size", "position", "workArea": { "position", "size" }, "scaleFactor" }.
Json monitor_json(const Monitor& monitor);
// A monitor, or null when there is none.
Json monitor_json(const std::optional<Monitor>& monitor);
// "light" or "dark".
Json theme_json(SystemTheme theme);
// { "window_label", "label" }: the holding window's label, then the web view's own.
Json webview_entry_json(const std::string& window_label, const std::string& label);

} // namespace corvane::host
