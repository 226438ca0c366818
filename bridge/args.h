// Reading a call's keyed arguments, with the decoding error texts pages receive:
// "invalid args `{key}` for command `{command}`: {inner}".
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/command_call.h"

namespace corvane::bridge {

// Every decoding failure is the complete text the call is rejected with.
template <typename T> using ArgResult = std::expected<T, std::string>;

// "invalid args `{}` for command `{}`: {}"
std::string invalid_args(std::string_view key, std::string_view command, std::string_view inner);

// How a decoding error names the kind of a value: boolean `true`, integer `5`, floating
// point `1.5`, string "x", unit value, sequence, map.
std::string describe_value(const Json& value);

// "invalid type: {kind}, expected {what}"
std::string invalid_type(const Json& value, std::string_view what);

// The value under `key`: errors for a bytes payload and a missing key.
ArgResult<const Json*> require_value(const CommandCall& call, std::string_view key);
// The value under `key`, or null when the key is absent (a bytes payload is an error).
ArgResult<const Json*> optional_value(const CommandCall& call, std::string_view key);

// A string argument; `expected` names the type in the type message.
ArgResult<std::string> require_string(const CommandCall& call, std::string_view key,
                                      std::string_view expected = "a string");
// Absent or null gives nothing.
ArgResult<std::optional<std::string>> optional_string(const CommandCall& call,
                                                      std::string_view key);
// A list of strings; `element_expected` names the element type in the type message
// ("invalid type: integer `5`, expected path string"); a non-list expects "a sequence".
ArgResult<std::vector<std::string>>
require_string_list(const CommandCall& call, std::string_view key,
                    std::string_view element_expected = "a string");
ArgResult<std::uint32_t> require_u32(const CommandCall& call, std::string_view key);
ArgResult<double> require_f64(const CommandCall& call, std::string_view key);
ArgResult<bool> require_bool(const CommandCall& call, std::string_view key);
// Bytes sent inside a JSON body: an array of integers from 0 to 255 (the page side writes
// an ArrayBuffer or a Uint8Array that way).
ArgResult<Bytes> require_bytes(const CommandCall& call, std::string_view key);

} // namespace corvane::bridge
