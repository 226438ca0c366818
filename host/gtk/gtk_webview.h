// The web view of a GTK host window: the engine context it runs in, its start-up
// scripts, the `ipc` scheme and message channel that carry bridge calls, and script
// evaluation carried to the main thread.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/window_settings.h"
#include "host/gtk/gobject_ptr.h"
#include "host/gtk/gtk_host.h"
#include "host/gtk/gtk_window.h"
#include "host/host.h"

namespace corvane::host::gtk {

class GtkHostWebview final : public Webview, public std::enable_shared_from_this<GtkHostWebview> {
public:
    GtkHostWebview(WebKitWebView* view, std::string label, std::string window_label,
                   WebviewSetup setup, WindowEventHandler emit);

    WebKitWebView* view() const { return m_view.get(); }
    const WebviewSetup& setup() const { return m_setup; }
    // Called when its window is destroyed: the engine's signals are disconnected and later
    // evaluations are dropped.
    void mark_destroyed();
    bool destroyed() const { return m_destroyed; }

    // Webview
    std::string label() const override { return m_label; }
    std::string window_label() const override { return m_window_label; }
    std::string url() const override;
    void eval(std::string script) override;
    PhysicalPosition position() const override;
    PhysicalSize size() const override;

    // Hands one `ipc` scheme request to the protocol handler (main thread).
    void serve_ipc_request(WebKitURISchemeRequest* request);
    // Hands one posted message to the message handler (main thread).
    void deliver_message(JSCValue* value);

    // A new top-level document replaced the previous one (a navigation or a reload).
    void on_document_replaced();

    // Drag-and-drop notifications from the engine widget, turned into window events.
    void on_drag_motion(GdkDragContext* context, int x, int y);
    void on_drag_data(GtkSelectionData* data);
    void on_drag_leave();
    void on_drag_drop(int x, int y);

private:
    void emit_drag(WindowEvent::Kind kind, int x, int y);
    void end_drag();

    GObjectPtr<WebKitWebView> m_view;
    const std::string m_label;
    const std::string m_window_label;
    const WebviewSetup m_setup;
    const WindowEventHandler m_emit;

    // Main thread only.
    bool m_destroyed = false;
    // The drag under way over the web view (main thread only). The engine reports a leave
    // right before every drop, so a leave is reported only if no drop follows it.
    struct Drag {
        bool active = false;
        bool entered = false;       // DragEnter reported
        bool awaiting_uris = false; // the drag offers a URI list that has not arrived yet
        bool leave_pending = false;
        int x = 0;
        int y = 0;
        std::vector<std::string> paths;
        unsigned generation = 0;
    } m_drag;
};

// An engine context for one data folder (or none when `ephemeral`), with the `ipc` scheme
// registered as secure and CORS-enabled and routed to `route`, which outlives it.
GObjectPtr<WebKitWebContext> make_web_context(const std::string& data_folder, bool ephemeral,
                                              std::function<void(WebKitURISchemeRequest*)>* route);

// Creates the web view of `window` in `context`, fills the window with it and registers
// scripts and the message handler; navigation is left to the caller.
std::shared_ptr<GtkHostWebview> create_webview(WebKitWebContext* context, GtkHostWindow& window,
                                               const config::WindowSettings& settings,
                                               WebviewSetup setup, WindowEventHandler emit);

} // namespace corvane::host::gtk
