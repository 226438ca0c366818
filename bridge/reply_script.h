// The scripts the bridge evaluates in a page to answer posted calls and feed channels, and
// how a JSON text is written as script text. Every script calls into the bridge object
// that the start-up scripts define.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace corvane::bridge {

// Objects and arrays longer than this are written as JSON.parse of a string literal,
// which engines read much faster than the same object as a script literal.
inline constexpr std::size_t kJsonParseAbove = 10240;
// An escaped literal that would reach this many bytes is beyond what an engine holds in
// one string, so the JSON text is written as it is instead.
inline constexpr std::size_t kMaxStringLiteral = 1073741822; // 2^30 - 2

// A JSON text as script text: JSON.parse('...') for objects and arrays above
// kJsonParseAbove bytes (backslashes and single quotes escaped), otherwise the text itself.
std::string json_script_value(std::string_view json_text);
// The same with another literal limit, so the fallback can be exercised.
std::string json_script_value(std::string_view json_text, std::size_t max_literal);

// "[1,2,3]": bytes as a JSON array of numbers.
std::string bytes_json_array(std::span<const std::uint8_t> bytes);
// "new Uint8Array([1,2,3]).buffer"
std::string bytes_buffer_value(std::span<const std::uint8_t> bytes);

// Runs the page function `id` with the value written by `value_script`.
std::string run_callback_script(std::uint32_t id, std::string_view value_script);
// Runs the page function `id` with a JSON value written by json_script_value: direct
// delivery, built in one buffer since it may be megabytes long.
std::string run_callback_json_script(std::uint32_t id, std::string_view json_text);

// "{message: <value>, index: <i>}", one message of a channel.
std::string channel_message_value(std::string_view value_script, std::uint64_t index);
// Tells the channel's page function that no more messages come after `count`.
std::string channel_end_script(std::uint32_t id, std::uint64_t count);

// Fetches staged data through the channel plugin and hands the response to page function
// `id`: as it is, or as message `index` of a channel. A failed fetch goes to console.error.
std::string fetch_staged_script(std::uint32_t staged_id, std::uint32_t id,
                                std::optional<std::uint64_t> index);

// console.error with one JSON string argument (its text already JSON).
std::string console_error_script(std::string_view json_string);

} // namespace corvane::bridge
