// Reading and writing JSON text for the bridge without exceptions: request bodies and
// posted messages are read with a nesting limit so that hostile input cannot exhaust the
// stack, and replies are written with errors (text that is not UTF-8) returned as values.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/json.h"

namespace corvane::bridge {

// Arrays and objects may nest this deep; one level more is a JSON error. Far beyond what
// any command's arguments need, and well inside what writing the value back (which
// recurses) can handle on the 1 MiB main-thread stack of the smallest host.
inline constexpr std::size_t kMaxJsonDepth = 128;

// Parses one JSON text. The error is the reader's message. Duplicate object keys keep the
// first key's position and the last value, and objects with many keys stay linear to read.
std::expected<Json, std::string> parse_json_text(std::string_view text);
std::expected<Json, std::string> parse_json_text(std::span<const std::uint8_t> bytes);

// Writes `value` compactly, as the library's dump does; fails when a string in it is not
// valid UTF-8.
std::expected<std::string, std::string> dump_json_text(const Json& value);
// The same text as bytes, for a response body.
std::expected<std::vector<std::uint8_t>, std::string> dump_json_bytes(const Json& value);

} // namespace corvane::bridge
