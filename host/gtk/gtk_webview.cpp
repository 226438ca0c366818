/*
 * Builds and drives the WebKitGTK web view of a host window. make_web_context creates the engine
 * context and routes every `ipc` scheme request to a caller-owned function, which is expected to
 * reach serve_ipc_request. create_webview configures settings and start-up scripts and connects
 * the engine signals to a GtkHostWebview. That object turns scheme requests, posted messages,
 * document commits and drag notifications into calls on its WebviewSetup handlers and WindowEvent
 * emissions. Engine objects are touched only on the main thread, so work arriving from other
 * threads is posted there. mark_destroyed cuts the signals off when the window ends.
 */
#include "host/gtk/gtk_webview.h"

#include <atomic>
#include <cstring>
#include <utility>

#include "host/gtk/embedded_scripts.h"
#include "host/gtk/main_thread.h"
#include "host/gtk/soup_headers.h"

namespace corvane::host::gtk {
namespace {

// Scheme that pages use for bridge requests. It is registered on the context and made secure and
// CORS-enabled, so pages may fetch it.
constexpr const char* kIpcScheme = "ipc";
// Name of the script message handler. It must match the "::ipc" detail of the signal connected in
// create_webview.
constexpr const char* kMessageChannel = "ipc";

// One `ipc` request waiting for its answer. The engine's request object may only be
// touched on the main thread, so the last reference is always dropped there.
struct PendingRequest {
    GObjectPtr<WebKitURISchemeRequest> request;
    // Set by the first call of a responder, so any later call of the same responder does nothing
    // and the request is finished at most once.
    std::atomic<bool> answered{false};
};

// Holds its own reference on the request. The custom deleter makes the last release, from whatever
// thread, delete the object on the main thread, where the request's reference may be dropped.
std::shared_ptr<PendingRequest> make_pending(WebKitURISchemeRequest* request) {
    auto* pending = new PendingRequest{GObjectPtr<WebKitURISchemeRequest>::ref(request)};
    return std::shared_ptr<PendingRequest>(pending, [](PendingRequest* p) {
        if (is_main_thread()) {
            delete p;
        } else {
            post_to_main([p] { delete p; });
        }
    });
}

// Copies the answer body into GBytes that the memory stream holds, so the local reference can go
// at once. The response length is the body size and the status is passed with no reason phrase.
void finish_request(WebKitURISchemeRequest* request, const HttpResponse& answer) {
    GBytes* bytes = g_bytes_new(answer.body.data(), answer.body.size());
    auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes));
    g_bytes_unref(bytes);
    auto response = GObjectPtr<WebKitURISchemeResponse>::adopt(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(answer.body.size())));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer.status),
                                          nullptr);
    // The content type is set through its own setter as well as in the header map below.
    if (auto type = answer.headers.get("Content-Type")) {
        webkit_uri_scheme_response_set_content_type(response.get(), std::string(*type).c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response.get(),
                                                to_soup_response_headers(answer.headers));
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// A request without a body stream yields an empty body, not an error.
std::expected<std::vector<std::uint8_t>, std::string> read_body(WebKitURISchemeRequest* request) {
    std::vector<std::uint8_t> body;
    auto stream = GObjectPtr<GInputStream>::adopt(webkit_uri_scheme_request_get_http_body(request));
    if (!stream) {
        return body;
    }
    // The engine hands the body over as an in-memory stream, so reading it here does not
    // wait on anything.
    std::uint8_t chunk[16384];
    while (true) {
        ErrorHolder error;
        // A negative count is a read error and ends the request with its message. Zero is end of
        // stream. Any other count appends that many bytes and reads again.
        gssize n = g_input_stream_read(stream.get(), chunk, sizeof chunk, nullptr, error.out());
        if (n < 0) {
            return std::unexpected(std::string(error.message()));
        }
        if (n == 0) {
            return body;
        }
        body.insert(body.end(), chunk, chunk + n);
    }
}

// `data` is the std::function pointer given to make_web_context, so that function must stay alive
// for as long as the context can serve requests.
void route_ipc_request(WebKitURISchemeRequest* request, gpointer data) {
    (*static_cast<std::function<void(WebKitURISchemeRequest*)>*>(data))(request);
}

void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    static_cast<GtkHostWebview*>(data)->deliver_message(
        webkit_javascript_result_get_js_value(result));
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent load_event, gpointer data) {
    if (load_event == WEBKIT_LOAD_COMMITTED) {
        static_cast<GtkHostWebview*>(data)->on_document_replaced();
    }
}

gboolean on_drag_motion(GtkWidget*, GdkDragContext* context, gint x, gint y, guint, gpointer data) {
    static_cast<GtkHostWebview*>(data)->on_drag_motion(context, x, y);
    // The engine handles the drag itself.
    return FALSE; // the engine handles the drag itself
}

void on_drag_data_received(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint,
                           guint, gpointer self) {
    static_cast<GtkHostWebview*>(self)->on_drag_data(data);
}

void on_drag_leave(GtkWidget*, GdkDragContext*, guint, gpointer data) {
    static_cast<GtkHostWebview*>(data)->on_drag_leave();
}

gboolean on_drag_drop(GtkWidget*, GdkDragContext*, gint x, gint y, guint, gpointer data) {
    static_cast<GtkHostWebview*>(data)->on_drag_drop(x, y);
    return FALSE;
}

// The string_view is copied into a std::string because it need not be NUL-terminated, while the
// engine takes a C string. Every script runs at document start; top_frame_only chooses between top
// frame only and all frames.
WebKitUserScript* top_document_script(std::string_view source, bool top_frame_only) {
    std::string text(source);
    return webkit_user_script_new(text.c_str(),
                                  top_frame_only ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME
                                                 : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
}

} // namespace

GtkHostWebview::GtkHostWebview(WebKitWebView* view, std::string label, std::string window_label,
                               WebviewSetup setup, WindowEventHandler emit)
    : m_view(GObjectPtr<WebKitWebView>::ref(view)), m_label(std::move(label)),
      m_window_label(std::move(window_label)), m_setup(std::move(setup)), m_emit(std::move(emit)) {}

// Safe to call more than once. It disconnects every handler connected with this object as data, on
// the view and on its content manager, so no engine signal reaches the object afterwards.
void GtkHostWebview::mark_destroyed() {
    if (m_destroyed) {
        return;
    }
    m_destroyed = true;
    g_signal_handlers_disconnect_by_data(m_view.get(), this);
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(m_view.get()),
                                         this);
}

std::string GtkHostWebview::url() const {
    // Once destroyed, or before any URI is loaded, this returns an empty string.
    const char* uri = m_destroyed ? nullptr : webkit_web_view_get_uri(m_view.get());
    return uri != nullptr ? uri : "";
}

void GtkHostWebview::eval(std::string script) {
    // Always queued, also from the main thread: every evaluation of this web view then
    // runs in the order it was asked for, whichever thread asked.
    post_to_main([weak = weak_from_this(), script = std::move(script)] {
        // The queued call holds only a weak reference, so a web view released in the meantime is
        // skipped instead of kept alive.
        auto self = weak.lock();
        if (!self || self->m_destroyed) {
            return;
        }
        // The script's result and any error are ignored: no callback is given.
        webkit_web_view_evaluate_javascript(self->m_view.get(), script.data(),
                                            static_cast<gssize>(script.size()), nullptr, nullptr,
                                            nullptr, nullptr, nullptr);
    });
}

PhysicalPosition GtkHostWebview::position() const {
    if (m_destroyed) {
        return {};
    }
    GtkAllocation allocation;
    // The allocation is in logical pixels relative to the parent, so it is multiplied by the
    // integer scale. For example x 10 at scale 2 gives 20.
    gtk_widget_get_allocation(GTK_WIDGET(m_view.get()), &allocation);
    int scale = gtk_widget_get_scale_factor(GTK_WIDGET(m_view.get()));
    return {allocation.x * scale, allocation.y * scale};
}

PhysicalSize GtkHostWebview::size() const {
    if (m_destroyed) {
        return {};
    }
    GtkAllocation allocation;
    gtk_widget_get_allocation(GTK_WIDGET(m_view.get()), &allocation);
    int scale = gtk_widget_get_scale_factor(GTK_WIDGET(m_view.get()));
    // Negative products are clamped to 0 before the unsigned cast, so they never wrap to a huge
    // size.
    return {static_cast<std::uint32_t>(std::max(0, allocation.width * scale)),
            static_cast<std::uint32_t>(std::max(0, allocation.height * scale))};
}

void GtkHostWebview::serve_ipc_request(WebKitURISchemeRequest* request) {
    // With no handler the request is failed at once and is never left waiting.
    if (!m_setup.ipc_handler) {
        ErrorHolder error;
        g_set_error_literal(error.out(), G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED,
                            "no handler for this scheme");
        webkit_uri_scheme_request_finish_error(request, error.get());
        return;
    }
    auto body = read_body(request);
    if (!body) {
        // A failed request: the page falls back to posted messages.
        ErrorHolder error;
        g_set_error_literal(error.out(), G_IO_ERROR, G_IO_ERROR_FAILED, body.error().c_str());
        webkit_uri_scheme_request_finish_error(request, error.get());
        return;
    }
    HttpRequest http;
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    // GET is used when the engine reports no method.
    http.method = method != nullptr ? method : "GET";
    http.uri = webkit_uri_scheme_request_get_uri(request);
    http.headers = to_header_map(webkit_uri_scheme_request_get_http_headers(request));
    http.body = std::move(*body);

    auto pending = make_pending(request);
    // The responder may be called from any thread, at any time, and more than once. Only the first
    // answer is used, and finishing always happens on the main thread.
    ProtocolResponder responder = [pending](HttpResponse answer) {
        if (pending->answered.exchange(true)) {
            return;
        }
        auto finish = [pending, answer = std::move(answer)] {
            finish_request(pending->request.get(), answer);
        };
        if (is_main_thread()) {
            finish();
        } else {
            post_to_main(std::move(finish));
        }
    };
    // The handler owns the responder. The request stays pending until the responder is called.
    m_setup.ipc_handler(m_label, std::move(http), std::move(responder));
}

void GtkHostWebview::deliver_message(JSCValue* value) {
    if (m_destroyed || !m_setup.message_handler || value == nullptr) {
        return;
    }
    // Pages post text; any other value is handed over in its JSON form.
    gchar* raw =
        jsc_value_is_string(value) ? jsc_value_to_string(value) : jsc_value_to_json(value, 0);
    // Conversion can fail, for example for a value with no JSON form. The message is then dropped.
    if (raw == nullptr) {
        return;
    }
    GCharPtr text(raw);
    // The page's current URL is passed along with the label and the text.
    m_setup.message_handler(m_label, url(), std::string(text.get()));
}

void GtkHostWebview::on_document_replaced() {
    if (m_emit && !m_destroyed) {
        // The event names the window and carries this web view's label.
        WindowEvent event = window_event(WindowEvent::Kind::DocumentReplaced, m_window_label);
        event.webview_label = m_label;
        m_emit(event);
    }
}

void GtkHostWebview::emit_drag(WindowEvent::Kind kind, int x, int y) {
    if (!m_emit) {
        return;
    }
    // Drag coordinates come in logical pixels and are scaled like position(). Only DragEnter and
    // DragDrop carry the dropped paths.
    int scale = gtk_widget_get_scale_factor(GTK_WIDGET(m_view.get()));
    WindowEvent event = window_event(kind, m_window_label);
    event.position = {x * scale, y * scale};
    if (kind == WindowEvent::Kind::DragEnter || kind == WindowEvent::Kind::DragDrop) {
        event.paths = m_drag.paths;
    }
    m_emit(event);
}

void GtkHostWebview::end_drag() {
    // Clears the whole drag but raises the generation, so a leave check queued for the finished
    // drag sees a different generation and does nothing.
    unsigned generation = m_drag.generation + 1;
    m_drag = Drag{};
    m_drag.generation = generation;
}

// The first motion starts the drag. If the drag offers a URI list, DragEnter waits for
// on_drag_data so that it can carry the paths. Otherwise it is reported at once, with no paths.
void GtkHostWebview::on_drag_motion(GdkDragContext* context, int x, int y) {
    m_drag.x = x;
    m_drag.y = y;
    // A motion after a leave means the pointer came back, so the pending leave is withdrawn.
    m_drag.leave_pending = false;
    if (!m_drag.active) {
        m_drag.active = true;
        GdkAtom uri_list = gdk_atom_intern_static_string("text/uri-list");
        for (GList* t = gdk_drag_context_list_targets(context); t != nullptr; t = t->next) {
            if (GDK_POINTER_TO_ATOM(t->data) == uri_list) {
                m_drag.awaiting_uris = true;
            }
        }
        if (!m_drag.awaiting_uris) {
            m_drag.entered = true;
            emit_drag(WindowEvent::Kind::DragEnter, x, y);
        }
        return;
    }
    // DragOver is reported only after DragEnter, so motion while the URI list is still awaited
    // emits nothing.
    if (m_drag.entered) {
        emit_drag(WindowEvent::Kind::DragOver, x, y);
    }
}

void GtkHostWebview::on_drag_data(GtkSelectionData* data) {
    if (!m_drag.active || !m_drag.awaiting_uris) {
        return;
    }
    gchar** uris = gtk_selection_data_get_uris(data);
    // When no URI list can be read, awaiting_uris stays set and DragEnter is still held back.
    if (uris == nullptr) {
        return;
    }
    m_drag.awaiting_uris = false;
    for (gchar** uri = uris; *uri != nullptr; ++uri) {
        // g_filename_from_uri returns null for non-file URIs, which are skipped. A drop of web
        // links alone thus gives an empty path list.
        if (gchar* path = g_filename_from_uri(*uri, nullptr, nullptr); path != nullptr) {
            m_drag.paths.emplace_back(path);
            g_free(path);
        }
    }
    g_strfreev(uris);
    if (!m_drag.entered) {
        m_drag.entered = true;
        // The data arrives with no position of its own: the drag is where it last moved.
        emit_drag(WindowEvent::Kind::DragEnter, m_drag.x, m_drag.y);
    }
}

void GtkHostWebview::on_drag_leave() {
    if (!m_drag.active) {
        return;
    }
    m_drag.leave_pending = true;
    // The leave is checked one loop turn later. A drop in between clears leave_pending and ends
    // the drag, which raises the generation, so the queued check returns without reporting
    // anything.
    post_to_main([weak = weak_from_this(), generation = m_drag.generation] {
        auto self = weak.lock();
        if (!self || self->m_drag.generation != generation || !self->m_drag.leave_pending) {
            return;
        }
        if (self->m_drag.entered) {
            self->emit_drag(WindowEvent::Kind::DragLeave, self->m_drag.x, self->m_drag.y);
        }
        // Ends the drag so the next motion starts a new one.
        self->end_drag();
    });
}

void GtkHostWebview::on_drag_drop(int x, int y) {
    if (!m_drag.active) {
        return;
    }
    // A drop is reported even before DragEnter has been emitted, carrying whatever paths have
    // arrived.
    m_drag.leave_pending = false;
    emit_drag(WindowEvent::Kind::DragDrop, x, y);
    // Ending the drag here makes any leave already queued for it stale.
    end_drag();
}

GObjectPtr<WebKitWebContext> make_web_context(const std::string& data_folder, bool ephemeral,
                                              std::function<void(WebKitURISchemeRequest*)>* route) {
    GObjectPtr<WebKitWebsiteDataManager> manager;
    // An ephemeral manager keeps nothing on disk, and data_folder is then unused.
    if (ephemeral) {
        manager = GObjectPtr<WebKitWebsiteDataManager>::adopt(
            webkit_website_data_manager_new_ephemeral());
    } else {
        // Stored data and caches both live in the data folder, so one folder holds
        // everything the web view keeps between runs.
        manager = GObjectPtr<WebKitWebsiteDataManager>::adopt(
            webkit_website_data_manager_new("base-data-directory", data_folder.c_str(),
                                            "base-cache-directory", data_folder.c_str(), nullptr));
    }
    auto context = GObjectPtr<WebKitWebContext>::adopt(
        webkit_web_context_new_with_website_data_manager(manager.get()));
    // `route` is passed as user data with no destroy notify, so the context never frees it.
    webkit_web_context_register_uri_scheme(context.get(), kIpcScheme, route_ipc_request, route,
                                           nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context.get());
    webkit_security_manager_register_uri_scheme_as_secure(security, kIpcScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kIpcScheme);
    return context;
}

std::shared_ptr<GtkHostWebview> create_webview(WebKitWebContext* context, GtkHostWindow& window,
                                               const config::WindowSettings& settings,
                                               WebviewSetup setup, WindowEventHandler emit) {
    auto settings_object = GObjectPtr<WebKitSettings>::adopt(webkit_settings_new());
    WebKitSettings* ws = settings_object.get();
    // Each option maps one field of the window settings. Developer extras default to off when
    // devtools is unset.
    webkit_settings_set_enable_javascript(ws, !settings.javascript_disabled);
    webkit_settings_set_enable_developer_extras(ws, settings.devtools.value_or(false));
    // Media may play without a user gesture, matching the autoplay policy below.
    webkit_settings_set_media_playback_requires_user_gesture(ws, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(ws, FALSE);
    if (settings.user_agent) {
        webkit_settings_set_user_agent(ws, settings.user_agent->c_str());
    }

    auto policies = GObjectPtr<WebKitWebsitePolicies>::adopt(
        webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));

    auto content = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
    // The `ipc` global comes first so that every later script, and the page, finds it.
    WebKitUserScript* ipc_script = top_document_script(embedded::ipc_global_js(), true);
    webkit_user_content_manager_add_script(content.get(), ipc_script);
    // The content manager keeps its own reference, so the local one is released right away.
    webkit_user_script_unref(ipc_script);
    for (const StartupScript& script : setup.scripts) {
        WebKitUserScript* user_script = top_document_script(script.source, script.top_frame_only);
        webkit_user_content_manager_add_script(content.get(), user_script);
        webkit_user_script_unref(user_script);
    }

    GtkWidget* widget = GTK_WIDGET(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", ws, "user-content-manager",
        content.get(), "website-policies", policies.get(), nullptr));
    // The new widget starts with a floating reference. Sinking it lets `view` own a real reference
    // until return, by which time the window's box holds its own.
    auto view = GObjectPtr<GtkWidget>::adopt(GTK_WIDGET(g_object_ref_sink(widget)));

    auto webview = std::make_shared<GtkHostWebview>(
        WEBKIT_WEB_VIEW(widget), settings.label, settings.label, std::move(setup), std::move(emit));

    // Connected before the channel is registered, so no message can arrive unheard. The
    // web view object lives as long as the runtime keeps it, which outlives the widget.
    g_signal_connect(content.get(), "script-message-received::ipc", G_CALLBACK(on_script_message),
                     webview.get());
    // The handler was connected before this registration, as explained above.
    webkit_user_content_manager_register_script_message_handler(content.get(), kMessageChannel);

    if (settings.background_color) {
        const config::Color& c = *settings.background_color;
        // Config channels are 0–255 and GDK wants 0.0–1.0. For example 128 becomes about 0.502.
        GdkRGBA rgba{c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0};
        webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(widget), &rgba);
    }
    g_signal_connect(widget, "load-changed", G_CALLBACK(on_load_changed), webview.get());
    // Drag signals are connected only when drag and drop is enabled, so otherwise no drag events
    // are emitted.
    if (settings.drag_drop_enabled) {
        g_signal_connect(widget, "drag-motion", G_CALLBACK(on_drag_motion), webview.get());
        g_signal_connect(widget, "drag-data-received", G_CALLBACK(on_drag_data_received),
                         webview.get());
        g_signal_connect(widget, "drag-leave", G_CALLBACK(on_drag_leave), webview.get());
        g_signal_connect(widget, "drag-drop", G_CALLBACK(on_drag_drop), webview.get());
    }

    // The web view fills the window's box, then takes keyboard focus.
    window.set_content(widget);
    gtk_widget_show(widget);
    gtk_widget_grab_focus(widget);
    return webview;
}

} // namespace corvane::host::gtk
