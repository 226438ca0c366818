/*
 * Derives the names the permission tables use and builds the usual kind of catalogue.
 * current_platform picks a Platform from the target's predefined macros. plugin_name_of and
 * permission_name_of turn catalogue and command names into the forms used in command keys and
 * permission identifiers. catalog_from_commands uses permission_name_of to name the allow and deny
 * pair it makes for each command.
 */
#include "permissions/permission_catalog.h"

#include <algorithm>

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace corvane::permissions {

// Android is tested before Apple, and a target that defines none of these macros reports Linux.
Platform current_platform() {
#if defined(_WIN32)
    return Platform::Windows;
#elif defined(__ANDROID__)
    return Platform::Android;
#elif defined(__APPLE__)
#if TARGET_OS_IPHONE
    return Platform::Ios;
#else
    return Platform::MacOs;
#endif
#else
    return Platform::Linux;
#endif
}

std::string_view plugin_name_of(std::string_view catalog_name) {
    constexpr std::string_view kCorePrefix = "core:";
    // Only one leading `core:` is removed: `core:window` gives `window`, while `opener` and the
    // bare umbrella `core` come back unchanged.
    if (catalog_name.starts_with(kCorePrefix)) {
        catalog_name.remove_prefix(kCorePrefix.size());
    }
    return catalog_name;
}

std::string permission_name_of(std::string_view command) {
    std::string out(command);
    // Only underscores change; hyphens and letter case stay as given.
    std::replace(out.begin(), out.end(), '_', '-');
    return out;
}

PluginPermissionCatalog catalog_from_commands(std::string name,
                                              const std::vector<std::string_view>& commands,
                                              std::vector<std::string> default_members,
                                              std::vector<PermissionEntry> extra) {
    PluginPermissionCatalog catalog;
    catalog.name = std::move(name);
    catalog.default_set =
        PermissionGroup{std::string(kDefaultSetName), std::string(), std::move(default_members)};
    for (std::string_view command : commands) {
        const std::string suffix = permission_name_of(command);
        PermissionEntry allow;
        allow.identifier = "allow-" + suffix;
        allow.allowed_commands = {std::string(command)};
        PermissionEntry deny;
        deny.identifier = "deny-" + suffix;
        deny.denied_commands = {std::string(command)};
        // emplace leaves an existing key untouched. A command listed twice therefore yields one
        // pair, and an extra entry whose identifier clashes with a generated one is dropped.
        catalog.permissions.emplace(allow.identifier, std::move(allow));
        catalog.permissions.emplace(deny.identifier, std::move(deny));
    }
    for (PermissionEntry& entry : extra) {
        std::string key = entry.identifier;
        catalog.permissions.emplace(std::move(key), std::move(entry));
    }
    return catalog;
}

} // namespace corvane::permissions
