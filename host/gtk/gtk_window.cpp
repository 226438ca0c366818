#include "host/gtk/gtk_window.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace corvane::host::gtk {
namespace {

std::int32_t physical(double logical, int scale) {
    return static_cast<std::int32_t>(std::lround(logical * scale));
}

std::uint32_t physical_length(double logical, int scale) {
    return static_cast<std::uint32_t>(std::max<long>(0, std::lround(logical * scale)));
}

bool ends_with_dark(std::string_view name) {
    constexpr std::string_view kSuffix = "dark";
    if (name.size() < kSuffix.size() + 1) {
        return false;
    }
    std::string_view tail = name.substr(name.size() - kSuffix.size());
    char sep = name[name.size() - kSuffix.size() - 1];
    return (sep == '-' || sep == ':' || sep == '_') &&
           g_ascii_strncasecmp(tail.data(), kSuffix.data(), kSuffix.size()) == 0;
}

GdkDevice* pointer_device(GtkWidget* widget) {
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(widget));
    return seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
}

} // namespace

WindowEvent window_event(WindowEvent::Kind kind, std::string label) {
    WindowEvent event{kind, std::move(label), {}, {}, 1.0, SystemTheme::Light, {}, {}};
    return event;
}

Monitor describe_monitor(GdkMonitor* monitor) {
    Monitor out;
    if (const char* model = gdk_monitor_get_model(monitor); model != nullptr) {
        out.name = model;
    }
    int scale = gdk_monitor_get_scale_factor(monitor);
    GdkRectangle geometry;
    gdk_monitor_get_geometry(monitor, &geometry);
    GdkRectangle work;
    gdk_monitor_get_workarea(monitor, &work);
    out.size = {physical_length(geometry.width, scale), physical_length(geometry.height, scale)};
    out.position = {physical(geometry.x, scale), physical(geometry.y, scale)};
    out.work_area_size = {physical_length(work.width, scale), physical_length(work.height, scale)};
    out.work_area_position = {physical(work.x, scale), physical(work.y, scale)};
    out.scale_factor = scale;
    return out;
}

SystemTheme current_theme() {
    GtkSettings* settings = gtk_settings_get_default();
    if (settings == nullptr) {
        return SystemTheme::Light;
    }
    gboolean prefer_dark = FALSE;
    gchar* theme_name = nullptr;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name",
                 &theme_name, nullptr);
    GCharPtr name(theme_name);
    bool dark = prefer_dark || (name.get() != nullptr && ends_with_dark(name.get()));
    return dark ? SystemTheme::Dark : SystemTheme::Light;
}

GtkHostWindow::GtkHostWindow(GtkWidget* window, const config::WindowSettings& settings)
    : m_window(GObjectPtr<GtkWidget>::ref(window)), m_label(settings.label),
      m_maximizable(settings.maximizable), m_minimizable(settings.minimizable) {}

GdkWindowState GtkHostWindow::gdk_state() const {
    GdkWindow* gdk_window = gtk_widget_get_window(m_window.get());
    return gdk_window != nullptr ? gdk_window_get_state(gdk_window) : GdkWindowState{};
}

std::string GtkHostWindow::title() const {
    const char* title = m_destroyed ? nullptr : gtk_window_get_title(widget());
    return title != nullptr ? title : "";
}

double GtkHostWindow::scale_factor() const {
    return m_destroyed ? 1.0 : gtk_widget_get_scale_factor(m_window.get());
}

PhysicalPosition GtkHostWindow::inner_position() const {
    GdkWindow* gdk_window = m_destroyed ? nullptr : gtk_widget_get_window(m_window.get());
    if (gdk_window == nullptr) {
        return {};
    }
    int x = 0;
    int y = 0;
    gdk_window_get_origin(gdk_window, &x, &y);
    int scale = gtk_widget_get_scale_factor(m_window.get());
    return {physical(x, scale), physical(y, scale)};
}

PhysicalPosition GtkHostWindow::outer_position() const {
    GdkWindow* gdk_window = m_destroyed ? nullptr : gtk_widget_get_window(m_window.get());
    if (gdk_window == nullptr) {
        return {};
    }
    GdkRectangle frame;
    gdk_window_get_frame_extents(gdk_window, &frame);
    int scale = gtk_widget_get_scale_factor(m_window.get());
    return {physical(frame.x, scale), physical(frame.y, scale)};
}

PhysicalSize GtkHostWindow::inner_size() const {
    if (m_destroyed) {
        return {};
    }
    int width = 0;
    int height = 0;
    gtk_window_get_size(widget(), &width, &height);
    int scale = gtk_widget_get_scale_factor(m_window.get());
    return {physical_length(width, scale), physical_length(height, scale)};
}

PhysicalSize GtkHostWindow::outer_size() const {
    GdkWindow* gdk_window = m_destroyed ? nullptr : gtk_widget_get_window(m_window.get());
    if (gdk_window == nullptr) {
        return inner_size();
    }
    GdkRectangle frame;
    gdk_window_get_frame_extents(gdk_window, &frame);
    int scale = gtk_widget_get_scale_factor(m_window.get());
    return {physical_length(frame.width, scale), physical_length(frame.height, scale)};
}

bool GtkHostWindow::is_always_on_top() const {
    return (gdk_state() & GDK_WINDOW_STATE_ABOVE) != 0;
}

bool GtkHostWindow::is_closable() const {
    return !m_destroyed && gtk_window_get_deletable(widget());
}

bool GtkHostWindow::is_decorated() const {
    return !m_destroyed && gtk_window_get_decorated(widget());
}

bool GtkHostWindow::is_enabled() const {
    return !m_destroyed && gtk_widget_get_sensitive(m_window.get());
}

bool GtkHostWindow::is_focused() const {
    return !m_destroyed && gtk_window_is_active(widget());
}

bool GtkHostWindow::is_fullscreen() const {
    return (gdk_state() & GDK_WINDOW_STATE_FULLSCREEN) != 0;
}

bool GtkHostWindow::is_maximizable() const {
    // GTK has no separate maximize switch: a window that cannot be resized cannot be
    // maximized either.
    return !m_destroyed && m_maximizable && gtk_window_get_resizable(widget());
}

bool GtkHostWindow::is_maximized() const {
    return !m_destroyed && gtk_window_is_maximized(widget());
}

bool GtkHostWindow::is_minimizable() const {
    return !m_destroyed && m_minimizable;
}

bool GtkHostWindow::is_minimized() const {
    return (gdk_state() & GDK_WINDOW_STATE_ICONIFIED) != 0;
}

bool GtkHostWindow::is_resizable() const {
    return !m_destroyed && gtk_window_get_resizable(widget());
}

bool GtkHostWindow::is_visible() const {
    return !m_destroyed && gtk_widget_get_visible(m_window.get());
}

SystemTheme GtkHostWindow::theme() const {
    return current_theme();
}

std::optional<Monitor> GtkHostWindow::current_monitor() const {
    GdkWindow* gdk_window = m_destroyed ? nullptr : gtk_widget_get_window(m_window.get());
    if (gdk_window == nullptr) {
        return std::nullopt;
    }
    GdkMonitor* monitor =
        gdk_display_get_monitor_at_window(gtk_widget_get_display(m_window.get()), gdk_window);
    if (monitor == nullptr) {
        return std::nullopt;
    }
    return describe_monitor(monitor);
}

CursorPosition GtkHostWindow::cursor_position() const {
    GdkDevice* pointer = m_destroyed ? nullptr : pointer_device(m_window.get());
    if (pointer == nullptr) {
        return {};
    }
    double x = 0;
    double y = 0;
    gdk_device_get_position_double(pointer, nullptr, &x, &y);
    int scale = gtk_widget_get_scale_factor(m_window.get());
    return {x * scale, y * scale};
}

void GtkHostWindow::maximize() {
    if (!m_destroyed) {
        gtk_window_maximize(widget());
    }
}

void GtkHostWindow::unmaximize() {
    if (!m_destroyed) {
        gtk_window_unmaximize(widget());
    }
}

void GtkHostWindow::start_dragging() {
    GdkDevice* pointer = m_destroyed ? nullptr : pointer_device(m_window.get());
    if (pointer == nullptr) {
        return;
    }
    int x = 0;
    int y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    // The move follows the pointer while the main button stays down; the page asks for it
    // on the button press, so the button is still held.
    gtk_window_begin_move_drag(widget(), GDK_BUTTON_PRIMARY, x, y, gtk_get_current_event_time());
}

} // namespace corvane::host::gtk
