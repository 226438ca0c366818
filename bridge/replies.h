// How a call's answer reaches the page: as the HTTP response to a custom-protocol request,
// or as script evaluated in the page for a posted call.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "bridge/command_call.h"
#include "host/host.h"

namespace corvane::bridge {

// The two CORS headers every custom-protocol answer carries.
void add_cors_headers(host::HeaderMap& headers);

// A plain-text answer of the custom protocol (the 405 and 500 answers).
host::HttpResponse text_response(int status, std::string_view text);
// The answer to a preflight request.
host::HttpResponse preflight_response();
// A call's answer on the custom protocol: status 200, Trellis-Response "ok" or "error".
host::HttpResponse reply_response(InvokeReply reply);

// Where a posted call's answer goes.
struct PostedReplyTarget {
    std::shared_ptr<host::Webview> webview;
    std::shared_ptr<StagedReplyTable> staging;
    std::uint32_t callback = 0;
    std::uint32_t error = 0;
    // Replies to the fetch command, and to pages whose custom protocol failed, are always
    // delivered directly: fetching them would need the custom protocol again.
    bool direct_only = false;
};

// Evaluates the scripts that hand `reply` to the page.
void deliver_posted_reply(const PostedReplyTarget& target, InvokeReply reply);

} // namespace corvane::bridge
