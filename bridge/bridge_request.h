// The bridge's record of one call, and how each transport fills it: an HTTP request to
// the `ipc` custom protocol, or a posted call (a JSON envelope) from the message channel.
// The failure texts here are what pages receive, checked in the order pages rely on.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "bridge/command_call.h"
#include "host/http.h"

namespace corvane::bridge {

struct BridgeRequest {
    std::string command_key;
    std::uint32_t callback = 0;
    std::uint32_t error = 0;
    // The address judged by the own-origin test: the Origin header on the custom protocol,
    // the posting document's address on the message channel.
    std::string calling_address;
    InvokeBody body = Json::object();
    host::HeaderMap headers;
    std::string invoke_key;
};

// The command key of a request URI: the path after its leading "/", percent-decoded,
// without the query.
std::string command_key_of(std::string_view request_uri);

// Builds the record from a POST to the custom protocol. The error is the text of the
// 500 answer.
std::expected<BridgeRequest, std::string> parse_protocol_request(host::HttpRequest request);

// A posted call read from a message: the record (without its calling address) and
// whether the page posts because the custom protocol failed.
struct PostedCall {
    BridgeRequest request;
    bool custom_protocol_ipc_blocked = false;
};

// Reads a posted call. The error is the JSON reader's message (shown after "JSON error: ").
std::expected<PostedCall, std::string> parse_posted_call(std::string_view message);

} // namespace corvane::bridge
