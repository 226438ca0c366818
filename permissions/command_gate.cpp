/*
 * Builds and queries the command gate, which decides for each call whether it is refused or
 * dispatched to the application or to a plugin. create compiles the glob patterns of the allowed
 * and denied grant tables into CompiledTables whose rows line up, index by index, with the source
 * grants kept in m_data. check_call goes through findGrants, which consults the deny grants first
 * and returns the allowed grants that fit the caller. command_scope and global_scope look up the
 * scope values those grants name. main_command_gate builds the gate from the compiled catalogues
 * and the main capability.
 */
#include "permissions/command_gate.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "permissions/compiled_permissions.h"

namespace corvane::permissions {
namespace {

// Compiles every pattern in order. The first invalid pattern ends the loop with an error naming
// the pattern and the reason.
std::expected<std::vector<GlobPattern>, std::string>
compile_all(const std::vector<std::string>& patterns) {
    std::vector<GlobPattern> out;
    out.reserve(patterns.size());
    for (const std::string& pattern : patterns) {
        auto compiled = GlobPattern::compile(pattern);
        if (!compiled) {
            return std::unexpected("invalid glob pattern " + pattern + ": " +
                                   compiled.error().reason);
        }
        out.push_back(std::move(*compiled));
    }
    return out;
}

// The data is compiled in and checked by the tests; a failure to resolve it is a
// programming error, so start-up stops rather than running without a permission table.
[[noreturn]] void compiled_data_failed(const std::string& why) {
    std::fprintf(stderr, "compiled-in permissions do not resolve: %s\n", why.c_str());
    std::abort();
}

// An empty pattern list never matches.
bool any_matches(const std::vector<GlobPattern>& patterns, std::string_view text) {
    return std::ranges::any_of(patterns, [text](const GlobPattern& p) { return p.matches(text); });
}

} // namespace

// For key "plugin:window|set_title" the message is "Command plugin:window|set_title not allowed by
// ACL".
std::string not_allowed_message(std::string_view key) {
    std::string message = "Command ";
    message.append(key).append(" not allowed by ACL");
    return message;
}

std::expected<CommandGate::CompiledTable, std::string>
CommandGate::compile(const GrantTable& table) {
    CompiledTable out;
    for (const auto& [key, grants] : table) {
        // Grants are compiled in source order, so compiled row[i] stands for source row[i].
        // findGrants relies on this to map a matching compiled grant back to its source grant.
        std::vector<CompiledGrant>& compiled = out[key];
        for (const CommandGrant& grant : grants) {
            CompiledGrant c;
            // Only Remote grants get a URL pattern. A Local grant leaves remote_url empty, which
            // grant_matches reads as applying to non-remote calls only.
            if (const auto* remote = std::get_if<RemoteContext>(&grant.context)) {
                auto url = GlobPattern::compile(remote->url_pattern);
                if (!url) {
                    return std::unexpected("invalid glob pattern " + remote->url_pattern + ": " +
                                           url.error().reason);
                }
                c.remote_url = std::move(*url);
            }
            // Both lists are compiled before either error is checked, and a window error is
            // reported first.
            auto windows = compile_all(grant.windows);
            auto webviews = compile_all(grant.webviews);
            if (!windows) {
                return std::unexpected(std::move(windows.error()));
            }
            if (!webviews) {
                return std::unexpected(std::move(webviews.error()));
            }
            c.windows = std::move(*windows);
            c.webviews = std::move(*webviews);
            compiled.push_back(std::move(c));
        }
    }
    return out;
}

std::expected<std::shared_ptr<const CommandGate>, std::string> CommandGate::create(GateData data) {
    // Both tables are compiled before the gate exists, so a bad pattern yields an error and no
    // gate.
    auto allowed = compile(data.tables.allowed);
    if (!allowed) {
        return std::unexpected(std::move(allowed.error()));
    }
    auto denied = compile(data.tables.denied);
    if (!denied) {
        return std::unexpected(std::move(denied.error()));
    }
    // The data is moved into the gate, whose m_data still holds the source tables that findGrants
    // and the scope lookups read.
    std::shared_ptr<CommandGate> gate(new CommandGate(std::move(data)));
    gate->m_allowed = std::move(*allowed);
    gate->m_denied = std::move(*denied);
    return gate;
}

bool CommandGate::grant_matches(const CompiledGrant& grant, std::string_view window_label,
                                std::string_view webview_label, const CallOrigin& origin) {
    // A remote call matches only a grant whose URL pattern covers its URL. A non-remote call
    // matches only grants without a URL pattern.
    if (const auto* remote = std::get_if<RemoteOrigin>(&origin)) {
        if (!grant.remote_url || !grant.remote_url->matches(remote->url)) {
            return false;
        }
    } else if (grant.remote_url) {
        return false;
    }
    // The grant then applies when the web view label matches one of its web view patterns or the
    // window label matches one of its window patterns.
    return any_matches(grant.webviews, webview_label) || any_matches(grant.windows, window_label);
}

std::optional<std::vector<CommandGrant>> CommandGate::findGrants(std::string_view key,
                                                                 std::string_view window_label,
                                                                 std::string_view webview_label,
                                                                 const CallOrigin& origin) const {
    std::lock_guard lock(m_mutex);
    // Any matching deny grant refuses the call outright, whatever allow grants also match.
    if (auto denied = m_denied.find(key); denied != m_denied.end()) {
        for (const CompiledGrant& grant : denied->second) {
            if (grant_matches(grant, window_label, webview_label, origin)) {
                return std::nullopt;
            }
        }
    }
    const auto compiled = m_allowed.find(key);
    if (compiled == m_allowed.end()) {
        return std::nullopt;
    }
    // The source grants are found under the same key. The compiled table was built from this
    // table, so the key exists and the indexes line up.
    const std::vector<CommandGrant>& grants = m_data.tables.allowed.find(key)->second;
    std::vector<CommandGrant> kept;
    for (std::size_t i = 0; i < grants.size(); ++i) {
        if (grant_matches(compiled->second[i], window_label, webview_label, origin)) {
            kept.push_back(grants[i]);
        }
    }
    // Allowed grants exist for the key, but none fits this caller; the result is the same as
    // having no entry.
    if (kept.empty()) {
        return std::nullopt;
    }
    return kept;
}

CallDecision CommandGate::check_call(std::string_view key, std::string_view window_label,
                                     std::string_view webview_label,
                                     const CallOrigin& origin) const {
    // A key without the plugin prefix is treated as an application command.
    const bool plugin_key = key.starts_with(kPluginKeyPrefix);
    // The application's own commands are not listed in the table while it declares no
    // permissions for them: a page of its own origin may call them from any window.
    if (!plugin_key && is_local(origin) && !m_data.app_permissions) {
        return DispatchToApp{};
    }
    std::optional<std::vector<CommandGrant>> grants =
        findGrants(key, window_label, webview_label, origin);
    // A missing grant refuses every key except kChannelFetchCommand. That key carries on to
    // dispatch, with an empty grant list for a plugin.
    if (!grants && key != kChannelFetchCommand) {
        return Refuse{not_allowed_message(key)};
    }
    // Application commands that pass go to the application without their grants; grants travel
    // only with plugin commands.
    if (!plugin_key) {
        return DispatchToApp{};
    }
    std::string_view rest = key.substr(kPluginKeyPrefix.size());
    // The text after the prefix splits at the first '|': what comes before is the plugin and what
    // follows is the command. With no '|', the whole rest is the plugin and the command is empty.
    const std::size_t bar = rest.find('|');
    DispatchToPlugin out;
    out.plugin = std::string(rest.substr(0, bar));
    out.command = bar == std::string_view::npos ? std::string() : std::string(rest.substr(bar + 1));
    out.grants = grants ? std::move(*grants) : std::vector<CommandGrant>{};
    return out;
}

ScopeValues CommandGate::command_scope(const std::vector<CommandGrant>& grants) const {
    ScopeValues out;
    std::vector<std::uint64_t> seen;
    for (const CommandGrant& grant : grants) {
        // Grants without a scope id are skipped, and each id is counted once, so grants sharing
        // one permission's scope do not double its values.
        if (!grant.scope_id || std::ranges::find(seen, *grant.scope_id) != seen.end()) {
            continue;
        }
        seen.push_back(*grant.scope_id);
        const auto it = m_data.tables.command_scopes.find(*grant.scope_id);
        // An id missing from the table adds nothing.
        if (it == m_data.tables.command_scopes.end()) {
            continue;
        }
        out.allow.insert(out.allow.end(), it->second.allow.begin(), it->second.allow.end());
        out.deny.insert(out.deny.end(), it->second.deny.begin(), it->second.deny.end());
    }
    return out;
}

const ScopeValues* CommandGate::global_scope(std::string_view plugin) const {
    const auto it = m_data.tables.global_scopes.find(plugin);
    // Returns nullptr when the plugin has no global scope values. Otherwise the pointer refers
    // into the gate's own data and stays valid while the gate lives.
    return it == m_data.tables.global_scopes.end() ? nullptr : &it->second;
}

std::shared_ptr<const CommandGate> main_command_gate() {
    GateData data;
    data.catalogs = compiled_catalogs();
    // Only the main capability is resolved, for the platform given by the default argument,
    // current_platform().
    auto tables = resolve_capabilities(data.catalogs, {main_capability()});
    if (!tables) {
        compiled_data_failed(tables.error());
    }
    data.tables = std::move(*tables);
    // Because this is false, check_call dispatches application commands from local pages without
    // consulting the tables.
    data.app_permissions = false;
    auto gate = CommandGate::create(std::move(data));
    if (!gate) {
        compiled_data_failed(gate.error());
    }
    return std::move(*gate);
}

} // namespace corvane::permissions
