// Writing native values into script text: string literals and JSON values that no text can
// break out of.
#pragma once

#include <string>
#include <string_view>

#include "config/json.h"

namespace corvane::page_scripts {

// A JavaScript string literal in `quote` (' or ") whose value is `text`. That quote,
// backslashes, control characters and the line and paragraph separators are escaped;
// bytes that are not valid UTF-8 become U+FFFD.
std::string js_string_literal(std::string_view text, char quote = '"');

// A script expression whose value equals `value` as JSON.parse would give it. Normally the
// JSON text itself; text with a "__proto__" key is wrapped in JSON.parse, since an object
// literal would set the prototype instead of an own property. Invalid UTF-8 in strings
// becomes U+FFFD.
std::string json_script_value(const Json& value);

} // namespace corvane::page_scripts
