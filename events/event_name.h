// Event names: the rule every name obeys, and the texts that refuse names that break it.
#pragma once

#include <string>
#include <string_view>

namespace corvane::events {

// The prefix of the events the native side emits for its windows.
inline constexpr std::string_view kWindowEventPrefix = "trellis://";

// The inner message of the invalid-args text for a name that breaks the rule.
inline constexpr std::string_view kEventNameRuleMessage =
    "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.";

// True when every character of the UTF-8 text is a Unicode letter or digit (alphabetic or
// numeric), `-`, `/`, `:` or `_`. The empty name passes; text that is not UTF-8 fails.
bool is_valid_event_name(std::string_view name);

// True for a Unicode letter or digit: the Alphabetic property or a number category.
bool is_unicode_alphanumeric(char32_t code_point);

// "only alphanumeric, '-', '/', ':', '_' permitted for event names: {}"
std::string invalid_event_name_error(std::string_view name);

} // namespace corvane::events
