/*
 * Takes calls from both transports, turns each into a BridgeRequest and routes it through one
 * dispatch step. handle_protocol answers OPTIONS with a preflight, refuses other non-POST methods
 * with 405 and sends parse failures back as 500 text. handle_message reports JSON failures to the
 * page's console and otherwise builds a reply target that deliver_posted_reply uses later.
 * dispatch checks the invoke key, judges the calling address, asks the gate, and hands a
 * CommandCall to the application handler or to a plugin. One staging table is shared by the
 * channel plugin and every call, so data staged while answering one call can be fetched by a later
 * one.
 */
#include "bridge/bridge.h"

#include <cstdio>

#include <boost/url/parse.hpp>

#include "bridge/channel_plugin.h"
#include "bridge/replies.h"
#include "bridge/reply_script.h"
#include "bridge/wire_names.h"
#include "config/origin.h"

namespace corvane::bridge {
namespace {

// Lets std::visit over the gate's decision take one lambda per alternative.
template <class... F> struct Overloaded : F... { using F::operator()...; };
template <class... F> Overloaded(F...) -> Overloaded<F...>;

// The line is flushed at once so it shows up even when nothing else is written to stderr.
void report_invoke_key_mismatch() {
    std::fwrite(kInvokeKeyMismatchLine.data(), 1, kInvokeKeyMismatchLine.size(), stderr);
    std::fflush(stderr);
}

} // namespace

Bridge::Bridge(InvokeKey invoke_key, std::shared_ptr<const permissions::CommandGate> gate,
               CommandHandler app_handler, std::shared_ptr<PluginRegistry> plugins,
               host::Runtime& runtime, std::optional<config::FrontendDist> frontend)
    : m_invoke_key(std::move(invoke_key)), m_gate(std::move(gate)),
      m_app_handler(std::move(app_handler)), m_plugins(std::move(plugins)), m_runtime(runtime),
      m_frontend(std::move(frontend)), m_staging(std::make_shared<StagedReplyTable>()) {
    // The channel plugin gets the same staging table as every call, so the fetch command can find
    // the data that channels and posted replies staged.
    m_plugins->add(std::make_shared<ChannelPlugin>(m_staging));
}

host::ProtocolHandler Bridge::protocol_handler() {
    return [this](const std::string& label, host::HttpRequest request,
                  host::ProtocolResponder respond) {
        handle_protocol(label, std::move(request), std::move(respond));
    };
}

host::MessageHandler Bridge::message_handler() {
    return [this](const std::string& label, const std::string& url, std::string message) {
        handle_message(label, url, std::move(message));
    };
}

void Bridge::handle_protocol(const std::string& webview_label, host::HttpRequest request,
                             host::ProtocolResponder respond) {
    // Preflight is answered before the web view lookup or any header check, so it never fails for
    // a missing label or bad headers.
    if (request.method == "OPTIONS") {
        respond(preflight_response());
        return;
    }
    if (request.method != "POST") {
        respond(text_response(405, "only POST and OPTIONS are allowed"));
        return;
    }
    auto webview = m_runtime.webview(webview_label);
    if (!webview) {
        respond(text_response(500, "failed to acquire webview reference"));
        return;
    }
    auto parsed = parse_protocol_request(std::move(request));
    if (!parsed) {
        respond(text_response(500, parsed.error()));
        return;
    }
    // The protocol responder moves into the Responder, so a handler may answer later from another
    // thread; each reply becomes an HTTP response through reply_response.
    Responder responder([respond = std::move(respond)](InvokeReply reply) {
        respond(reply_response(std::move(reply)));
    });
    dispatch(webview, std::move(*parsed), std::move(responder));
}

void Bridge::handle_message(const std::string& webview_label, const std::string& document_url,
                            std::string message) {
    auto webview = m_runtime.webview(webview_label);
    if (!webview) {
        return;
    }
    auto posted = parse_posted_call(message);
    if (!posted) {
        // The error becomes a JSON string literal before it goes into the console script; the
        // replace handler substitutes invalid UTF-8 instead of throwing.
        std::string text = Json("JSON error: " + posted.error())
                               .dump(-1, ' ', false, Json::error_handler_t::replace);
        webview->eval(console_error_script(text));
        return;
    }
    // This check comes after the JSON check, so a page with an unparseable address still sees JSON
    // errors in its console, while its valid calls are dropped without any reply.
    if (!boost::urls::parse_uri(document_url)) {
        return;
    }
    BridgeRequest& request = posted->request;
    request.calling_address = document_url;

    PostedReplyTarget target;
    target.webview = webview;
    target.staging = m_staging;
    target.callback = request.callback;
    target.error = request.error;
    // Set when the page reports that the custom protocol is blocked, or when the command is itself
    // the channel fetch.
    target.direct_only = posted->custom_protocol_ipc_blocked ||
                         request.command_key == permissions::kChannelFetchCommand;
    Responder responder([target = std::move(target)](InvokeReply reply) {
        deliver_posted_reply(target, std::move(reply));
    });
    dispatch(webview, std::move(request), std::move(responder));
}

void Bridge::dispatch(const std::shared_ptr<host::Webview>& webview, BridgeRequest request,
                      Responder responder) {
    if (!m_invoke_key.matches(request.invoke_key)) {
        // The responder goes away unanswered: the page learns nothing.
        report_invoke_key_mismatch();
        return;
    }

    // The origin is judged against the configured frontend; with no frontend the settings' absence
    // goes into the test as it is.
    const CallOrigin origin = config::call_origin_of(request.calling_address, m_frontend);
    const std::string window_label = webview->window_label();
    const std::string webview_label = webview->label();
    // The gate's decision depends on the command key, both labels and the origin together, so the
    // same command can be allowed in one web view and refused in another.
    permissions::CallDecision decision =
        m_gate->check_call(request.command_key, window_label, webview_label, origin);

    CommandCall call;
    call.body = std::move(request.body);
    call.headers = std::move(request.headers);
    // A raw pointer: it stays valid because the bridge keeps m_gate for its whole life.
    call.gate = m_gate.get();
    call.window_label = window_label;
    call.webview_label = webview_label;
    // The call carries the responder so a handler can answer after returning true.
    call.responder = responder;
    call.webview = webview;
    call.staging = m_staging;

    std::visit(
        Overloaded{
            [&](const permissions::Refuse& refuse) { responder.reject(Json(refuse.message)); },
            [&](const permissions::DispatchToApp&) {
                // The application handler sees the full command key, while a plugin sees only the
                // route's command name.
                call.command = request.command_key;
                // An unset handler and a handler that returns false both reject; for key "greet"
                // the text is "Command greet not found".
                if (!m_app_handler || !m_app_handler(call)) {
                    responder.reject(Json("Command " + request.command_key + " not found"));
                }
            },
            [&](permissions::DispatchToPlugin& route) {
                // A route naming a plugin that start-up never registered is rejected by name, e.g.
                // "plugin fs not found".
                Plugin* plugin = m_plugins->find(route.plugin);
                if (!plugin) {
                    responder.reject(Json("plugin " + route.plugin + " not found"));
                    return;
                }
                call.command = route.command;
                // Grants are attached only on the plugin route; application commands get none.
                call.grants = std::move(route.grants);
                // A plugin returning false means it has no such command; the message uses the
                // plugin's command name, not the full key.
                if (!plugin->handle(call)) {
                    responder.reject(Json("Command " + route.command + " not found"));
                }
            },
        },
        decision);
}

} // namespace corvane::bridge
