// A command call as every handler sees it (the application's command table and every
// plugin), and the responder that answers it exactly once.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "config/json.h"
#include "host/http.h"
#include "permissions/command_grant.h"

namespace corvane::permissions {
class CommandGate;
}

namespace corvane::host {
class Webview;
}

namespace corvane::bridge {

class StagedReplyTable;

using Bytes = std::vector<std::uint8_t>;

// The arguments of a call: a JSON value, or raw bytes.
using InvokeBody = std::variant<Json, Bytes>;

// The answer to a call: ok with a JSON value or raw bytes, or an error with a JSON value.
struct InvokeReply {
    bool ok = true;
    InvokeBody body;
};

// Answers one call. Copies share one answer slot: the first answer wins and later ones
// are ignored. May answer from any thread. A call whose responders all go away
// unanswered sends nothing.
class Responder {
public:
    using Sink = std::function<void(InvokeReply)>;

    Responder() = default;
    explicit Responder(Sink sink);

    void respond(Json value) const;
    void respond_bytes(Bytes bytes) const;
    void reject(Json error) const;
    bool answered() const;

private:
    void answer(InvokeReply reply) const;

    struct State {
        std::atomic<bool> answered{false};
        Sink sink;
    };
    std::shared_ptr<State> m_state;
};

struct CommandCall {
    // For a plugin call the command name after "|"; for the application's own table the
    // whole key.
    std::string command;
    InvokeBody body = Json::object();
    host::HeaderMap headers;
    // The grants the permission check matched (empty for calls that skip the check).
    std::vector<permissions::CommandGrant> grants;
    // The gate, for plugins that read their scopes; it outlives every call.
    const permissions::CommandGate* gate = nullptr;
    // Labels of the window and web view that carry the calling page.
    std::string window_label;
    std::string webview_label;
    Responder responder;
    // The web view that carries the calling page and the bridge's staged data: what a
    // channel argument sends through. Null when the call does not come from a page.
    std::shared_ptr<host::Webview> webview;
    std::shared_ptr<StagedReplyTable> staging;
};

// Takes a call and answers whether it handled it. A handled call is answered exactly
// once through its responder, now or later; an unhandled one is left unanswered and the
// bridge rejects it with "Command {} not found".
using CommandHandler = std::function<bool(CommandCall&)>;

} // namespace corvane::bridge
