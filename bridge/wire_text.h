// Small rules for text that arrives on the wire: header value checks, unsigned decimal
// numbers in headers, HTTP header name and value validity, and percent-decoding of the
// request path into UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::bridge {

// Tab or the bytes 0x20 to 0x7E only.
bool is_visible_ascii(std::string_view value);

// An unsigned 32-bit decimal number: digits with an optional leading "+", at most
// 4294967295 ("+7" is 7; "", "+", "-1", "4294967296" and anything with other characters
// are refused).
std::optional<std::uint32_t> parse_u32_decimal(std::string_view text);

// A header name is a non-empty token.
bool is_valid_header_name(std::string_view name);
// A header value holds no control character other than tab (bytes 0x80 and up pass).
bool is_valid_header_value(std::string_view value);

// The length of the well-formed UTF-8 sequence that starts at `at` (1 to 4), or 0 when
// the bytes there are not one.
std::size_t utf8_sequence_length(std::string_view bytes, std::size_t at);

// Replaces every byte sequence that is not well-formed UTF-8 with U+FFFD, one replacement
// per maximal ill-formed subpart.
std::string to_valid_utf8(std::string_view bytes);

// Decodes %XX escapes (a "%" not followed by two hex digits stays as written), then makes
// the result valid UTF-8 as to_valid_utf8 does.
std::string percent_decode_utf8(std::string_view text);

} // namespace corvane::bridge
