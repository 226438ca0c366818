/*
 * Builds what a page's bridge scripts send, so tests can drive the bridge from the page side:
 * page_post assembles the POST to the bridge endpoint, and posted_call serializes a call object to
 * JSON text.
 */
#include "tests/support/page_calls.h"

namespace corvane::testing {

host::HttpRequest page_post(std::string_view encoded_key, std::string_view invoke_key,
                            std::string_view body, std::string_view origin,
                            std::string_view content_type) {
    host::HttpRequest request;
    request.method = "POST";
    // The key is appended unchanged, so callers must percent-encode it first.
    request.uri = "ipc://localhost/" + std::string(encoded_key);
    request.headers.set("Content-Type", std::string(content_type));
    request.headers.set("Origin", std::string(origin));
    // Fixed ids 1 and 2 match posted_call's default callback and error ids.
    request.headers.set("Trellis-Callback", "1");
    request.headers.set("Trellis-Error", "2");
    request.headers.set("Trellis-Invoke-Key", std::string(invoke_key));
    request.body.assign(body.begin(), body.end());
    return request;
}

std::string posted_call(std::string_view cmd, const Json& payload, std::string_view invoke_key,
                        std::uint32_t callback, std::uint32_t error, const Json& options) {
    // The invoke key travels inside the JSON body here, not as a header as in page_post.
    Json call = {{"cmd", cmd},         {"callback", callback},
                 {"error", error},     {"payload", payload},
                 {"options", options}, {"__TRELLIS_INVOKE_KEY__", invoke_key}};
    return call.dump();
}

} // namespace corvane::testing
