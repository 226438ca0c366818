/*
 * Expands each capability's permission identifiers against the permission catalogues into grant
 * tables, command scopes and per-plugin global scopes. resolve_capabilities creates one
 * CapabilityExpander for each capability that runs on the platform. It shares the output tables
 * and a scope-id counter with that expander, so ids stay unique across capabilities. The expander
 * follows sets depth-first, resolving bare member names in the set's own catalogue. It turns each
 * permission it reaches into grants, one per command and per context of the capability.
 */
#include "permissions/capability.h"

#include <algorithm>
#include <set>
#include <utility>

namespace corvane::permissions {
namespace {

// An absent platform list means every platform; an empty list matches none.
bool runs_on(const std::optional<std::vector<Platform>>& platforms, Platform platform) {
    return !platforms || std::ranges::find(*platforms, platform) != platforms->end();
}

// Expands the permissions of one capability into the tables.
class CapabilityExpander {
public:
    CapabilityExpander(const CatalogMap& catalogs, const Capability& capability, Platform platform,
                       ResolvedPermissions& out, std::uint64_t& next_scope_id)
        : m_catalogs(catalogs), m_capability(capability), m_platform(platform), m_out(out),
          m_next_scope_id(next_scope_id) {
        // A capability with local false and no remote URLs ends up with no contexts, so its
        // permissions produce no grants.
        if (capability.local) {
            m_contexts.emplace_back(LocalContext{});
        }
        for (const std::string& url : capability.remote_urls) {
            m_contexts.emplace_back(RemoteContext{url});
        }
    }

    std::expected<void, std::string> run() {
        // Permissions are expanded in listed order, and the first failure stops this capability.
        for (const std::string& identifier : m_capability.permissions) {
            if (auto done = expand_qualified(identifier); !done) {
                return done;
            }
        }
        return {};
    }

private:
    std::expected<void, std::string> fail(std::string message) const {
        return std::unexpected("capability " + m_capability.identifier + ": " + std::move(message));
    }

    // `<catalogue>:<name>`; the catalogue name may itself contain colons (`core:window`).
    std::expected<void, std::string> expand_qualified(const std::string& identifier) {
        // The last colon splits the text: "a:b:c" gives catalogue "a:b" and name "c". A text with
        // no colon is refused.
        const std::size_t colon = identifier.rfind(':');
        if (colon == std::string::npos) {
            return fail("permission " + identifier + " names no catalogue");
        }
        return expand(identifier.substr(0, colon), identifier.substr(colon + 1));
    }

    std::expected<void, std::string> expand(const std::string& catalog_name,
                                            const std::string& name) {
        const std::string qualified = catalog_name + ":" + name;
        const auto catalog_it = m_catalogs.find(catalog_name);
        if (catalog_it == m_catalogs.end()) {
            return fail("permission " + qualified + " names an unknown catalogue");
        }
        const PluginPermissionCatalog& catalog = catalog_it->second;

        const PermissionGroup* group = nullptr;
        // The default name selects the catalogue's default set. If there is none, the lookup falls
        // through to a permission of that name. A set found by name is chosen before a permission
        // with the same name.
        if (name == kDefaultSetName) {
            group = catalog.default_set ? &*catalog.default_set : nullptr;
        } else if (auto set_it = catalog.sets.find(name); set_it != catalog.sets.end()) {
            group = &set_it->second;
        }
        if (group != nullptr) {
            return expand_group(catalog, *group, qualified);
        }
        if (auto entry_it = catalog.permissions.find(name); entry_it != catalog.permissions.end()) {
            // m_reached belongs to this expander, so the dedupe holds only within one capability.
            // Another capability reaching the same permission still adds its own grants.
            if (m_reached.insert(qualified).second) {
                add_permission(catalog, entry_it->second);
            }
            return {};
        }
        return fail("permission " + qualified + " is not in its catalogue");
    }

    std::expected<void, std::string> expand_group(const PluginPermissionCatalog& catalog,
                                                  const PermissionGroup& group,
                                                  const std::string& qualified) {
        // A finished set is skipped, so a set shared by two parents expands only once. A set met
        // again while still open means a member chain leads back to it, as when A contains B and B
        // contains A.
        if (m_expanded_sets.contains(qualified)) {
            return {};
        }
        if (!m_open_sets.insert(qualified).second) {
            return fail("set " + qualified + " contains itself");
        }
        // A member without a colon names an entry in this set's catalogue. One with a colon is
        // qualified and may reach another catalogue.
        for (const std::string& member : group.members) {
            auto done = member.find(':') == std::string::npos ? expand(catalog.name, member)
                                                              : expand_qualified(member);
            if (!done) {
                return done;
            }
        }
        // A set leaves the open list only after all its members have expanded. On failure the
        // whole resolution stops, and that open entry is never consulted again.
        m_open_sets.erase(qualified);
        m_expanded_sets.insert(qualified);
        return {};
    }

    void add_permission(const PluginPermissionCatalog& catalog, const PermissionEntry& entry) {
        // A permission limited to other platforms is dropped without error, even though m_reached
        // already counts it.
        if (!runs_on(entry.platforms, m_platform)) {
            return;
        }
        const std::string_view plugin = plugin_name_of(catalog.name);
        const bool has_scope = entry.scope_allow || entry.scope_deny;
        const bool has_commands = !entry.allowed_commands.empty() || !entry.denied_commands.empty();

        ScopeValues scope;
        if (entry.scope_allow) {
            scope.allow = *entry.scope_allow;
        }
        if (entry.scope_deny) {
            scope.deny = *entry.scope_deny;
        }
        // Values from several permissions of one plugin pile up in the same global entry, in the
        // order reached, duplicates included.
        if (has_scope && !has_commands) {
            ScopeValues& global = m_out.global_scopes[std::string(plugin)];
            global.allow.insert(global.allow.end(), scope.allow.begin(), scope.allow.end());
            global.deny.insert(global.deny.end(), scope.deny.begin(), scope.deny.end());
            return;
        }

        // An id is drawn only when scope values exist. Ids start at 1 and increase across every
        // capability, and the allowed and denied grants of this permission carry the same id. A
        // permission with neither scope nor commands adds nothing.
        std::optional<std::uint64_t> scope_id;
        if (has_scope) {
            scope_id = m_next_scope_id++;
            m_out.command_scopes.emplace(*scope_id, std::move(scope));
        }
        add_grants(m_out.allowed, plugin, entry.allowed_commands, scope_id);
        add_grants(m_out.denied, plugin, entry.denied_commands, scope_id);
    }

    void add_grants(GrantTable& table, std::string_view plugin,
                    const std::vector<std::string>& commands,
                    std::optional<std::uint64_t> scope_id) {
        for (const std::string& command : commands) {
            // operator[] creates the row even when m_contexts is empty, which is why
            // resolve_capabilities erases empty rows afterwards.
            std::vector<CommandGrant>& grants = table[plugin_command_key(plugin, command)];
            for (const GrantContext& context : m_contexts) {
                // Each grant copies the capability's window and web view patterns, so one command
                // granted through two contexts holds two grants that differ only in context.
                grants.push_back(
                    CommandGrant{context, m_capability.windows, m_capability.webviews, scope_id});
            }
        }
    }

    const CatalogMap& m_catalogs;
    const Capability& m_capability;
    Platform m_platform;
    ResolvedPermissions& m_out;
    std::uint64_t& m_next_scope_id;
    std::vector<GrantContext> m_contexts;
    std::set<std::string> m_reached;       // qualified permissions already applied
    std::set<std::string> m_open_sets;     // sets being expanded (to catch cycles)
    std::set<std::string> m_expanded_sets; // sets fully expanded
};

} // namespace

// For plugin "window" and command "inner_size" the key is "plugin:window|inner_size".
std::string plugin_command_key(std::string_view plugin, std::string_view command) {
    std::string key = "plugin:";
    key.append(plugin).append("|").append(command);
    return key;
}

std::expected<ResolvedPermissions, std::string>
resolve_capabilities(const CatalogMap& catalogs, const std::vector<Capability>& capabilities,
                     Platform platform) {
    ResolvedPermissions out;
    // Passed by reference to every expander, so scope ids never repeat within one resolution.
    std::uint64_t next_scope_id = 1;
    for (const Capability& capability : capabilities) {
        // A capability limited to other platforms contributes nothing.
        if (!runs_on(capability.platforms, platform)) {
            continue;
        }
        CapabilityExpander expander(catalogs, capability, platform, out, next_scope_id);
        if (auto done = expander.run(); !done) {
            // The first failing capability ends resolution, and the tables partly filled by
            // earlier capabilities are discarded with `out`.
            return std::unexpected(std::move(done.error()));
        }
    }
    // A capability without contexts leaves empty lists behind; the tables hold only keys
    // that have grants.
    std::erase_if(out.allowed, [](const auto& row) { return row.second.empty(); });
    std::erase_if(out.denied, [](const auto& row) { return row.second.empty(); });
    return out;
}

} // namespace corvane::permissions
