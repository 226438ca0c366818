// The rule a window label must follow before a window is created with it.
#pragma once

#include <string_view>

namespace corvane::host::gtk {

// The refusal text for a label outside the rule.
inline constexpr std::string_view kInvalidWindowLabel =
    "Window labels must only include alphanumeric characters, `-`, `/`, `:` and `_`.";

// True when every character is a letter, a digit, `-`, `/`, `:` or `_` (letters and digits
// of any script; the text must be valid UTF-8).
bool is_valid_window_label(std::string_view label);

} // namespace corvane::host::gtk
