// The permission catalogues: what each named permission of a plugin allows or denies,
// and the named sets that group permissions.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/json.h"

namespace corvane::permissions {

// Platforms a permission or capability may be limited to.
enum class Platform : std::uint8_t { Linux, MacOs, Windows, Android, Ios };

// The platform this build runs on.
Platform current_platform();

// One permission of a catalogue, known by its bare identifier (`allow-title`).
struct PermissionEntry {
    std::string identifier;
    std::vector<std::string> allowed_commands;
    std::vector<std::string> denied_commands;
    std::optional<std::string> description;
    std::optional<std::vector<Json>> scope_allow;
    std::optional<std::vector<Json>> scope_deny;
    std::optional<std::vector<Platform>> platforms; // absent: every platform
    std::optional<std::uint32_t> version;
    bool operator==(const PermissionEntry&) const = default;
};

// A named set of permissions. Members are bare names of the set's own catalogue
// (`allow-version`) or fully qualified identifiers of any catalogue (`core:path:default`).
struct PermissionGroup {
    std::string identifier;
    std::string description;
    std::vector<std::string> members;
    bool operator==(const PermissionGroup&) const = default;
};

inline constexpr std::string_view kDefaultSetName = "default";

struct PluginPermissionCatalog {
    std::string name; // `core:window`, `opener`, or the umbrella `core`
    std::optional<PermissionGroup> default_set;
    std::map<std::string, PermissionEntry, std::less<>> permissions; // by bare identifier
    std::map<std::string, PermissionGroup, std::less<>> sets;        // further named sets
    std::optional<Json> global_scope_schema;
    bool operator==(const PluginPermissionCatalog&) const = default;
};

using CatalogMap = std::map<std::string, PluginPermissionCatalog, std::less<>>;

// The plugin name used in command keys: the catalogue name without a leading `core:`.
std::string_view plugin_name_of(std::string_view catalog_name);

// The permission name for a command: underscores become hyphens (`set_as_app_menu` ->
// `set-as-app-menu`).
std::string permission_name_of(std::string_view command);

// A catalogue built by the one rule: an `allow-<command>` and a `deny-<command>` entry for
// every command, each naming exactly that command. `extra` entries (scope-only
// permissions) are added beside them; `default_members` form the default set as listed.
PluginPermissionCatalog catalog_from_commands(std::string name,
                                              const std::vector<std::string_view>& commands,
                                              std::vector<std::string> default_members,
                                              std::vector<PermissionEntry> extra = {});

} // namespace corvane::permissions
