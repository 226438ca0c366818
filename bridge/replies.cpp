/*
 * Turns an InvokeReply into what the page receives: reply_response builds a custom-protocol HTTP
 * response, and deliver_posted_reply evaluates callback scripts in the web view. Every
 * custom-protocol answer carries the CORS headers, and the JSON and byte answers signal success or
 * failure through the kResponseHeader header.
 */
#include "bridge/replies.h"

#include <cstring>

#include "bridge/channel.h"
#include "bridge/json_text.h"
#include "bridge/reply_script.h"
#include "bridge/wire_names.h"

namespace corvane::bridge {
namespace {

std::vector<std::uint8_t> body_of(std::string_view text) {
    std::vector<std::uint8_t> body(text.size());
    // memcpy is skipped for empty text, whose data pointer may be null.
    if (!text.empty()) {
        std::memcpy(body.data(), text.data(), text.size());
    }
    return body;
}

host::HttpResponse json_response(bool ok, std::vector<std::uint8_t> body) {
    host::HttpResponse response;
    response.headers.set("Content-Type", "application/json");
    // Only this header tells the page ok from error, and the status is left at its default.
    response.headers.set(std::string(kResponseHeader), ok ? "ok" : "error");
    add_cors_headers(response.headers);
    response.body = std::move(body);
    return response;
}

// A text that could not be written as JSON is replaced by its failure, as a JSON string.
std::string failure_json(std::string_view description) {
    // The replace handler substitutes invalid UTF-8 instead of throwing, so a description that
    // quotes bad bytes still becomes valid JSON.
    return Json(description).dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace

void add_cors_headers(host::HeaderMap& headers) {
    headers.set("Access-Control-Allow-Origin", "*");
    headers.set("Access-Control-Expose-Headers", std::string(kResponseHeader));
}

host::HttpResponse text_response(int status, std::string_view text) {
    host::HttpResponse response;
    response.status = status;
    response.headers.set("Content-Type", "text/plain");
    add_cors_headers(response.headers);
    response.body = body_of(text);
    return response;
}

host::HttpResponse preflight_response() {
    host::HttpResponse response;
    response.headers.set("Access-Control-Allow-Headers", "*");
    add_cors_headers(response.headers);
    return response;
}

host::HttpResponse reply_response(InvokeReply reply) {
    if (auto* bytes = std::get_if<Bytes>(&reply.body)) {
        if (reply.ok) {
            host::HttpResponse response;
            response.headers.set("Content-Type", "application/octet-stream");
            response.headers.set(std::string(kResponseHeader), "ok");
            add_cors_headers(response.headers);
            response.body = std::move(*bytes);
            return response;
        }
        // Handlers reject with JSON values; bytes as an error travel as their number array.
        return json_response(false, body_of(bytes_json_array(*bytes)));
    }
    // Written straight into the body: for large replies every extra copy shows.
    auto body = dump_json_bytes(std::get<Json>(reply.body));
    if (!body) {
        // A value that cannot be written, such as one holding a non-UTF-8 string, becomes an error
        // response whose body is the failure message.
        return json_response(false, body_of(failure_json(body.error())));
    }
    return json_response(reply.ok, std::move(*body));
}

void deliver_posted_reply(const PostedReplyTarget& target, InvokeReply reply) {
    host::Webview& webview = *target.webview;
    auto deliver_error = [&](std::string_view json_text) {
        webview.eval(run_callback_json_script(target.error, json_text));
    };

    // Failed bytes go to the error callback as their number array. Successful ones go through the
    // channel unless the target is direct_only, in which case they go straight to the callback as
    // a number array.
    if (auto* bytes = std::get_if<Bytes>(&reply.body)) {
        if (!reply.ok) {
            deliver_error(bytes_json_array(*bytes));
        } else if (!target.direct_only) {
            // Bytes always have a text form, so this cannot fail.
            (void)deliver_through_channel(webview, *target.staging, target.callback,
                                          std::move(*bytes), std::nullopt);
        } else {
            webview.eval(run_callback_json_script(target.callback, bytes_json_array(*bytes)));
        }
        return;
    }

    auto text = dump_json_text(std::get<Json>(reply.body));
    if (!text) {
        deliver_error(failure_json(text.error()));
        return;
    }
    if (!reply.ok) {
        deliver_error(*text);
        return;
    }
    // Only objects and arrays are staged for the channel, and scalars such as 42 or "done" are
    // always evaluated directly.
    bool structured = text->starts_with('{') || text->starts_with('[');
    if (structured && !target.direct_only) {
        (void)deliver_through_channel(webview, *target.staging, target.callback,
                                      std::move(reply.body), std::nullopt, std::move(*text));
        return;
    }
    // Structured replies also reach this line when the target is direct_only.
    webview.eval(run_callback_json_script(target.callback, *text));
}

} // namespace corvane::bridge
