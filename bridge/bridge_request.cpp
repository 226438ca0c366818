/*
 * Builds a BridgeRequest from either transport, checking fields in a fixed order so the first
 * failure is the text the page gets. A custom-protocol request takes its command key from the URI
 * path, chooses how to read the body from the Content-Type essence, and requires the invoke key,
 * Origin, callback and error headers in that order. A posted call is a JSON object whose cmd,
 * callback, error, payload, optional options and invoke-key field are read in that order. The
 * calling address of a posted call stays empty here.
 */
#include "bridge/bridge_request.h"

#include <limits>
#include <optional>

#include <boost/url/parse.hpp>

#include "bridge/args.h"
#include "bridge/json_text.h"
#include "bridge/media_type.h"
#include "bridge/wire_names.h"
#include "bridge/wire_text.h"

namespace corvane::bridge {
namespace {

using namespace std::string_literals;

// A header that must be present and visible ASCII; the error texts name the header.
std::expected<std::string_view, std::string> required_header(const host::HeaderMap& headers,
                                                             std::string_view name) {
    // Absence and a non-visible-ASCII value give different texts: for name "X" the texts are
    // "missing X header" and "X header value must be a string".
    auto value = headers.get(name);
    if (!value) {
        return std::unexpected("missing "s + std::string(name) + " header");
    }
    if (!is_visible_ascii(*value)) {
        return std::unexpected(std::string(name) + " header value must be a string");
    }
    return *value;
}

// Header-level failures pass through unchanged; only text that parse_u32_decimal rejects, e.g.
// "abc", gets the numeric-string message.
std::expected<std::uint32_t, std::string> id_header(const host::HeaderMap& headers,
                                                    std::string_view name) {
    auto text = required_header(headers, name);
    if (!text) {
        return std::unexpected(text.error());
    }
    auto id = parse_u32_decimal(*text);
    if (!id) {
        return std::unexpected(std::string(name) + " header value must be a numeric string");
    }
    return *id;
}

// Posted-call fields.

std::string missing_field(std::string_view name) {
    return "missing field `" + std::string(name) + "`";
}

// nlohmann's is_number_integer is also true for unsigned values, so a negative id like -1 and an
// unsigned one above 4294967295 both get "invalid value"; 1.5 or "7" get "invalid type: floating
// point `1.5`, expected u32" or the string form.
std::expected<std::uint32_t, std::string> u32_field(const Json& value) {
    if (value.is_number_unsigned() &&
        value.get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max()) {
        return static_cast<std::uint32_t>(value.get<std::uint64_t>());
    }
    if (value.is_number_integer()) {
        return std::unexpected("invalid value: " + describe_value(value) + ", expected u32");
    }
    return std::unexpected(invalid_type(value, "u32"));
}

// Null options, null headers and a null flag all count as absent; the first bad header ends the
// read with an error.
std::expected<void, std::string> read_options(const Json& options, PostedCall& call) {
    if (options.is_null()) {
        return {};
    }
    if (!options.is_object()) {
        return std::unexpected(invalid_type(options, "struct PostedCallOptions"));
    }
    if (auto it = options.find("headers"); it != options.end() && !it->is_null()) {
        if (!it->is_object()) {
            return std::unexpected(invalid_type(*it, "a map"));
        }
        for (const auto& [name, value] : it->items()) {
            if (!value.is_string()) {
                return std::unexpected(invalid_type(value, "a string"));
            }
            const auto& text = value.get_ref<const std::string&>();
            // Names and values must both be valid for HTTP; e.g. a value holding a line break
            // gives "invalid header `X-A` `...`".
            if (!is_valid_header_name(name) || !is_valid_header_value(text)) {
                return std::unexpected("invalid header `" + name + "` `" + text + "`");
            }
            call.request.headers.append(name, text);
        }
    }
    if (auto it = options.find("customProtocolIpcBlocked"); it != options.end() && !it->is_null()) {
        if (!it->is_boolean()) {
            return std::unexpected(invalid_type(*it, "a boolean"));
        }
        // Marks the call as posted because the page could not reach the custom protocol;
        // handle_message reads this for the reply target.
        call.custom_protocol_ipc_blocked = it->get<bool>();
    }
    return {};
}

} // namespace

std::string command_key_of(std::string_view request_uri) {
    std::string_view rest = request_uri;
    // Without "://" the whole input is treated as the path, so "/cmd#f" yields "cmd".
    if (auto scheme_end = rest.find("://"); scheme_end != std::string_view::npos) {
        rest.remove_prefix(scheme_end + 3);
        auto path_start = rest.find_first_of("/?#");
        rest.remove_prefix(path_start == std::string_view::npos ? rest.size() : path_start);
    }
    rest = rest.substr(0, rest.find_first_of("?#"));
    if (rest.starts_with('/')) {
        rest.remove_prefix(1);
    }
    return percent_decode_utf8(rest);
}

std::expected<BridgeRequest, std::string> parse_protocol_request(host::HttpRequest request) {
    BridgeRequest out;
    out.command_key = command_key_of(request.uri);

    // A missing Content-Type, or one with non-visible-ASCII bytes, is ignored rather than refused,
    // so the body is taken raw as bytes.
    std::string content_type = "application/octet-stream";
    std::optional<MediaType> media;
    if (auto header = request.headers.get("Content-Type"); header && is_visible_ascii(*header)) {
        media = parse_media_type(*header);
        if (!media) {
            return std::unexpected("unknown content type"s);
        }
        // The essence drops parameters: "application/json; charset=utf-8" compares as
        // "application/json".
        content_type = media->essence();
    }

    // These headers come after the content type check, so an unparseable Content-Type is reported
    // before a missing key or Origin.
    auto key = required_header(request.headers, kInvokeKeyHeader);
    if (!key) {
        return std::unexpected(key.error());
    }
    out.invoke_key = *key;

    auto origin = request.headers.get("Origin");
    if (!origin) {
        return std::unexpected("missing Origin header"s);
    }
    if (!is_visible_ascii(*origin)) {
        return std::unexpected("Origin header value must be a string"s);
    }
    // Only a value that parses as a URI can become the calling address that the own-origin test
    // later judges.
    if (!boost::urls::parse_uri(*origin)) {
        return std::unexpected("Origin header is not a valid URL"s);
    }
    out.calling_address = *origin;

    auto callback = id_header(request.headers, kCallbackHeader);
    if (!callback) {
        return std::unexpected(callback.error());
    }
    out.callback = *callback;
    auto error = id_header(request.headers, kErrorHeader);
    if (!error) {
        return std::unexpected(error.error());
    }
    out.error = *error;

    if (content_type == "application/octet-stream") {
        out.body = std::move(request.body);
    } else if (content_type == "application/json") {
        // An empty JSON body reads as an empty object, the same default a BridgeRequest starts
        // with.
        if (request.body.empty()) {
            out.body = Json::object();
        } else {
            auto value = parse_json_text(std::span<const std::uint8_t>(request.body));
            if (!value) {
                return std::unexpected(value.error());
            }
            out.body = std::move(*value);
        }
    } else {
        // Any other parsed type, e.g. text/plain, is refused with its full text as the media type
        // prints it.
        return std::unexpected("content type " + media->to_string() + " is not implemented");
    }

    // The headers move out only after every header read above, and handlers see them on the call.
    out.headers = std::move(request.headers);
    return out;
}

std::expected<PostedCall, std::string> parse_posted_call(std::string_view message) {
    auto parsed = parse_json_text(message);
    if (!parsed) {
        return std::unexpected(parsed.error());
    }
    Json& envelope = *parsed;
    if (!envelope.is_object()) {
        return std::unexpected(invalid_type(envelope, "struct PostedCall"));
    }
    PostedCall call;
    // Returns a pointer into the envelope, or null when the key is absent; a key present with JSON
    // null counts as present.
    auto field = [&](std::string_view name) -> Json* {
        auto it = envelope.find(name);
        return it == envelope.end() ? nullptr : &*it;
    };

    Json* cmd = field("cmd");
    if (!cmd) {
        return std::unexpected(missing_field("cmd"));
    }
    if (!cmd->is_string()) {
        return std::unexpected(invalid_type(*cmd, "a string"));
    }
    call.request.command_key = cmd->get<std::string>();

    // callback is checked before error, so a call missing both reports "missing field `callback`".
    for (auto [name, slot] :
         {std::pair{"callback", &call.request.callback}, std::pair{"error", &call.request.error}}) {
        Json* value = field(name);
        if (!value) {
            return std::unexpected(missing_field(name));
        }
        auto id = u32_field(*value);
        if (!id) {
            return std::unexpected(id.error());
        }
        *slot = *id;
    }

    // The payload may be any JSON value, null included; only its absence is refused.
    Json* payload = field("payload");
    if (!payload) {
        return std::unexpected(missing_field("payload"));
    }

    if (Json* options = field("options")) {
        if (auto ok = read_options(*options, call); !ok) {
            return std::unexpected(ok.error());
        }
    }

    // The invoke key is checked after payload and options, so a malformed options field is
    // reported ahead of a missing key.
    Json* key = field(kInvokeKeyField);
    if (!key) {
        return std::unexpected(missing_field(kInvokeKeyField));
    }
    if (!key->is_string()) {
        return std::unexpected(invalid_type(*key, "a string"));
    }
    call.request.invoke_key = key->get<std::string>();
    // The payload moves only once every check has passed.
    call.request.body = std::move(*payload);
    return call;
}

} // namespace corvane::bridge
