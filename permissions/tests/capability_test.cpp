// Resolution of capabilities against small hand-made catalogues: the rules the program's
// own data (resolved in compiled_permissions_test) does not exercise on its own.
#include "permissions/capability.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace corvane::permissions {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Builds a permission with no commands and one allow scope object `{"url": url}`. The tests below
// show such entries feeding their catalogue's global scope, not a command key.
PermissionEntry scope_only(std::string identifier, std::string url) {
    PermissionEntry entry;
    entry.identifier = std::move(identifier);
    entry.scope_allow = std::vector<Json>{Json{{"url", std::move(url)}}};
    return entry;
}

// core:files (commands read_file, write_file) and core:net (fetch_url), plus `web` with
// two scope-only permissions reached at different depths.
CatalogMap sample_catalogs() {
    CatalogMap catalogs;
    // Keys each catalogue by its own name, copied out before the catalogue is moved into the map.
    auto add = [&](PluginPermissionCatalog catalog) {
        std::string name = catalog.name;
        catalogs.emplace(std::move(name), std::move(catalog));
    };
    PluginPermissionCatalog core;
    core.name = "core";
    // net is listed before files, and that order fixes the order in which global scope values are
    // collected.
    core.default_set = PermissionGroup{"default", "", {"core:net:default", "core:files:default"}};
    add(std::move(core));

    // The files default reaches `web:allow-first` directly, by qualified identifier.
    PluginPermissionCatalog files = catalog_from_commands("core:files", {"read_file", "write_file"},
                                                          {"allow-read-file", "web:allow-first"});
    files.sets.emplace("writing",
                       PermissionGroup{"writing", "", {"allow-write-file", "deny-read-file"}});
    add(std::move(files));

    // The net default reaches `web:default`, which holds `allow-second`. That is one level deeper
    // than `allow-first`, yet it is reached first.
    add(catalog_from_commands("core:net", {"fetch_url"}, {"allow-fetch-url", "web:default"}));
    // With no commands, `web` holds only the two scope-only entries.
    add(catalog_from_commands("web", {}, {"allow-second"},
                              {scope_only("allow-first", "https://first/*"),
                               scope_only("allow-second", "https://second/*")}));
    return catalogs;
}

// Local pages in window `main` and no web views, unless a test changes its copy.
Capability capability(std::vector<std::string> permissions) {
    Capability c;
    c.identifier = "test";
    c.windows = {"main"};
    c.permissions = std::move(permissions);
    return c;
}

// Keys come in the table's iteration order; the expectations list them sorted.
std::vector<std::string> keys_of(const GrantTable& table) {
    std::vector<std::string> keys;
    for (const auto& [key, grants] : table) {
        keys.push_back(key);
    }
    return keys;
}

TEST(CapabilityTest, ExpandsSetsDepthFirstIntoKeysAndGlobalScopes) {
    // The expansion is depth-first: core:default, then core:net:default (allow-fetch-url,
    // web:default, allow-second), then core:files:default (allow-read-file, web:allow-first).
    auto resolved = resolve_capabilities(sample_catalogs(), {capability({"core:default"})});
    ASSERT_TRUE(resolved.has_value()) << resolved.error();
    // Each key gets this single grant: local context, window main, no web views and no scope id.
    const CommandGrant main{LocalContext{}, {"main"}, {}, std::nullopt};
    EXPECT_THAT(keys_of(resolved->allowed),
                ElementsAre("plugin:files|read_file", "plugin:net|fetch_url"));
    EXPECT_THAT(resolved->allowed.at("plugin:files|read_file"), ElementsAre(main));
    // The sets reached here hold only allow entries without scopes, so denied and command_scopes
    // stay empty.
    EXPECT_TRUE(resolved->denied.empty());
    EXPECT_TRUE(resolved->command_scopes.empty());
    // core:net:default (and through it web:default) comes before core:files:default.
    ASSERT_EQ(resolved->global_scopes.size(), 1u);
    EXPECT_EQ(Json(resolved->global_scopes.at("web").allow).dump(),
              R"([{"url":"https://second/*"},{"url":"https://first/*"}])");
}

TEST(CapabilityTest, NamedSetsDenialsAndSinglePermissions) {
    // `writing` adds allow-write-file and deny-read-file, and the single permission adds
    // fetch_url. Nothing reaches `web`, so there is no global scope.
    auto resolved = resolve_capabilities(
        sample_catalogs(), {capability({"core:files:writing", "core:net:allow-fetch-url"})});
    ASSERT_TRUE(resolved.has_value()) << resolved.error();
    EXPECT_THAT(keys_of(resolved->allowed),
                ElementsAre("plugin:files|write_file", "plugin:net|fetch_url"));
    // A deny entry fills the denied table whether or not the same key is allowed.
    EXPECT_THAT(keys_of(resolved->denied), ElementsAre("plugin:files|read_file"));
    EXPECT_TRUE(resolved->global_scopes.empty());
}

TEST(CapabilityTest, GrantsCarryEveryContextOfTheCapability) {
    Capability both = capability({"core:net:allow-fetch-url"});
    // Window and web view patterns are carried unchanged into every grant.
    both.webviews = {"panel-*"};
    both.remote_urls = {"https://docs.example/*", "https://help.example/*"};
    Capability remote_only = capability({"core:net:allow-fetch-url"});
    remote_only.local = false;
    Capability nothing = capability({"core:net:allow-fetch-url"});
    // Neither local nor any remote URL, so this capability covers no origin.
    nothing.local = false;

    auto resolved = resolve_capabilities(sample_catalogs(), {both});
    ASSERT_TRUE(resolved.has_value()) << resolved.error();
    const std::vector<std::string> windows{"main"};
    const std::vector<std::string> webviews{"panel-*"};
    // There is one grant per context: the local one first, then one per remote URL in listed
    // order. Each carries the same window and web view lists.
    EXPECT_THAT(
        resolved->allowed.at("plugin:net|fetch_url"),
        ElementsAre(CommandGrant{LocalContext{}, windows, webviews, {}},
                    CommandGrant{RemoteContext{"https://docs.example/*"}, windows, webviews, {}},
                    CommandGrant{RemoteContext{"https://help.example/*"}, windows, webviews, {}}));

    // A capability for no page at all grants nothing.
    auto none = resolve_capabilities(sample_catalogs(), {nothing});
    ASSERT_TRUE(none.has_value()) << none.error();
    EXPECT_TRUE(none->allowed.empty());
}

TEST(CapabilityTest, PermissionReachedTwiceCountsOncePerCapability) {
    // read_file is reached three times here, twice through the same default set. web:allow-first
    // is reached both directly and through core:files:default.
    const Capability twice = capability({"core:files:default", "core:files:allow-read-file",
                                         "core:files:default", "web:allow-first"});
    Capability other = capability({"core:files:allow-read-file"});
    other.windows = {"second"};
    auto resolved = resolve_capabilities(sample_catalogs(), {twice, other});
    ASSERT_TRUE(resolved.has_value()) << resolved.error();
    // The key still holds one grant per capability, in capability order.
    EXPECT_THAT(resolved->allowed.at("plugin:files|read_file"),
                ElementsAre(CommandGrant{LocalContext{}, {"main"}, {}, {}},
                            CommandGrant{LocalContext{}, {"second"}, {}, {}}));
    // The repeated scope-only permission adds its scope value once.
    EXPECT_EQ(resolved->global_scopes.at("web").allow.size(), 1u);
}

TEST(CapabilityTest, ScopeOfACommandPermissionBecomesACommandScope) {
    CatalogMap catalogs = sample_catalogs();
    PermissionEntry& read = catalogs.at("core:files").permissions.at("allow-read-file");
    // Giving a command permission a scope makes it a command scope instead of a global one.
    read.scope_allow = std::vector<Json>{Json{{"path", "$HOME/*"}}};
    read.scope_deny = std::vector<Json>{Json{{"path", "$HOME/.ssh/*"}}};
    auto resolved = resolve_capabilities(catalogs, {capability({"core:files:allow-read-file"})});
    ASSERT_TRUE(resolved.has_value()) << resolved.error();
    const auto& grants = resolved->allowed.at("plugin:files|read_file");
    ASSERT_EQ(grants.size(), 1u);
    ASSERT_TRUE(grants[0].scope_id.has_value());
    // The grant's scope_id is the key into command_scopes, whose allow and deny lists are the
    // entry's own.
    const ScopeValues& scope = resolved->command_scopes.at(*grants[0].scope_id);
    EXPECT_EQ(Json(scope.allow).dump(), R"([{"path":"$HOME/*"}])");
    EXPECT_EQ(Json(scope.deny).dump(), R"([{"path":"$HOME/.ssh/*"}])");
    EXPECT_TRUE(resolved->global_scopes.empty());
}

TEST(CapabilityTest, SkipsWhatIsLimitedToOtherPlatforms) {
    CatalogMap catalogs = sample_catalogs();
    // On Linux, read_file drops out. fetch_url is never granted, because its only capability is
    // limited to MacOs, so the table is empty.
    catalogs.at("core:files").permissions.at("allow-read-file").platforms =
        std::vector{Platform::Windows};
    Capability mac_only = capability({"core:net:allow-fetch-url"});
    mac_only.platforms = std::vector{Platform::MacOs};
    const std::vector<Capability> capabilities{capability({"core:files:default"}), mac_only};

    auto linux_tables = resolve_capabilities(catalogs, capabilities, Platform::Linux);
    ASSERT_TRUE(linux_tables.has_value()) << linux_tables.error();
    EXPECT_TRUE(linux_tables->allowed.empty());

    // On Windows the read permission applies again, while the MacOs-only capability is still
    // skipped.
    auto windows_tables = resolve_capabilities(catalogs, capabilities, Platform::Windows);
    ASSERT_TRUE(windows_tables.has_value()) << windows_tables.error();
    EXPECT_THAT(keys_of(windows_tables->allowed), ElementsAre("plugin:files|read_file"));
}

TEST(CapabilityTest, ReportsIdentifiersThatNameNothingAndSetsThatContainThemselves) {
    CatalogMap looping = sample_catalogs();
    // web's default now leads back to core:net:default, which contains web:default. This closes a
    // loop reached from core:default.
    looping.at("web").default_set->members.push_back("core:net:default");

    struct Case {
        std::string_view name;
        const CatalogMap& catalogs;
        std::vector<std::string> permissions;
        std::string_view error;
    };
    const CatalogMap catalogs = sample_catalogs();
    // Each error names what failed: an identifier without a catalogue part, an unknown catalogue,
    // an unknown permission, an unknown member of a reached set, or a loop.
    const Case cases[] = {
        {"unqualified", catalogs, {"allow-read-file"}, "allow-read-file names no catalogue"},
        {"unknown catalogue", catalogs, {"core:disk:default"}, "core:disk:default"},
        {"unknown permission", catalogs, {"core:files:allow-delete"}, "core:files:allow-delete"},
        {"unknown set member", catalogs, {"core:files:writing", "web:nothing"}, "web:nothing"},
        {"cycle", looping, {"core:default"}, "contains itself"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto resolved = resolve_capabilities(c.catalogs, {capability(c.permissions)});
        ASSERT_FALSE(resolved.has_value());
        // Only a substring is checked, so a message may carry more detail.
        EXPECT_THAT(resolved.error(), HasSubstr(std::string(c.error)));
        // Every error also names the capability; `test` is the identifier the helper gives.
        EXPECT_THAT(resolved.error(), HasSubstr("capability test"));
    }
}

} // namespace
} // namespace corvane::permissions
