// Capabilities and their resolution: which permissions are granted to which windows and
// web views, for pages of which origins, expanded against the catalogues into the tables
// that the command gate consults.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "permissions/command_grant.h"
#include "permissions/permission_catalog.h"

namespace corvane::permissions {

struct Capability {
    std::string identifier;
    std::string description;
    std::vector<std::string> windows;               // glob patterns over window labels
    std::vector<std::string> webviews;              // glob patterns over web view labels
    bool local = true;                              // pages of the application's own origin
    std::vector<std::string> remote_urls;           // glob patterns over other pages' URLs
    std::optional<std::vector<Platform>> platforms; // absent: every platform
    std::vector<std::string> permissions;           // fully qualified identifiers, in order
};

// Command key -> the grants for it, ordered by key in byte order.
using GrantTable = std::map<std::string, std::vector<CommandGrant>, std::less<>>;
using CommandScopes = std::map<std::uint64_t, ScopeValues>;
using GlobalScopes = std::map<std::string, ScopeValues, std::less<>>;

// What resolution yields.
struct ResolvedPermissions {
    GrantTable allowed;
    GrantTable denied;
    CommandScopes command_scopes;
    GlobalScopes global_scopes; // plugin name -> values
    bool operator==(const ResolvedPermissions&) const = default;
};

// The command key of a plugin's command: `plugin:<plugin>|<command>`.
std::string plugin_command_key(std::string_view plugin, std::string_view command);

// Expands every capability's permissions depth-first in member order. Each permission
// reached adds one grant per context of the capability (Local when it admits local pages,
// one Remote per URL pattern) under `plugin:<plugin>|<command>` for each allowed command,
// and likewise to the denied table for each denied command. Scope values of a permission
// without commands join its plugin's global scope; those of a permission with commands
// become a command scope that its grants name. A permission reached twice by one
// capability counts once. Capabilities and permissions limited to other platforms are
// skipped. Fails on an identifier that names nothing and on a set that contains itself.
std::expected<ResolvedPermissions, std::string>
resolve_capabilities(const CatalogMap& catalogs, const std::vector<Capability>& capabilities,
                     Platform platform = current_platform());

} // namespace corvane::permissions
