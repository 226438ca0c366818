/*
 * Wraps a GTK toplevel window for the host. It answers state queries in physical pixels by
 * multiplying GTK's logical values by the integer scale factor, and carries out window commands,
 * menu bars, popup menus and predefined menu actions. The constructor puts a vertical box in the
 * window: set_menu places the menu bar at its top and set_content packs the web view below it.
 * Menu items share a MenuActions object whose handlers queue work for a later loop turn.
 * mark_destroyed empties those handlers and turns queries into neutral defaults.
 */
#include "host/gtk/gtk_window.h"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "host/gtk/main_thread.h"

namespace corvane::host::gtk {
namespace {

std::int32_t physical(double logical, int scale) {
    // Logical to physical, rounded to the nearest integer. For example 10.4 at scale 2 gives 20.8,
    // which becomes 21.
    return static_cast<std::int32_t>(std::lround(logical * scale));
}

std::uint32_t physical_length(double logical, int scale) {
    // Like physical, but a negative result is clamped to 0 before the unsigned cast.
    return static_cast<std::uint32_t>(std::max<long>(0, std::lround(logical * scale)));
}

// The name matches when it ends in "dark", in any letter case, right after '-', ':' or '_'.
// "Adwaita-dark" and "Theme:DARK" match; "Darkness" and "mydark" do not, and names shorter than
// five characters never do.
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

// The pointer of the display's default seat, or null when the display has no seat.
GdkDevice* pointer_device(GtkWidget* widget) {
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(widget));
    return seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
}

} // namespace

WindowEvent window_event(WindowEvent::Kind kind, std::string label) {
    // Defaults for the fields that no event kind sets: scale 1.0 and the light theme.
    WindowEvent event{kind, std::move(label), {}, {}, 1.0, SystemTheme::Light, {}, {}};
    return event;
}

Monitor describe_monitor(GdkMonitor* monitor) {
    Monitor out;
    if (const char* model = gdk_monitor_get_model(monitor); model != nullptr) {
        out.name = model;
    }
    // GDK reports monitor geometry and work area in logical pixels and the scale as an integer.
    // All four rectangles are converted with that scale.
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
    // Either a dark preference or a theme name ending in "dark" gives the dark theme. The name is
    // returned as a copy, which GCharPtr frees.
    g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name",
                 &theme_name, nullptr);
    GCharPtr name(theme_name);
    bool dark = prefer_dark || (name.get() != nullptr && ends_with_dark(name.get()));
    return dark ? SystemTheme::Dark : SystemTheme::Light;
}

GtkHostWindow::GtkHostWindow(GtkWidget* window, const config::WindowSettings& settings)
    : m_window(GObjectPtr<GtkWidget>::ref(window)), m_label(settings.label),
      m_maximizable(settings.maximizable), m_minimizable(settings.minimizable) {
    m_box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(window), m_box);
    gtk_widget_show(m_box);
    // Shared so that menu items built by fill_menu_shell can hold the handlers after this window
    // is destroyed.
    m_menu_actions = std::make_shared<MenuActions>();
}

void GtkHostWindow::mark_destroyed() {
    m_destroyed = true;
    // An open popup goes with the window. Resetting the handle releases the reference taken in
    // popup_menu.
    if (m_popup) {
        gtk_widget_destroy(m_popup.get());
        m_popup = {};
    }
    // Items activated later (a queued activation) find no handlers.
    *m_menu_actions = MenuActions{};
}

void GtkHostWindow::set_content(GtkWidget* content) {
    m_content = content;
    // Packed at the end, so a menu bar packed at the start later still sits above it. Content
    // expands to fill the space.
    gtk_box_pack_end(GTK_BOX(m_box), content, TRUE, TRUE, 0);
}

void GtkHostWindow::set_menu_handlers(std::function<void(std::uint64_t key)> activated,
                                      std::function<void()> quit) {
    m_quit = std::move(quit);
    // Activations are carried out a loop turn later, once the menu has closed: what they
    // do (close the window, end the application, change the menu) never runs inside the
    // menu's own signal.
    m_menu_actions->activated = [activated = std::move(activated)](std::uint64_t key) {
        post_to_main([activated, key] { activated(key); });
    };
    m_menu_actions->predefined = [this](PredefinedMenuAction action,
                                        const std::optional<AboutMetadata>& about) {
        // Holding `actions` keeps the shared object alive, so the check below is valid even after
        // the window has cleared it.
        post_to_main([this, actions = m_menu_actions, action, about] {
            // The actions are cleared when the window ends: then this window is gone too.
            if (actions->predefined) {
                run_predefined(action, about);
            }
        });
    };
}

GdkWindowState GtkHostWindow::gdk_state() const {
    GdkWindow* gdk_window = gtk_widget_get_window(m_window.get());
    // An unrealized window has no GdkWindow. It then reports no state bits, so the state queries
    // below return false.
    return gdk_window != nullptr ? gdk_window_get_state(gdk_window) : GdkWindowState{};
}

std::string GtkHostWindow::title() const {
    const char* title = m_destroyed ? nullptr : gtk_window_get_title(widget());
    return title != nullptr ? title : "";
}

// Once destroyed this reports 1.0.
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
    // Origin of the client area in root-window coordinates, excluding decorations.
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
    // Frame extents include the decorations, so this position can differ from inner_position.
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
    // Without a GdkWindow there are no frame extents, so the inner size is used; after destruction
    // that is zero.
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

// The pointer's position on the screen, scaled like the other coordinates, not relative to this
// window.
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
    // The drag starts from the pointer's current root position.
    gdk_device_get_position(pointer, nullptr, &x, &y);
    // The move follows the pointer while the main button stays down; the page asks for it
    // on the button press, so the button is still held.
    gtk_window_begin_move_drag(widget(), GDK_BUTTON_PRIMARY, x, y, gtk_get_current_event_time());
}

void GtkHostWindow::set_menu(std::optional<std::vector<MenuEntry>> entries) {
    if (m_destroyed) {
        return;
    }
    // Any existing bar is removed first, so calling this with nullopt simply removes the menu.
    if (m_menu_bar != nullptr) {
        gtk_widget_destroy(m_menu_bar); // its accelerators go with its items
        m_menu_bar = nullptr;
    }
    if (!entries) {
        return;
    }
    // One accelerator group is created on first use and reused by every later menu bar of this
    // window.
    if (!m_accel_group) {
        m_accel_group = GObjectPtr<GtkAccelGroup>::adopt(gtk_accel_group_new());
        gtk_window_add_accel_group(widget(), m_accel_group.get());
    }
    m_menu_bar = gtk_menu_bar_new();
    fill_menu_shell(GTK_MENU_SHELL(m_menu_bar), *entries, m_accel_group.get(), m_menu_actions);
    gtk_box_pack_start(GTK_BOX(m_box), m_menu_bar, FALSE, FALSE, 0);
    // Moved to index 0 so the bar is the box's first child, above the content.
    gtk_box_reorder_child(GTK_BOX(m_box), m_menu_bar, 0);
    gtk_widget_show(m_menu_bar);
}

void GtkHostWindow::update_menu_entry(const MenuEntry& entry) {
    if (m_destroyed) {
        return;
    }
    // The entry is updated in the bar, with accelerators, and in any open popup, without them.
    if (m_menu_bar != nullptr) {
        update_menu_items(GTK_MENU_SHELL(m_menu_bar), entry, m_accel_group.get());
    }
    if (m_popup) {
        update_menu_items(GTK_MENU_SHELL(m_popup.get()), entry, nullptr);
    }
}

void GtkHostWindow::popup_menu(std::vector<MenuEntry> entries,
                               std::optional<MenuPosition> position) {
    GdkWindow* gdk_window = m_destroyed ? nullptr : gtk_widget_get_window(m_window.get());
    if (gdk_window == nullptr) {
        return;
    }
    // Only one popup exists at a time: a new one replaces the previous one.
    if (m_popup) {
        gtk_widget_destroy(m_popup.get());
    }
    GtkWidget* menu = gtk_menu_new();
    // This reference keeps the menu reachable through m_popup until it is replaced or the window
    // ends.
    m_popup = GObjectPtr<GtkWidget>::ref(menu);
    fill_menu_shell(GTK_MENU_SHELL(menu), entries, nullptr, m_menu_actions);
    gtk_menu_attach_to_widget(GTK_MENU(menu), m_window.get(), nullptr);

    // The menu grabs the pointer and keyboard with the event that opened it. A call from
    // a page arrives without one, so the popup gets an event of its own, now, on this
    // window, from the pointer.
    GdkEvent* trigger = gtk_get_current_event();
    if (trigger == nullptr) {
        trigger = gdk_event_new(GDK_BUTTON_PRESS);
        // The window gets an extra reference because freeing the event below releases it along
        // with the event.
        trigger->button.window = GDK_WINDOW(g_object_ref(gdk_window));
        trigger->button.time = GDK_CURRENT_TIME;
        trigger->button.send_event = TRUE;
        if (GdkDevice* pointer = pointer_device(m_window.get()); pointer != nullptr) {
            gdk_event_set_device(trigger, pointer);
        }
    }
    if (position) {
        // Relative to the web view: a page gives the coordinates of its own mouse events.
        GtkAllocation content{};
        if (m_content != nullptr) {
            gtk_widget_get_allocation(m_content, &content);
        }
        // Far outside any screen is as good as the edge, and keeps the sums in range.
        auto offset = [](double v) {
            // For example 5e9 is clamped to 1e6 before rounding, so adding it to the allocation
            // cannot overflow an int.
            return static_cast<int>(std::lround(std::clamp(v, -1e6, 1e6)));
        };
        // A 1×1 rectangle at the point in window coordinates. Both north-west gravities put the
        // menu's top-left corner on that point.
        GdkRectangle at{content.x + offset(position->x), content.y + offset(position->y), 1, 1};
        gtk_menu_popup_at_rect(GTK_MENU(menu), gdk_window, &at, GDK_GRAVITY_NORTH_WEST,
                               GDK_GRAVITY_NORTH_WEST, trigger);
    } else {
        gtk_menu_popup_at_pointer(GTK_MENU(menu), trigger);
    }
    // Frees either the copy of the current event or the synthetic one; both are owned here.
    gdk_event_free(trigger);
}

void GtkHostWindow::run_predefined(PredefinedMenuAction action,
                                   const std::optional<AboutMetadata>& about) {
    if (m_destroyed) {
        return;
    }
    auto edit = [this](const char* command) {
        // Editing commands reach the content only when it is a web view, so without one they do
        // nothing.
        if (m_content != nullptr && WEBKIT_IS_WEB_VIEW(m_content)) {
            webkit_web_view_execute_editing_command(WEBKIT_WEB_VIEW(m_content), command);
        }
    };
    switch (action) {
    case PredefinedMenuAction::Separator:
        break;
    case PredefinedMenuAction::Copy:
        edit(WEBKIT_EDITING_COMMAND_COPY);
        break;
    case PredefinedMenuAction::Cut:
        edit(WEBKIT_EDITING_COMMAND_CUT);
        break;
    case PredefinedMenuAction::Paste:
        edit(WEBKIT_EDITING_COMMAND_PASTE);
        break;
    case PredefinedMenuAction::SelectAll:
        edit(WEBKIT_EDITING_COMMAND_SELECT_ALL);
        break;
    case PredefinedMenuAction::Undo:
        edit(WEBKIT_EDITING_COMMAND_UNDO);
        break;
    case PredefinedMenuAction::Redo:
        edit(WEBKIT_EDITING_COMMAND_REDO);
        break;
    case PredefinedMenuAction::CloseWindow:
        // As the title bar's close button: a page listening for the request may keep it.
        gtk_window_close(widget());
        break;
    case PredefinedMenuAction::Quit:
        // Ending the application destroys this window too: nothing of it is used after.
        if (auto quit = m_quit; quit) {
            quit();
        }
        break;
    case PredefinedMenuAction::Minimize:
        gtk_window_iconify(widget());
        break;
    case PredefinedMenuAction::Maximize:
        if (gtk_window_is_maximized(widget())) {
            gtk_window_unmaximize(widget());
        } else {
            gtk_window_maximize(widget());
        }
        break;
    case PredefinedMenuAction::Fullscreen:
        // Fullscreen state comes from the GdkWindow, so an unrealized window is always made
        // fullscreen.
        if (is_fullscreen()) {
            gtk_window_unfullscreen(widget());
        } else {
            gtk_window_fullscreen(widget());
        }
        break;
    case PredefinedMenuAction::About:
        show_about(about);
        break;
    }
}

void GtkHostWindow::show_about(const std::optional<AboutMetadata>& about) {
    GtkWidget* dialog = gtk_about_dialog_new();
    GtkAboutDialog* a = GTK_ABOUT_DIALOG(dialog);
    gtk_window_set_transient_for(GTK_WINDOW(dialog), widget());
    // The dialog is destroyed with its parent window and closes on any response.
    gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
    if (about) {
        if (about->name) {
            gtk_about_dialog_set_program_name(a, about->name->c_str());
        }
        if (about->version) {
            gtk_about_dialog_set_version(a, about->version->c_str());
        }
        if (about->comments) {
            gtk_about_dialog_set_comments(a, about->comments->c_str());
        }
        if (about->copyright) {
            gtk_about_dialog_set_copyright(a, about->copyright->c_str());
        }
        if (about->website) {
            gtk_about_dialog_set_website(a, about->website->c_str());
        }
        if (!about->authors.empty()) {
            std::vector<const gchar*> authors;
            for (const std::string& author : about->authors) {
                authors.push_back(author.c_str());
            }
            // GTK expects a NULL-terminated array. The pointers point into `about`, which lives
            // throughout the call.
            authors.push_back(nullptr);
            gtk_about_dialog_set_authors(a, authors.data());
        }
    }
    g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_widget_show(dialog);
}

} // namespace corvane::host::gtk
