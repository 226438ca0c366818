// One entry of the permitted command table and the scope values a permitted call carries.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "config/json.h"

namespace corvane::permissions {

struct LocalContext {
    bool operator==(const LocalContext&) const = default;
};
struct RemoteContext {
    std::string url_pattern;
    bool operator==(const RemoteContext&) const = default;
};
using GrantContext = std::variant<LocalContext, RemoteContext>;

struct CommandGrant {
    GrantContext context = LocalContext{};
    std::vector<std::string> windows;  // glob patterns over window labels
    std::vector<std::string> webviews; // glob patterns over web view labels
    std::optional<std::uint64_t> scope_id;
    bool operator==(const CommandGrant&) const = default;
};

struct ScopeValues {
    std::vector<Json> allow;
    std::vector<Json> deny;
    bool operator==(const ScopeValues&) const = default;
};

} // namespace corvane::permissions
