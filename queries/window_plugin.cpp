#include "queries/window_plugin.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "bridge/args.h"
#include "bridge/scripts/plugin_scripts.h"
#include "host/json_shapes.h"
#include "queries/main_thread_query.h"

namespace corvane::queries {
namespace {

// The rejection when a label names nothing (or the calling page's one has gone).
constexpr std::string_view kWindowNotFound = "window not found";

using BoolRead = bool (host::Window::*)() const;
using PositionRead = host::PhysicalPosition (host::Window::*)() const;
using SizeRead = host::PhysicalSize (host::Window::*)() const;

// Queries that read one value of the named window.
struct Title {};
struct ScaleFactor {};
struct Theme {};
struct CurrentMonitor {};
struct CursorPosition {};
struct ToggleMaximize {};
// Queries about the monitors; they still name a window, which must exist.
struct PrimaryMonitor {};
struct AvailableMonitors {};
struct MonitorFromPoint {};
// The one query without a window argument.
struct AllWindows {};

using WindowQuery = std::variant<BoolRead, PositionRead, SizeRead, Title, ScaleFactor, Theme,
                                 CurrentMonitor, CursorPosition, ToggleMaximize, PrimaryMonitor,
                                 AvailableMonitors, MonitorFromPoint, AllWindows>;

// The commands this plugin serves. `activity_name` and `scene_identifier` are permitted
// but have no meaning on this desktop, so they are deliberately absent.
const std::array<std::pair<std::string_view, WindowQuery>, 26> kQueries{{
    {"title", Title{}},
    {"scale_factor", ScaleFactor{}},
    {"inner_position", &host::Window::inner_position},
    {"outer_position", &host::Window::outer_position},
    {"inner_size", &host::Window::inner_size},
    {"outer_size", &host::Window::outer_size},
    {"is_always_on_top", &host::Window::is_always_on_top},
    {"is_closable", &host::Window::is_closable},
    {"is_decorated", &host::Window::is_decorated},
    {"is_enabled", &host::Window::is_enabled},
    {"is_focused", &host::Window::is_focused},
    {"is_fullscreen", &host::Window::is_fullscreen},
    {"is_maximizable", &host::Window::is_maximizable},
    {"is_maximized", &host::Window::is_maximized},
    {"is_minimizable", &host::Window::is_minimizable},
    {"is_minimized", &host::Window::is_minimized},
    {"is_resizable", &host::Window::is_resizable},
    {"is_visible", &host::Window::is_visible},
    {"theme", Theme{}},
    {"current_monitor", CurrentMonitor{}},
    {"primary_monitor", PrimaryMonitor{}},
    {"monitor_from_point", MonitorFromPoint{}},
    {"available_monitors", AvailableMonitors{}},
    {"cursor_position", CursorPosition{}},
    {"get_all_windows", AllWindows{}},
    {"internal_toggle_maximize", ToggleMaximize{}},
}};

struct Point {
    double x = 0;
    double y = 0;
};

// Reads (or, for the toggle, changes) the window and gives the answer. Main thread.
class WindowRead {
public:
    WindowRead(host::Runtime& runtime, host::Window& window, Point point)
        : m_runtime(runtime), m_window(window), m_point(point) {}

    Json operator()(BoolRead read) const { return (m_window.*read)(); }
    Json operator()(PositionRead read) const { return host::position_json((m_window.*read)()); }
    Json operator()(SizeRead read) const { return host::size_json((m_window.*read)()); }
    Json operator()(Title) const { return m_window.title(); }
    Json operator()(ScaleFactor) const { return m_window.scale_factor(); }
    Json operator()(Theme) const { return host::theme_json(m_window.theme()); }
    Json operator()(CurrentMonitor) const { return host::monitor_json(m_window.current_monitor()); }
    Json operator()(CursorPosition) const { return host::cursor_json(m_window.cursor_position()); }
    Json operator()(PrimaryMonitor) const {
        return host::monitor_json(m_runtime.primary_monitor());
    }
    Json operator()(MonitorFromPoint) const {
        return host::monitor_json(m_runtime.monitor_from_point(m_point.x, m_point.y));
    }
    Json operator()(AvailableMonitors) const {
        Json out = Json::array();
        for (const auto& monitor : m_runtime.monitors()) {
            out.push_back(host::monitor_json(monitor));
        }
        return out;
    }
    // A window the user cannot resize is left alone; otherwise a maximised window is
    // restored and any other is maximised when it may be.
    Json operator()(ToggleMaximize) const {
        if (m_window.is_resizable()) {
            if (m_window.is_maximized()) {
                m_window.unmaximize();
            } else if (m_window.is_maximizable()) {
                m_window.maximize();
            }
        }
        return nullptr;
    }
    Json operator()(AllWindows) const { return m_runtime.window_labels(); }

private:
    host::Runtime& m_runtime;
    host::Window& m_window;
    Point m_point;
};

// Decodes the arguments (pool thread) and builds the main-thread read.
std::expected<MainThreadRead, std::string> decode(const bridge::CommandCall& call,
                                                  WindowQuery query) {
    if (std::holds_alternative<AllWindows>(query)) {
        return [](host::Runtime& runtime) -> QueryResult { return Json(runtime.window_labels()); };
    }
    auto label = bridge::optional_string(call, "label");
    if (!label) {
        return std::unexpected(label.error());
    }
    Point point;
    if (std::holds_alternative<MonitorFromPoint>(query)) {
        auto x = bridge::require_f64(call, "x");
        if (!x) {
            return std::unexpected(x.error());
        }
        auto y = bridge::require_f64(call, "y");
        if (!y) {
            return std::unexpected(y.error());
        }
        point = {*x, *y};
    }
    // Absent or null names the window of the calling page.
    std::string window_label = label->value_or(call.window_label);
    return [query, point,
            window_label = std::move(window_label)](host::Runtime& runtime) -> QueryResult {
        auto window = runtime.window(window_label);
        if (!window) {
            return std::unexpected(std::string(kWindowNotFound));
        }
        return std::visit(WindowRead(runtime, *window, point), query);
    };
}

class WindowPlugin final : public bridge::Plugin {
public:
    std::string_view name() const override { return "window"; }

    std::expected<void, std::string> initialize(bridge::PluginEnv& env) override {
        m_runtime = &env.runtime;
        m_pool = &env.pool;
        return {};
    }

    bool handle(bridge::CommandCall& call) override {
        auto it = std::find_if(kQueries.begin(), kQueries.end(),
                               [&](const auto& entry) { return entry.first == call.command; });
        if (it == kQueries.end()) {
            return false;
        }
        WindowQuery query = it->second;
        answer_from_main_thread(*m_pool, *m_runtime, call,
                                [query](const bridge::CommandCall& c) { return decode(c, query); });
        return true;
    }

    // The drag-region script: presses in marked regions move or maximise the window.
    std::optional<bridge::PluginScript> page_script() const override {
        return bridge::PluginScript{std::string(page_scripts::drag_region_script()), true};
    }

private:
    // Set once by initialize; both outlive the plugin.
    host::Runtime* m_runtime = nullptr;
    bridge::TaskPool* m_pool = nullptr;
};

} // namespace

std::unique_ptr<bridge::Plugin> make_window_plugin() {
    return std::make_unique<WindowPlugin>();
}

} // namespace corvane::queries
