// The definition of a window: every field of the settings' window record with the
// compiled value of the one window this client shows.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include <boost/url/url.hpp>

namespace corvane::config {

// The three forms of a window address.
struct ExternalUrl {
    // resolve_window_url returns this URL unchanged, ignoring the frontend and the https flag.
    boost::urls::url url;
};
struct AppPath {
    std::string path;
};
struct CustomProtocolUrl {
    boost::urls::url url;
};
using WindowUrl = std::variant<ExternalUrl, AppPath, CustomProtocolUrl>;

struct LogicalSize {
    double width = 0;
    double height = 0;
    // The defaulted == compares the doubles exactly, member by member.
    bool operator==(const LogicalSize&) const = default;
};

struct LogicalPosition {
    double x = 0;
    double y = 0;
    bool operator==(const LogicalPosition&) const = default;
};

// Either a plain on/off flag or a margin to keep the window inside the work area.
using PreventOverflow = std::variant<bool, LogicalSize>;

enum class Theme { Light, Dark };
enum class TitleBarStyle { Visible, Transparent, Overlay };
enum class BackgroundThrottling { Disabled, Suspend, Throttle };
enum class ScrollBarStyle { Default, FluentOverlay };

struct Color {
    // Each channel is eight bits, 0 to 255. All of them start at 0, so a default Color is fully
    // transparent black.
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 0;
    bool operator==(const Color&) const = default;
};

// Visual effects behind a transparent window; no window here sets any.
struct WindowEffects {
    std::string effects;
    std::optional<std::string> state;
    std::optional<double> radius;
    std::optional<Color> color;
};

// The initialisers are the defaults for any window record. main_window_settings starts from them
// and changes a few: the tests see title "Corvane" and size 1280 by 800 in place of 800 by 600.
struct WindowSettings {
    std::string label = "main";
    bool create = true;
    // The default address is the application path "index.html", which resolves to the base address
    // itself.
    WindowUrl url = AppPath{"index.html"};
    std::optional<std::string> user_agent;
    bool drag_drop_enabled = true;
    bool center = false;
    // Unset in the compiled main window, which gives it no fixed position.
    std::optional<double> x;
    std::optional<double> y;
    double width = 800;
    double height = 600;
    std::optional<double> min_width;
    std::optional<double> min_height;
    std::optional<double> max_width;
    std::optional<double> max_height;
    std::optional<PreventOverflow> prevent_overflow;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    std::string title;
    bool fullscreen = false;
    bool focus = true;
    bool focusable = true;
    bool transparent = false;
    bool maximized = false;
    bool visible = true;
    bool decorations = true;
    bool always_on_bottom = false;
    bool always_on_top = false;
    bool visible_on_all_workspaces = false;
    bool content_protected = false;
    bool skip_taskbar = false;
    std::optional<std::string> window_classname;
    std::optional<Theme> theme;
    TitleBarStyle title_bar_style = TitleBarStyle::Visible;
    std::optional<LogicalPosition> traffic_light_position;
    bool hidden_title = false;
    bool accept_first_mouse = false;
    std::optional<std::string> tabbing_identifier;
    std::optional<std::string> additional_browser_args;
    bool shadow = true;
    std::optional<WindowEffects> window_effects;
    bool incognito = false;
    std::optional<std::string> parent;
    // Parsed URL rather than text; unset for the main window.
    std::optional<boost::urls::url> proxy_url;
    bool zoom_hotkeys_enabled = false;
    bool browser_extensions_enabled = false;
    // False for the main window. When no frontend URL is set, resolve_window_url's flag of this
    // name chooses https over http for the internal origin.
    bool use_https_scheme = false;
    // An optional bool, so "unset" stays distinct from an explicit false.
    std::optional<bool> devtools;
    std::optional<Color> background_color;
    std::optional<BackgroundThrottling> background_throttling;
    bool javascript_disabled = false;
    bool allow_link_preview = true;
    bool disable_input_accessory_view = false;
    std::optional<std::string> data_directory;
    // Exactly sixteen bytes when set, fixed by the array type.
    std::optional<std::array<std::uint8_t, 16>> data_store_identifier;
    ScrollBarStyle scroll_bar_style = ScrollBarStyle::Default;
    std::optional<std::string> activity_name;
    std::optional<std::string> created_by_activity_name;
    std::optional<std::string> requested_by_scene_identifier;
    bool general_autofill_enabled = true;
};

// The compiled definition of the main window.
WindowSettings main_window_settings();

} // namespace corvane::config
