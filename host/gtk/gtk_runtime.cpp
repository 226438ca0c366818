/*
 * Runs the GTK event loop and tracks its windows and web views in Impl::entries, the one registry
 * used for lookups, events and shutdown. create_with_engine_dir initialises GTK and probes the
 * engine programs; create_window then builds a window, registers it, connects its signals and,
 * when the engine is present, attaches a web view and only then loads the URL; run drives the loop
 * until the last window is destroyed or ready fails. GTK signals reach Impl through a SignalTarget
 * per connection, which names the window by label so handlers look it up again rather than hold
 * it.
 */
#include "host/gtk/gtk_host.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <unistd.h>

#include <algorithm>
#include <map>

#include "host/gtk/data_folder.h"
#include "host/gtk/gtk_webview.h"
#include "host/gtk/gtk_window.h"
#include "host/gtk/main_thread.h"
#include "host/gtk/missing_runtime_dialog.h"
#include "host/gtk/window_label.h"

#ifndef CORVANE_WEBKIT_PROGRAM_DIR
#error "CORVANE_WEBKIT_PROGRAM_DIR must be defined by the build"
#endif

namespace corvane::host::gtk {

// Both programs must pass an execute-permission check; the first one that fails ends the probe
// with false.
bool engine_programs_present(std::string_view program_dir) {
    for (const char* program : {"WebKitWebProcess", "WebKitNetworkProcess"}) {
        std::string path(program_dir);
        path += '/';
        path += program;
        if (access(path.c_str(), X_OK) != 0) {
            return false;
        }
    }
    return true;
}

std::string_view engine_program_dir() {
    return CORVANE_WEBKIT_PROGRAM_DIR;
}

// Entry pairs a window with its web view, which stays null until create_window attaches one and
// stays null when the engine is missing.
struct GtkRuntime::Impl {
    struct Entry {
        std::shared_ptr<GtkHostWindow> window;
        std::shared_ptr<GtkHostWebview> webview;
    };
    // What a window's signal handlers need to find their window again.
    struct SignalTarget {
        Impl* impl;
        std::string label;
    };

    // Result of the probe at creation; it is never made again.
    bool runtime_installed = false;
    GtkShell shell;

    // Main thread only, like everything below.
    std::vector<Entry> entries;
    // One web context per data folder, shared by every window that uses it; incognito windows all
    // share a single ephemeral one.
    std::map<std::string, GObjectPtr<WebKitWebContext>> contexts;
    // Serves ipc requests for every context; contexts receive its address.
    std::function<void(WebKitURISchemeRequest*)> route_ipc;
    WindowEventHandler event_handler;
    CloseRequestHandler close_handler;
    MenuActivationHandler menu_handler;
    // The last theme reported, so a settings notification that does not change it emits nothing.
    SystemTheme theme = SystemTheme::Light;
    // True only inside run; window_destroyed quits the loop only while it is set.
    bool running = false;
    // The error from the ready callback, carried out of gtk_main back to run.
    std::optional<std::string> ready_error;

    // Linear search by window label; the returned pointer is invalidated by any change to entries.
    Entry* find(std::string_view label) {
        auto it = std::ranges::find_if(entries,
                                       [&](const Entry& e) { return e.window->label() == label; });
        return it != entries.end() ? &*it : nullptr;
    }

    // Maps a WebKit view back to its host web view, so route_ipc can hand a request to the view
    // that sent it.
    std::shared_ptr<GtkHostWebview> find_view(WebKitWebView* view) {
        for (const Entry& e : entries) {
            if (e.webview && e.webview->view() == view) {
                return e.webview;
            }
        }
        return nullptr;
    }

    void emit(const WindowEvent& event) {
        if (event_handler) {
            event_handler(event);
        }
    }

    // Creates a context on first use and reuses it afterwards, so two windows with the same data
    // folder share one context.
    WebKitWebContext* context_for(const std::string& folder, bool ephemeral) {
        std::string key = ephemeral ? std::string() : folder;
        auto it = contexts.find(key);
        if (it == contexts.end()) {
            it = contexts.emplace(key, make_web_context(folder, ephemeral, &route_ipc)).first;
        }
        return it->second.get();
    }

    // Reads the current geometry and emits Resized or Moved only for what differs from the last
    // report: a pure move emits just Moved, and repeated configure events with unchanged geometry
    // emit nothing. A window already destroyed or unregistered is skipped.
    void report_geometry(const std::string& label) {
        Entry* entry = find(label);
        if (entry == nullptr || entry->window->destroyed()) {
            return;
        }
        GtkHostWindow& w = *entry->window;
        PhysicalSize size = w.inner_size();
        PhysicalPosition position = w.outer_position();
        if (w.m_reported_size != size) {
            w.m_reported_size = size;
            WindowEvent event = window_event(WindowEvent::Kind::Resized, label);
            event.size = size;
            emit(event);
        }
        if (w.m_reported_position != position) {
            w.m_reported_position = position;
            WindowEvent event = window_event(WindowEvent::Kind::Moved, label);
            event.position = position;
            emit(event);
        }
    }

    // Ends the application: every window is destroyed, and the last one ends the loop.
    void quit() {
        // Windows are referenced first because each destroy runs window_destroyed, which erases
        // from entries; iterating entries while destroying would break the loop, and the extra
        // reference keeps each widget alive until its turn.
        std::vector<GObjectPtr<GtkWidget>> windows;
        for (const Entry& e : entries) {
            windows.push_back(GObjectPtr<GtkWidget>::ref(GTK_WIDGET(e.window->widget())));
        }
        for (const auto& window : windows) {
            gtk_widget_destroy(window.get());
        }
    }

    // Copies the entry before erasing it so both shared pointers stay alive while they are marked
    // destroyed and the Destroyed event runs.
    void window_destroyed(const std::string& label) {
        auto it = std::ranges::find_if(entries,
                                       [&](const Entry& e) { return e.window->label() == label; });
        if (it == entries.end()) {
            return;
        }
        Entry entry = *it;
        entries.erase(it);
        if (entry.webview) {
            entry.webview->mark_destroyed();
        }
        entry.window->mark_destroyed();
        emit(window_event(WindowEvent::Kind::Destroyed, label));
        // Outside run, as when the last window goes before the loop starts, no loop is told to
        // quit.
        if (entries.empty() && running) {
            // The last window is gone: the loop ends and the process exits normally.
            gtk_main_quit();
        }
    }
};

namespace {

using Impl = GtkRuntime::Impl;

// With no close handler, or one returning false, GTK goes on to destroy the window, which reaches
// on_destroy.
gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* target = static_cast<Impl::SignalTarget*>(data);
    // True keeps the window open: a page asked to hear the close request.
    return target->impl->close_handler && target->impl->close_handler(target->label);
}

void on_destroy(GtkWidget*, gpointer data) {
    auto* target = static_cast<Impl::SignalTarget*>(data);
    target->impl->window_destroyed(target->label);
}

// Captures Impl and a copy of the label rather than the target, which may be freed before the
// posted task runs; report_geometry then finds nothing for a window destroyed meanwhile. Returning
// FALSE lets GTK's own handler run.
gboolean on_configure(GtkWidget*, GdkEvent*, gpointer data) {
    auto* target = static_cast<Impl::SignalTarget*>(data);
    // GTK takes the new geometry in its own handler, after this one: read it a turn later.
    post_to_main([impl = target->impl, label = target->label] { impl->report_geometry(label); });
    return FALSE;
}

// Reads is-active after it changes: gaining focus emits Focused, losing it Blurred.
void on_active_changed(GObject* object, GParamSpec*, gpointer data) {
    auto* target = static_cast<Impl::SignalTarget*>(data);
    bool active = gtk_window_is_active(GTK_WINDOW(object));
    target->impl->emit(window_event(
        active ? WindowEvent::Kind::Focused : WindowEvent::Kind::Blurred, target->label));
}

// Sends the new scale together with the inner size as it stands after the change; an unregistered
// window emits nothing.
void on_scale_changed(GObject*, GParamSpec*, gpointer data) {
    auto* target = static_cast<Impl::SignalTarget*>(data);
    Impl::Entry* entry = target->impl->find(target->label);
    if (entry == nullptr) {
        return;
    }
    WindowEvent event = window_event(WindowEvent::Kind::ScaleChanged, target->label);
    event.scale_factor = entry->window->scale_factor();
    event.size = entry->window->inner_size();
    target->impl->emit(event);
}

// Connected with Impl itself as data. Labels are copied first because a handler may create or
// destroy windows and so change entries mid-loop; each window then gets its own ThemeChanged
// event.
void on_theme_setting_changed(GObject*, GParamSpec*, gpointer data) {
    auto* impl = static_cast<Impl*>(data);
    SystemTheme theme = current_theme();
    if (theme == impl->theme) {
        return;
    }
    impl->theme = theme;
    std::vector<std::string> labels;
    for (const Impl::Entry& e : impl->entries) {
        labels.push_back(e.window->label());
    }
    for (const std::string& label : labels) {
        WindowEvent event = window_event(WindowEvent::Kind::ThemeChanged, label);
        event.theme = theme;
        impl->emit(event);
    }
}

// The destroy notify of each connection, run when the handler is disconnected, which happens at
// the latest when the widget is finalised.
void free_target(gpointer data, GClosure*) {
    delete static_cast<Impl::SignalTarget*>(data);
}

// Every connection gets its own SignalTarget, so a window holds five and each is freed on its own.
void connect(GtkWidget* widget, const char* signal, GCallback callback, Impl* impl,
             const std::string& label) {
    g_signal_connect_data(widget, signal, callback, new Impl::SignalTarget{impl, label},
                          free_target, GConnectFlags{});
}

// Applies the window definition's values that GTK has a counterpart for.
void apply_settings(GtkWindow* window, const config::WindowSettings& s) {
    gtk_window_set_title(window, s.title.c_str());
    // Width and height serve as the default size and, for a fixed-size window, as the minimum size
    // request, so it cannot shrink below them.
    int width = static_cast<int>(s.width);
    int height = static_cast<int>(s.height);
    gtk_window_set_default_size(window, width, height);
    gtk_window_set_resizable(window, s.resizable);
    if (!s.resizable) {
        gtk_widget_set_size_request(GTK_WIDGET(window), width, height);
    }
    gtk_window_set_decorated(window, s.decorations);
    gtk_window_set_deletable(window, s.closable);
    gtk_window_set_accept_focus(window, s.focusable);
    gtk_window_set_keep_above(window, s.always_on_top);
    gtk_window_set_keep_below(window, s.always_on_bottom);
    gtk_window_set_skip_taskbar_hint(window, s.skip_taskbar);
    if (s.visible_on_all_workspaces) {
        gtk_window_stick(window);
    }
    // A bound given for one axis only leaves the other at 0 for minimums and G_MAXINT16 for
    // maximums; max_width 800 alone gives a maximum of 800 × 32767.
    GdkGeometry hints{};
    int mask = 0;
    if (s.min_width || s.min_height) {
        hints.min_width = static_cast<int>(s.min_width.value_or(0));
        hints.min_height = static_cast<int>(s.min_height.value_or(0));
        mask |= GDK_HINT_MIN_SIZE;
    }
    if (s.max_width || s.max_height) {
        hints.max_width = static_cast<int>(s.max_width.value_or(G_MAXINT16));
        hints.max_height = static_cast<int>(s.max_height.value_or(G_MAXINT16));
        mask |= GDK_HINT_MAX_SIZE;
    }
    if (mask != 0) {
        gtk_window_set_geometry_hints(window, nullptr, &hints, static_cast<GdkWindowHints>(mask));
    }
    // Centring wins over an explicit position, and a position needs both x and y; either one alone
    // is ignored.
    if (s.center) {
        gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    } else if (s.x && s.y) {
        gtk_window_move(window, static_cast<int>(*s.x), static_cast<int>(*s.y));
    }
    if (s.maximized) {
        gtk_window_maximize(window);
    }
    if (s.fullscreen) {
        gtk_window_fullscreen(window);
    }
}

// The pixel data must be width × height × 4 bytes, so a 32×32 icon needs 4096; on failure nothing
// is applied and the error gives the actual byte count and dimensions.
std::expected<void, std::string> apply_icon(GtkWindow* window, const config::WindowIcon& icon) {
    std::size_t expected_size = std::size_t{icon.width} * icon.height * 4;
    if (icon.width == 0 || icon.height == 0 || icon.rgba.size() != expected_size) {
        return std::unexpected("invalid icon: " + std::to_string(icon.rgba.size()) +
                               " bytes do not make a " + std::to_string(icon.width) + "x" +
                               std::to_string(icon.height) + " RGBA image");
    }
    GBytes* bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
    auto pixbuf = GObjectPtr<GdkPixbuf>::adopt(
        gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
                                  static_cast<int>(icon.height), static_cast<int>(icon.width * 4)));
    g_bytes_unref(bytes);
    gtk_window_set_icon(window, pixbuf.get());
    return {};
}

} // namespace

GtkRuntime::GtkRuntime(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

GtkRuntime::~GtkRuntime() = default;

std::expected<std::unique_ptr<GtkRuntime>, std::string> GtkRuntime::create() {
    return create_with_engine_dir(engine_program_dir());
}

std::expected<std::unique_ptr<GtkRuntime>, std::string>
GtkRuntime::create_with_engine_dir(std::string_view program_dir) {
    // gtk_init_check returns false instead of exiting when no display can be opened.
    if (!gtk_init_check(nullptr, nullptr)) {
        return std::unexpected(std::string("failed to initialize GTK: cannot open the display"));
    }
    // Marks the calling thread as the main thread, right after GTK is initialised on it.
    mark_main_thread();
    auto impl = std::make_unique<Impl>();
    impl->runtime_installed = engine_programs_present(program_dir);
    impl->theme = current_theme();
    // Impl is owned by the runtime, so raw lives as long as the runtime does.
    Impl* raw = impl.get();
    // Each ipc request goes to the web view it came from; a request from a view not in entries is
    // finished with a not-found error instead.
    impl->route_ipc = [raw](WebKitURISchemeRequest* request) {
        auto webview = raw->find_view(webkit_uri_scheme_request_get_web_view(request));
        if (!webview) {
            ErrorHolder error;
            g_set_error_literal(error.out(), G_IO_ERROR, G_IO_ERROR_NOT_FOUND,
                                "the request comes from no known web view");
            webkit_uri_scheme_request_finish_error(request, error.get());
            return;
        }
        webview->serve_ipc_request(request);
    };
    // Either setting can change what current_theme computes; both go to the same handler, which
    // emits only on a real change.
    if (GtkSettings* settings = gtk_settings_get_default(); settings != nullptr) {
        g_signal_connect(settings, "notify::gtk-theme-name", G_CALLBACK(on_theme_setting_changed),
                         raw);
        g_signal_connect(settings, "notify::gtk-application-prefer-dark-theme",
                         G_CALLBACK(on_theme_setting_changed), raw);
    }
    return std::unique_ptr<GtkRuntime>(new GtkRuntime(std::move(impl)));
}

bool GtkRuntime::webview_runtime_installed() const {
    return m_impl->runtime_installed;
}

Shell& GtkRuntime::shell() {
    return m_impl->shell;
}

// Both checks run before any widget exists, so an invalid label or one already registered fails
// with nothing created.
std::expected<void, std::string> GtkRuntime::create_window(const config::WindowSettings& settings,
                                                           WindowCreation creation) {
    if (!is_valid_window_label(settings.label)) {
        return std::unexpected(std::string(kInvalidWindowLabel));
    }
    if (m_impl->find(settings.label) != nullptr) {
        return std::unexpected("a window with label `" + settings.label + "` already exists");
    }

    GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(widget);
    apply_settings(window, settings);
    if (creation.icon) {
        // The widget is destroyed before it is registered or has signals, so a bad icon leaves no
        // entry and emits no event.
        if (auto applied = apply_icon(window, *creation.icon); !applied) {
            gtk_widget_destroy(widget);
            return applied;
        }
    }

    auto host_window = std::make_shared<GtkHostWindow>(widget, settings);
    Impl* owner = m_impl.get();
    // Menu activations are reported with this window's label; the quit action destroys every
    // window.
    host_window->set_menu_handlers(
        [owner, label = settings.label](std::uint64_t key) {
            if (owner->menu_handler) {
                owner->menu_handler(label, key);
            }
        },
        [owner] { owner->quit(); });
    // Registered before the signals are connected, so on_destroy and the other handlers can find
    // it by label.
    m_impl->entries.push_back(Impl::Entry{host_window, nullptr});
    connect(widget, "delete-event", G_CALLBACK(on_delete), m_impl.get(), settings.label);
    connect(widget, "destroy", G_CALLBACK(on_destroy), m_impl.get(), settings.label);
    connect(widget, "configure-event", G_CALLBACK(on_configure), m_impl.get(), settings.label);
    connect(widget, "notify::is-active", G_CALLBACK(on_active_changed), m_impl.get(),
            settings.label);
    connect(widget, "notify::scale-factor", G_CALLBACK(on_scale_changed), m_impl.get(),
            settings.label);

    m_impl->emit(window_event(WindowEvent::Kind::Created, settings.label));

    // The window shows at once, before its web view exists, and then takes the focus.
    if (settings.visible) {
        gtk_widget_show(widget);
        if (settings.focus) {
            gtk_window_present(window);
        }
    }

    // Without the engine the window stays open and registered with no web view; this returns
    // before any web view is made.
    if (!m_impl->runtime_installed) {
        show_missing_runtime_dialog(m_impl->shell);
        return std::unexpected(std::string(kRuntimeNotInstalled));
    }

    std::string folder;
    // An explicit folder is created with its parents, accessible only to the user; otherwise
    // ensure_data_folder makes one under the user data directory from the identifier. Either
    // failure returns with the window still registered and no web view.
    if (settings.data_directory) {
        folder = *settings.data_directory;
        if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
            return std::unexpected("failed to create the web view data folder " + folder);
        }
    } else {
        auto made = ensure_data_folder(g_get_user_data_dir(), creation.identifier);
        if (!made) {
            return std::unexpected(made.error());
        }
        folder = std::move(*made);
    }

    // Incognito windows get the shared ephemeral context whatever folder was made above.
    WebKitWebContext* context = m_impl->context_for(folder, settings.incognito);
    Impl* impl = m_impl.get();
    auto webview = create_webview(context, *host_window, settings, std::move(creation.webview),
                                  [impl](const WindowEvent& event) { impl->emit(event); });
    // Looked up again rather than kept from before, because the events emitted since then ran
    // handlers that may have changed entries.
    if (Impl::Entry* entry = m_impl->find(settings.label); entry != nullptr) {
        entry->webview = webview;
    }
    // WebviewCreated follows Created and carries the web view's own label.
    WindowEvent created = window_event(WindowEvent::Kind::WebviewCreated, settings.label);
    created.webview_label = webview->label();
    m_impl->emit(created);
    // Scripts and handlers are in place: only now does the first document load.
    webkit_web_view_load_uri(webview->view(), creation.url.c_str());
    return {};
}

// The ready callback is posted rather than called so it runs inside the loop once gtk_main starts;
// a failure stops the loop and becomes run's error instead of 0. ready_error is cleared first so
// an earlier run's error does not carry over.
std::expected<int, std::string>
GtkRuntime::run(std::function<std::expected<void, std::string>()> ready) {
    Impl* impl = m_impl.get();
    impl->running = true;
    impl->ready_error.reset();
    post_to_main([impl, ready = std::move(ready)] {
        if (auto done = ready(); !done) {
            impl->ready_error = done.error();
            gtk_main_quit();
        }
    });
    gtk_main();
    // From here window_destroyed no longer quits the loop.
    impl->running = false;
    if (impl->ready_error) {
        return std::unexpected(*impl->ready_error);
    }
    return 0;
}

void GtkRuntime::post(std::function<void()> task) {
    post_to_main(std::move(task));
}

bool GtkRuntime::on_main_thread() const {
    return is_main_thread();
}

// Lookup by window label; null when there is none or the window was destroyed, since destroyed
// windows leave entries.
std::shared_ptr<Window> GtkRuntime::window(std::string_view label) {
    Impl::Entry* entry = m_impl->find(label);
    return entry != nullptr ? entry->window : nullptr;
}

// Matched by the web view's own label, not the window's; windows without a web view are skipped.
std::shared_ptr<Webview> GtkRuntime::webview(std::string_view label) {
    for (const Impl::Entry& e : m_impl->entries) {
        if (e.webview && e.webview->label() == label) {
            return e.webview;
        }
    }
    return nullptr;
}

std::vector<std::string> GtkRuntime::window_labels() {
    std::vector<std::string> labels;
    for (const Impl::Entry& e : m_impl->entries) {
        labels.push_back(e.window->label());
    }
    return labels;
}

std::vector<std::shared_ptr<Webview>> GtkRuntime::webviews() {
    std::vector<std::shared_ptr<Webview>> out;
    for (const Impl::Entry& e : m_impl->entries) {
        if (e.webview) {
            out.push_back(e.webview);
        }
    }
    return out;
}

// With no default display the list is empty; otherwise the monitors come in GDK's order.
std::vector<Monitor> GtkRuntime::monitors() {
    std::vector<Monitor> out;
    GdkDisplay* display = gdk_display_get_default();
    int count = display != nullptr ? gdk_display_get_n_monitors(display) : 0;
    for (int i = 0; i < count; ++i) {
        out.push_back(describe_monitor(gdk_display_get_monitor(display, i)));
    }
    return out;
}

std::optional<Monitor> GtkRuntime::primary_monitor() {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display != nullptr ? gdk_display_get_primary_monitor(display) : nullptr;
    if (monitor == nullptr && display != nullptr && gdk_display_get_n_monitors(display) > 0) {
        // X servers without a primary output (Xvfb among them) report none: take the first.
        monitor = gdk_display_get_monitor(display, 0);
    }
    if (monitor == nullptr) {
        return std::nullopt;
    }
    return describe_monitor(monitor);
}

// Each monitor covers a half-open rectangle: for one at (0,0) of 1920×1080, x 1920 lies outside it
// and may fall in the next. The first match in monitors() order wins, and a point on no monitor
// gives nullopt.
std::optional<Monitor> GtkRuntime::monitor_from_point(double x, double y) {
    for (const Monitor& m : monitors()) {
        if (x >= m.position.x && y >= m.position.y && x < m.position.x + double(m.size.width) &&
            y < m.position.y + double(m.size.height)) {
            return m;
        }
    }
    return std::nullopt;
}

// Handlers are replaced, not chained; an empty one silences the events, since emit checks it.
void GtkRuntime::set_window_event_handler(WindowEventHandler handler) {
    m_impl->event_handler = std::move(handler);
}

// With no handler, on_delete lets every close request through and the window is destroyed.
void GtkRuntime::set_close_request_handler(CloseRequestHandler handler) {
    m_impl->close_handler = std::move(handler);
}

void GtkRuntime::set_menu_activation_handler(MenuActivationHandler handler) {
    m_impl->menu_handler = std::move(handler);
}

} // namespace corvane::host::gtk
