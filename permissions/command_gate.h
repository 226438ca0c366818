// The command gate: the run-time holder of the permission data that every bridge call is
// checked against, and the check itself.
#pragma once

#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "config/call_origin.h"
#include "permissions/capability.h"
#include "permissions/command_grant.h"
#include "permissions/glob.h"
#include "permissions/permission_catalog.h"

namespace corvane::permissions {

// The bridge's channel-data fetch command; it passes the check from any page.
inline constexpr std::string_view kChannelFetchCommand = "plugin:__TRELLIS_CHANNEL__|fetch";
inline constexpr std::string_view kPluginKeyPrefix = "plugin:";

// A bare key from a page of the application's own origin: the application's command table.
struct DispatchToApp {
    bool operator==(const DispatchToApp&) const = default;
};
// A plugin call: the key split after `plugin:` at the first `|`, with the matched grants.
struct DispatchToPlugin {
    std::string plugin;
    std::string command;
    std::vector<CommandGrant> grants;
    bool operator==(const DispatchToPlugin&) const = default;
};
// The call is not permitted; `message` goes back to the page as the error value.
struct Refuse {
    std::string message;
    bool operator==(const Refuse&) const = default;
};
using CallDecision = std::variant<DispatchToApp, DispatchToPlugin, Refuse>;

// "Command {} not allowed by ACL", with the key exactly as the page sent it.
std::string not_allowed_message(std::string_view key);

// Everything a gate holds.
struct GateData {
    CatalogMap catalogs;
    ResolvedPermissions tables;
    bool app_permissions = false; // the application declares permissions for its own commands
};

class CommandGate {
public:
    // Fails when a grant carries a window, web view or URL pattern that is no valid glob.
    static std::expected<std::shared_ptr<const CommandGate>, std::string> create(GateData data);

    CommandGate(const CommandGate&) = delete;
    CommandGate& operator=(const CommandGate&) = delete;

    // The grants of `key` that match the call, in table order, or nothing: nothing when an
    // entry of the denied table matches the call, or when no allowed grant does. A grant
    // matches when its context fits the origin (Local for a local page; Remote for a
    // remote page whose URL its pattern matches) and one of its web view patterns matches
    // the web view label or one of its window patterns matches the window label.
    std::optional<std::vector<CommandGrant>> findGrants(std::string_view key,
                                                        std::string_view window_label,
                                                        std::string_view webview_label,
                                                        const CallOrigin& origin) const;

    // Decides where one call goes, or refuses it. Whether the plugin and the handler
    // exist is left to the bridge, which knows them.
    CallDecision check_call(std::string_view key, std::string_view window_label,
                            std::string_view webview_label, const CallOrigin& origin) const;

    // The command scopes named by the grants, combined in grant order (each scope once).
    ScopeValues command_scope(const std::vector<CommandGrant>& grants) const;
    // The global scope of a plugin (by its name in keys, e.g. `opener`), if it has one.
    const ScopeValues* global_scope(std::string_view plugin) const;

    const CatalogMap& catalogs() const { return m_data.catalogs; }
    const GrantTable& allowed_table() const { return m_data.tables.allowed; }
    const GrantTable& denied_table() const { return m_data.tables.denied; }
    const CommandScopes& command_scopes() const { return m_data.tables.command_scopes; }
    const GlobalScopes& global_scopes() const { return m_data.tables.global_scopes; }
    bool app_permissions() const { return m_data.app_permissions; }

private:
    // A grant with its patterns compiled once.
    struct CompiledGrant {
        std::optional<GlobPattern> remote_url;
        std::vector<GlobPattern> windows;
        std::vector<GlobPattern> webviews;
    };
    using CompiledTable = std::map<std::string, std::vector<CompiledGrant>, std::less<>>;

    explicit CommandGate(GateData data) : m_data(std::move(data)) {}

    static std::expected<CompiledTable, std::string> compile(const GrantTable& table);
    static bool grant_matches(const CompiledGrant& grant, std::string_view window_label,
                              std::string_view webview_label, const CallOrigin& origin);

    GateData m_data;
    CompiledTable m_allowed;    // parallel to m_data.tables.allowed, grant by grant
    CompiledTable m_denied;     // parallel to m_data.tables.denied
    mutable std::mutex m_mutex; // held only while findGrants runs
};

// This program's gate: the compiled catalogues with `main-capability` resolved.
std::shared_ptr<const CommandGate> main_command_gate();

} // namespace corvane::permissions
