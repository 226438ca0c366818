// Media types as the Content-Type header carries them: type "/" subtype, then parameters
// of the form name=value (token or quoted string), separated by ";".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane::bridge {

struct MediaType {
    std::string type;    // lower case
    std::string subtype; // lower case
    // Names lower case, values as written (quoted strings unquoted), in header order.
    std::vector<std::pair<std::string, std::string>> parameters;

    // "type/subtype", what the bridge compares against.
    std::string essence() const;
    // The text form: the essence followed by ";name=value" per parameter, the value quoted
    // when it is not a token.
    std::string to_string() const;
};

// Nothing when `text` is not a media type.
std::optional<MediaType> parse_media_type(std::string_view text);

} // namespace corvane::bridge
