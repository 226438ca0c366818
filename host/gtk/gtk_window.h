// One native window of the GTK host: its state reads and changes in physical pixels, and
// the window events it reports. Main thread only.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "config/window_settings.h"
#include "host/gtk/gobject_ptr.h"
#include "host/host.h"

namespace corvane::host::gtk {

// GDK's monitor description in physical pixels.
Monitor describe_monitor(GdkMonitor* monitor);

// A window event of `kind` for the window `label`, every other field at its default.
WindowEvent window_event(WindowEvent::Kind kind, std::string label);

// The desktop's light or dark preference as GTK's settings give it.
SystemTheme current_theme();

class GtkHostWindow final : public Window {
public:
    // Wraps `window` (a new top-level window); `settings` supplies the flags GTK does not
    // keep (maximizable, minimizable).
    GtkHostWindow(GtkWidget* window, const config::WindowSettings& settings);

    GtkWindow* widget() const { return GTK_WINDOW(m_window.get()); }
    // Called from the window's destroy signal: later reads answer defaults, changes do nothing.
    void mark_destroyed() { m_destroyed = true; }
    bool destroyed() const { return m_destroyed; }

    // Window
    std::string label() const override { return m_label; }
    std::string title() const override;
    double scale_factor() const override;
    PhysicalPosition inner_position() const override;
    PhysicalPosition outer_position() const override;
    PhysicalSize inner_size() const override;
    PhysicalSize outer_size() const override;
    bool is_always_on_top() const override;
    bool is_closable() const override;
    bool is_decorated() const override;
    bool is_enabled() const override;
    bool is_focused() const override;
    bool is_fullscreen() const override;
    bool is_maximizable() const override;
    bool is_maximized() const override;
    bool is_minimizable() const override;
    bool is_minimized() const override;
    bool is_resizable() const override;
    bool is_visible() const override;
    SystemTheme theme() const override;
    std::optional<Monitor> current_monitor() const override;
    CursorPosition cursor_position() const override;
    void maximize() override;
    void unmaximize() override;
    void start_dragging() override;

    // The last size and position reported through window events (main thread), so that a
    // configure notification only reports what changed.
    std::optional<PhysicalSize> m_reported_size;
    std::optional<PhysicalPosition> m_reported_position;

private:
    GdkWindowState gdk_state() const;

    GObjectPtr<GtkWidget> m_window;
    std::string m_label;
    bool m_maximizable;
    bool m_minimizable;
    bool m_destroyed = false;
};

} // namespace corvane::host::gtk
