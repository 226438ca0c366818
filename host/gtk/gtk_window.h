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
#include "host/gtk/gtk_menu.h"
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
    void mark_destroyed();
    bool destroyed() const { return m_destroyed; }

    // Puts `content` (the web view) below the menu bar, filling the rest of the window.
    void set_content(GtkWidget* content);
    // Where activated menu items go: `activated` hears plain, check and icon items by key;
    // `quit` ends the application (the predefined Quit item).
    void set_menu_handlers(std::function<void(std::uint64_t key)> activated,
                           std::function<void()> quit);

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
    void set_menu(std::optional<std::vector<MenuEntry>> entries) override;
    void update_menu_entry(const MenuEntry& entry) override;
    void popup_menu(std::vector<MenuEntry> entries, std::optional<MenuPosition> position) override;

    // The last size and position reported through window events (main thread), so that a
    // configure notification only reports what changed.
    std::optional<PhysicalSize> m_reported_size;
    std::optional<PhysicalPosition> m_reported_position;

private:
    GdkWindowState gdk_state() const;
    void run_predefined(PredefinedMenuAction action, const std::optional<AboutMetadata>& about);
    void show_about(const std::optional<AboutMetadata>& about);

    GObjectPtr<GtkWidget> m_window;
    // The window's one child: the menu bar (when a page set one) above the content.
    GtkWidget* m_box = nullptr;      // owned by the window
    GtkWidget* m_content = nullptr;  // owned by m_box
    GtkWidget* m_menu_bar = nullptr; // owned by m_box
    // Binds the menu bar's accelerators; made with the first bar.
    GObjectPtr<GtkAccelGroup> m_accel_group;
    // The popup menu shown last, kept until the next one or the window's end.
    GObjectPtr<GtkWidget> m_popup;
    std::shared_ptr<MenuActions> m_menu_actions;
    std::function<void()> m_quit;
    std::string m_label;
    bool m_maximizable;
    bool m_minimizable;
    bool m_destroyed = false;
};

} // namespace corvane::host::gtk
