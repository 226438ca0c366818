// The bridge: the native side of both transports between pages and commands.
//
// How the host wires it: start-up makes one Bridge per process, after the invoke key and
// the registration of the built-in plugins (the bridge then adds its own channel plugin)
// and before the first web view, and puts its two handlers into every web view's
// host::WebviewSetup:
//
//     setup.ipc_handler = bridge.protocol_handler();     // the `ipc` custom protocol
//     setup.message_handler = bridge.message_handler();  // posted messages
//
// The host calls both on the main thread, with the web view's label; the protocol
// handler's answer may come later and from any thread, and replies to posted calls are
// evaluated through host::Webview::eval. The Bridge must outlive every web view (it lives
// until the process ends).
//
// A call is parsed into a BridgeRequest, its invoke key is checked, the calling address is
// judged by the own-origin test, the command gate decides whether and where it goes, and
// the application's command handler or a registered plugin answers it once.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "bridge/bridge_request.h"
#include "bridge/command_call.h"
#include "bridge/invoke_key.h"
#include "bridge/plugin_registry.h"
#include "bridge/staged_reply_table.h"
#include "config/app_settings.h"
#include "host/host.h"
#include "permissions/command_gate.h"

namespace corvane::bridge {

class Bridge {
public:
    // `gate` is non-null. The bridge registers its own channel plugin into `plugins`; the
    // registry holds the other plugins, registered by start-up. `frontend` is the settings'
    // frontend location, which the own-origin test compares calling addresses against.
    Bridge(InvokeKey invoke_key, std::shared_ptr<const permissions::CommandGate> gate,
           CommandHandler app_handler, std::shared_ptr<PluginRegistry> plugins,
           host::Runtime& runtime, std::optional<config::FrontendDist> frontend);
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    // A request to the `ipc` custom protocol from web view `webview_label` (main thread).
    void handle_protocol(const std::string& webview_label, host::HttpRequest request,
                         host::ProtocolResponder respond);
    // A message posted by the document at `document_url` in web view `webview_label` (main
    // thread).
    void handle_message(const std::string& webview_label, const std::string& document_url,
                        std::string message);

    // The two handlers for host::WebviewSetup; they call the members above.
    host::ProtocolHandler protocol_handler();
    host::MessageHandler message_handler();

    // The key the page-script renderer puts into the IPC script.
    const InvokeKey& invoke_key() const { return m_invoke_key; }
    const std::shared_ptr<StagedReplyTable>& staging() const { return m_staging; }
    const std::shared_ptr<PluginRegistry>& plugins() const { return m_plugins; }

private:
    void dispatch(const std::shared_ptr<host::Webview>& webview, BridgeRequest request,
                  Responder responder);

    const InvokeKey m_invoke_key;
    const std::shared_ptr<const permissions::CommandGate> m_gate;
    const CommandHandler m_app_handler;
    const std::shared_ptr<PluginRegistry> m_plugins;
    host::Runtime& m_runtime;
    const std::optional<config::FrontendDist> m_frontend;
    const std::shared_ptr<StagedReplyTable> m_staging;
};

} // namespace corvane::bridge
