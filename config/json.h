// The JSON value type used across the client. Key order is kept so that replies
// list their keys in the order the wire format gives them.
#pragma once

#include <nlohmann/json.hpp>

namespace corvane {

using Json = nlohmann::ordered_json;

} // namespace corvane
