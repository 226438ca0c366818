// An in-memory host for tests: windows, web views and desktop services whose state the
// test sets and reads. Scripts evaluated in a web view are recorded; work posted to the
// "main thread" runs when the test pumps it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/host.h"

namespace corvane::testing {

// The host's side of one custom-protocol request: the answer the handler gave, if any.
// The handler may answer from any thread.
class PendingResponse {
public:
    void set(host::HttpResponse response);
    // Waits for the answer; false on timeout.
    bool wait(std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    bool answered() const;
    // How many times the handler answered (the host finishes a request once).
    int answers() const;
    // The first answer; call only after answered() or wait() held.
    host::HttpResponse response() const;
    std::string body_text() const;

private:
    mutable std::mutex m_mutex; // guards the members below
    mutable std::condition_variable m_changed;
    std::optional<host::HttpResponse> m_response;
    int m_answers = 0;
};

class FakeWebview : public host::Webview {
public:
    FakeWebview(std::string label, std::string window_label, std::string url);

    std::string label() const override { return m_label; }
    std::string window_label() const override { return m_window_label; }
    std::string url() const override;
    void eval(std::string script) override;
    host::PhysicalPosition position() const override { return m_position; }
    host::PhysicalSize size() const override { return m_size; }

    void set_url(std::string url);

    // What start-up registers for the web view: its start-up scripts and the handlers that
    // requests and posted messages reach.
    void install(host::WebviewSetup setup);
    const std::vector<host::StartupScript>& startup_scripts() const { return m_setup.scripts; }
    // Hands `request` to the custom-protocol handler, as the engine does for a page's POST.
    std::shared_ptr<PendingResponse> send_request(host::HttpRequest request);
    // Hands `message` to the message handler with the web view's current address as the
    // posting document's address, as the host does.
    void post_message(std::string message);

    // Every script evaluated so far, in order.
    std::vector<std::string> scripts() const;
    void clear_scripts();
    // Waits until at least `count` scripts were evaluated; false on timeout.
    bool wait_for_scripts(std::size_t count,
                          std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

    host::PhysicalPosition m_position{0, 0};
    host::PhysicalSize m_size{1280, 800};

private:
    const std::string m_label;
    const std::string m_window_label;
    mutable std::mutex m_mutex; // guards m_url and m_scripts
    mutable std::condition_variable m_changed;
    std::string m_url;
    std::vector<std::string> m_scripts;
    host::WebviewSetup m_setup; // main thread
};

// Plain state a test sets directly.
class FakeWindow : public host::Window {
public:
    explicit FakeWindow(std::string label) : m_label(std::move(label)) {}

    std::string label() const override { return m_label; }
    std::string title() const override { return m_title; }
    double scale_factor() const override { return m_scale_factor; }
    host::PhysicalPosition inner_position() const override { return m_inner_position; }
    host::PhysicalPosition outer_position() const override { return m_outer_position; }
    host::PhysicalSize inner_size() const override { return m_inner_size; }
    host::PhysicalSize outer_size() const override { return m_outer_size; }
    bool is_always_on_top() const override { return m_always_on_top; }
    bool is_closable() const override { return m_closable; }
    bool is_decorated() const override { return m_decorated; }
    bool is_enabled() const override { return m_enabled; }
    bool is_focused() const override { return m_focused; }
    bool is_fullscreen() const override { return m_fullscreen; }
    bool is_maximizable() const override { return m_maximizable; }
    bool is_maximized() const override { return m_maximized; }
    bool is_minimizable() const override { return m_minimizable; }
    bool is_minimized() const override { return m_minimized; }
    bool is_resizable() const override { return m_resizable; }
    bool is_visible() const override { return m_visible; }
    host::SystemTheme theme() const override { return m_theme; }
    std::optional<host::Monitor> current_monitor() const override { return m_monitor; }
    host::CursorPosition cursor_position() const override { return m_cursor; }
    void maximize() override { m_maximized = true; }
    void unmaximize() override { m_maximized = false; }
    void start_dragging() override { ++m_drag_starts; }
    void set_menu(std::optional<std::vector<host::MenuEntry>> entries) override;
    void update_menu_entry(const host::MenuEntry& entry) override;
    void popup_menu(std::vector<host::MenuEntry> entries,
                    std::optional<host::MenuPosition> position) override;

    // The entry with `key` in the shown bar (searched depth-first), updates applied.
    const host::MenuEntry* shown_entry(std::uint64_t key) const;

    std::string m_label;
    std::string m_title = "Corvane";
    double m_scale_factor = 1.0;
    host::PhysicalPosition m_inner_position{0, 0};
    host::PhysicalPosition m_outer_position{0, 0};
    host::PhysicalSize m_inner_size{1280, 800};
    host::PhysicalSize m_outer_size{1280, 800};
    bool m_always_on_top = false;
    bool m_closable = true;
    bool m_decorated = true;
    bool m_enabled = true;
    bool m_focused = true;
    bool m_fullscreen = false;
    bool m_maximizable = true;
    bool m_maximized = false;
    bool m_minimizable = true;
    bool m_minimized = false;
    bool m_resizable = true;
    bool m_visible = true;
    host::SystemTheme m_theme = host::SystemTheme::Light;
    std::optional<host::Monitor> m_monitor;
    host::CursorPosition m_cursor{0, 0};
    int m_drag_starts = 0;
    // The menu bar as last set, with the updates applied to it since; how often it was set.
    std::optional<std::vector<host::MenuEntry>> m_menu;
    int m_menu_sets = 0;
    struct Popup {
        std::vector<host::MenuEntry> entries;
        std::optional<host::MenuPosition> position;
    };
    std::vector<Popup> m_popups;
};

class FakeRuntime : public host::Runtime {
public:
    // The thread that creates the runtime is its main thread.
    FakeRuntime();

    void post(std::function<void()> task) override;
    bool on_main_thread() const override { return std::this_thread::get_id() == m_main; }

    std::shared_ptr<host::Window> window(std::string_view label) override;
    std::shared_ptr<host::Webview> webview(std::string_view label) override;
    std::vector<std::string> window_labels() override;
    std::vector<std::shared_ptr<host::Webview>> webviews() override;

    std::vector<host::Monitor> monitors() override { return m_monitors; }
    std::optional<host::Monitor> primary_monitor() override;
    std::optional<host::Monitor> monitor_from_point(double x, double y) override;

    void set_window_event_handler(host::WindowEventHandler handler) override;
    void set_close_request_handler(host::CloseRequestHandler handler) override;
    void set_menu_activation_handler(host::MenuActivationHandler handler) override;

    // Test side.
    std::shared_ptr<FakeWindow> add_window(std::string label);
    std::shared_ptr<FakeWebview> add_webview(std::string label, std::string window_label,
                                             std::string url);
    // Runs the posted tasks (and those they post) on the calling thread; returns how many ran.
    std::size_t run_pending();
    // Pumps posted tasks until `done` holds or the timeout passes; false on timeout.
    bool pump_until(const std::function<bool()>& done,
                    std::chrono::milliseconds timeout = std::chrono::seconds(5));
    void emit_window_event(const host::WindowEvent& event);
    // Asks the close-request handler; true when the window is kept open.
    bool request_close(const std::string& window_label);
    // Tells the menu activation handler that the user activated entry `key` in the window.
    void activate_menu_entry(const std::string& window_label, std::uint64_t key);

    std::vector<host::Monitor> m_monitors;

private:
    const std::thread::id m_main;
    std::mutex m_mutex; // guards m_tasks
    std::condition_variable m_posted;
    std::deque<std::function<void()>> m_tasks;
    std::vector<std::pair<std::string, std::shared_ptr<FakeWindow>>> m_windows;
    std::vector<std::shared_ptr<FakeWebview>> m_webviews;
    host::WindowEventHandler m_window_event_handler;
    host::CloseRequestHandler m_close_request_handler;
    host::MenuActivationHandler m_menu_activation_handler;
};

// Records what it was asked to open or show; a test may make it fail.
class FakeShell : public host::Shell {
public:
    std::expected<void, host::ShellError> open_uri(const std::string& uri) override;
    std::expected<void, host::ShellError> show_items(const std::vector<std::string>& uris) override;

    std::vector<std::string> opened() const;
    std::vector<std::vector<std::string>> shown() const;

    std::optional<host::ShellError> m_fail_with;

private:
    mutable std::mutex m_mutex; // guards the records
    std::vector<std::string> m_opened;
    std::vector<std::vector<std::string>> m_shown;
};

} // namespace corvane::testing
