// The command gate: the read-only holder of the permission data that every bridge call is
// checked against, and the decision it hands the bridge for one call.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "config/call_origin.h"
#include "permissions/command_grant.h"

namespace corvane::permissions {

inline constexpr std::string_view kChannelFetchCommand = "plugin:__TRELLIS_CHANNEL__|fetch";

struct DispatchToApp {};
struct DispatchToPlugin {
    std::string plugin;
    std::string command;
    std::vector<CommandGrant> grants;
};
struct Refuse {
    std::string message; // "Command {} not allowed by ACL"
};
using CallDecision = std::variant<DispatchToApp, DispatchToPlugin, Refuse>;

class CommandGate {
public:
    std::optional<std::vector<CommandGrant>> findGrants(std::string_view key,
                                                        std::string_view window_label,
                                                        std::string_view webview_label,
                                                        const CallOrigin& origin) const;
    CallDecision check_call(std::string_view key, std::string_view window_label,
                            std::string_view webview_label, const CallOrigin& origin) const;
    ScopeValues command_scope(const std::vector<CommandGrant>& grants) const;
    const ScopeValues* global_scope(std::string_view plugin) const;
};

std::shared_ptr<const CommandGate> main_command_gate();

} // namespace corvane::permissions
