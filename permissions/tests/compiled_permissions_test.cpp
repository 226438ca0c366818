// The compiled-in permission data as this program ships it: catalogues, default sets, the
// resolved table of permitted keys and the opener's URL scope.
#include "permissions/compiled_permissions.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "permissions/command_gate.h"

namespace corvane::permissions {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Every key pages of the application's own origin may call from window `main`.
constexpr std::string_view kPermittedKeys[] = {
    "plugin:app|bundle_type",
    "plugin:app|identifier",
    "plugin:app|name",
    "plugin:app|register_listener",
    "plugin:app|remove_listener",
    "plugin:app|supports_multiple_windows",
    "plugin:app|trellis_version",
    "plugin:app|version",
    "plugin:event|emit",
    "plugin:event|emit_to",
    "plugin:event|listen",
    "plugin:event|unlisten",
    "plugin:image|from_bytes",
    "plugin:image|from_path",
    "plugin:image|new",
    "plugin:image|rgba",
    "plugin:image|size",
    "plugin:menu|append",
    "plugin:menu|create_default",
    "plugin:menu|get",
    "plugin:menu|insert",
    "plugin:menu|is_checked",
    "plugin:menu|is_enabled",
    "plugin:menu|items",
    "plugin:menu|new",
    "plugin:menu|popup",
    "plugin:menu|prepend",
    "plugin:menu|remove",
    "plugin:menu|remove_at",
    "plugin:menu|set_accelerator",
    "plugin:menu|set_as_app_menu",
    "plugin:menu|set_as_help_menu_for_nsapp",
    "plugin:menu|set_as_window_menu",
    "plugin:menu|set_as_windows_menu_for_nsapp",
    "plugin:menu|set_checked",
    "plugin:menu|set_enabled",
    "plugin:menu|set_icon",
    "plugin:menu|set_text",
    "plugin:menu|text",
    "plugin:opener|open_url",
    "plugin:opener|reveal_item_in_dir",
    "plugin:path|basename",
    "plugin:path|dirname",
    "plugin:path|extname",
    "plugin:path|is_absolute",
    "plugin:path|join",
    "plugin:path|normalize",
    "plugin:path|resolve",
    "plugin:path|resolve_directory",
    "plugin:resources|close",
    "plugin:tray|get_by_id",
    "plugin:tray|new",
    "plugin:tray|remove_by_id",
    "plugin:tray|set_icon",
    "plugin:tray|set_icon_as_template",
    "plugin:tray|set_icon_with_as_template",
    "plugin:tray|set_menu",
    "plugin:tray|set_show_menu_on_left_click",
    "plugin:tray|set_temp_dir_path",
    "plugin:tray|set_title",
    "plugin:tray|set_tooltip",
    "plugin:tray|set_visible",
    "plugin:webview|get_all_webviews",
    "plugin:webview|internal_toggle_devtools",
    "plugin:webview|webview_position",
    "plugin:webview|webview_size",
    "plugin:window|activity_name",
    "plugin:window|available_monitors",
    "plugin:window|current_monitor",
    "plugin:window|cursor_position",
    "plugin:window|get_all_windows",
    "plugin:window|inner_position",
    "plugin:window|inner_size",
    "plugin:window|internal_toggle_maximize",
    "plugin:window|is_always_on_top",
    "plugin:window|is_closable",
    "plugin:window|is_decorated",
    "plugin:window|is_enabled",
    "plugin:window|is_focused",
    "plugin:window|is_fullscreen",
    "plugin:window|is_maximizable",
    "plugin:window|is_maximized",
    "plugin:window|is_minimizable",
    "plugin:window|is_minimized",
    "plugin:window|is_resizable",
    "plugin:window|is_visible",
    "plugin:window|monitor_from_point",
    "plugin:window|outer_position",
    "plugin:window|outer_size",
    "plugin:window|primary_monitor",
    "plugin:window|scale_factor",
    "plugin:window|scene_identifier",
    "plugin:window|theme",
    "plugin:window|title",
};

TEST(CompiledPermissionsTest, AllowedTableHoldsExactlyThePermittedKeysInByteOrder) {
    // The per-plugin counts in this list match the default-set sizes checked below (app 8, event
    // 4, image 5, menu 22, path 8, resources 1, tray 12, webview 4, window 28). Adding opener's
    // two command permissions gives 94.
    ASSERT_EQ(std::size(kPermittedKeys), 94u);
    // string_view compares bytes, the order the table is expected to iterate in. The element-wise
    // comparison below therefore checks ordering too.
    ASSERT_TRUE(std::ranges::is_sorted(kPermittedKeys)) << "the expected list is out of order";

    const auto gate = main_command_gate();
    std::vector<std::string_view> keys;
    // A key added to or missing from a default set changes this list and breaks the comparison.
    for (const auto& [key, grants] : gate->allowed_table()) {
        keys.push_back(key);
    }
    EXPECT_THAT(keys, ElementsAreArray(kPermittedKeys));

    // Every row is one grant: local pages, window `main`, no web view, no command scope.
    const CommandGrant main_window{LocalContext{}, {"main"}, {}, std::nullopt};
    for (const auto& [key, grants] : gate->allowed_table()) {
        SCOPED_TRACE(key);
        EXPECT_THAT(grants, ElementsAre(main_window));
    }
}

TEST(CompiledPermissionsTest, OtherTablesAndScopes) {
    const auto gate = main_command_gate();
    // No permission reached denies a command or carries a command scope.
    EXPECT_TRUE(gate->denied_table().empty());
    EXPECT_TRUE(gate->command_scopes().empty());
    // The application declares no permissions, so its commands reach the app table without a table
    // check, as command_gate_test shows.
    EXPECT_FALSE(gate->app_permissions());

    // The only global scope comes from opener's scope-only allow-default-urls.
    ASSERT_EQ(gate->global_scopes().size(), 1u);
    const ScopeValues* opener = gate->global_scope("opener");
    ASSERT_NE(opener, nullptr);
    // The values keep the order of that entry's scope_allow list.
    EXPECT_EQ(Json(opener->allow).dump(),
              R"([{"url":"mailto:*"},{"url":"tel:*"},{"url":"http://*"},{"url":"https://*"}])");
    EXPECT_TRUE(opener->deny.empty());
    EXPECT_EQ(gate->global_scope("window"), nullptr);
    // Global scopes are keyed by plugin name, so `window` has none and the qualified form
    // `core:opener` is not a key.
    EXPECT_EQ(gate->global_scope("core:opener"), nullptr);
}

TEST(CompiledPermissionsTest, CatalogueTotals) {
    struct Case {
        std::string_view catalog;
        std::size_t commands;
        std::size_t permissions;
    };
    // There are two permissions per command, except in opener, whose 7 are its 3 pairs plus
    // allow-default-urls. Summed: 0+30+8+10+44+16+2+24+36+156+7 = 333.
    const Case cases[] = {
        {"core", 0, 0},           {"core:app", 15, 30},  {"core:event", 4, 8},
        {"core:image", 5, 10},    {"core:menu", 22, 44}, {"core:path", 8, 16},
        {"core:resources", 1, 2}, {"core:tray", 12, 24}, {"core:webview", 18, 36},
        {"core:window", 78, 156}, {"opener", 3, 7},
    };
    const CatalogMap catalogs = compiled_catalogs();
    // No catalogue exists beyond these eleven.
    ASSERT_EQ(catalogs.size(), std::size(cases));
    std::size_t total = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.catalog);
        const auto it = catalogs.find(c.catalog);
        ASSERT_NE(it, catalogs.end());
        const PluginPermissionCatalog& catalog = it->second;
        EXPECT_EQ(catalog.name, c.catalog);
        EXPECT_EQ(catalog.permissions.size(), c.permissions);
        // Only allow entries name a command in allowed_commands, and allow-default-urls names
        // none. This therefore counts commands, and opener gives 3.
        const auto allows = std::ranges::count_if(catalog.permissions, [](const auto& p) {
            return p.second.allowed_commands.size() == 1;
        });
        EXPECT_EQ(static_cast<std::size_t>(allows), c.commands);
        // Every catalogue, the umbrella `core` included, has a default set with an empty
        // description. None has further named sets or a schema.
        ASSERT_TRUE(catalog.default_set.has_value());
        EXPECT_EQ(catalog.default_set->identifier, "default");
        EXPECT_EQ(catalog.default_set->description, "");
        EXPECT_TRUE(catalog.sets.empty());
        EXPECT_FALSE(catalog.global_scope_schema.has_value());
        total += catalog.permissions.size();
    }
    EXPECT_EQ(total, 333u);
}

// Every permission but the opener's scope-only one is half of an allow/deny pair naming
// one command, with hyphens for underscores, and carries nothing else.
TEST(CompiledPermissionsTest, PermissionsFollowThePairRule) {
    for (const auto& [name, catalog] : compiled_catalogs()) {
        for (const auto& [identifier, entry] : catalog.permissions) {
            SCOPED_TRACE(name + ":" + identifier);
            // Each entry's identifier equals its map key.
            EXPECT_EQ(entry.identifier, identifier);
            EXPECT_FALSE(entry.description.has_value());
            EXPECT_FALSE(entry.scope_deny.has_value());
            EXPECT_FALSE(entry.platforms.has_value());
            EXPECT_FALSE(entry.version.has_value());
            // The scope-only exception: no commands, only the four URL patterns.
            if (name == "opener" && identifier == "allow-default-urls") {
                EXPECT_TRUE(entry.allowed_commands.empty());
                EXPECT_TRUE(entry.denied_commands.empty());
                ASSERT_TRUE(entry.scope_allow.has_value());
                EXPECT_EQ(Json(*entry.scope_allow).dump(),
                          R"([{"url":"mailto:*"},{"url":"tel:*"},{"url":"http://*"},)"
                          R"({"url":"https://*"}])");
                continue;
            }
            EXPECT_FALSE(entry.scope_allow.has_value());
            const bool allow = identifier.starts_with("allow-");
            ASSERT_TRUE(allow || identifier.starts_with("deny-"));
            const auto& commands = allow ? entry.allowed_commands : entry.denied_commands;
            const auto& others = allow ? entry.denied_commands : entry.allowed_commands;
            ASSERT_EQ(commands.size(), 1u);
            EXPECT_TRUE(others.empty());
            // 6 and 5 are the lengths of `allow-` and `deny-`.
            const std::string suffix = identifier.substr(allow ? 6 : 5);
            EXPECT_EQ(permission_name_of(commands[0]), suffix);
            // Since no command holds a hyphen, each hyphenated suffix maps back to one command
            // only.
            EXPECT_EQ(commands[0].find('-'), std::string::npos);
            const std::string twin = (allow ? "deny-" : "allow-") + suffix;
            // The entry with the other prefix exists, so allows and denies stay paired.
            EXPECT_TRUE(catalog.permissions.contains(twin)) << twin;
        }
    }
    // Two concrete pairs: one command in the default set, and one outside it.
    const auto app = compiled_catalogs().at("core:app");
    EXPECT_EQ(app.permissions.at("allow-trellis-version").allowed_commands,
              std::vector<std::string>{"trellis_version"});
    EXPECT_EQ(app.permissions.at("deny-set-dock-visibility").denied_commands,
              std::vector<std::string>{"set_dock_visibility"});
}

// Members keep the order listed. That order decides how sets are expanded and scope values
// collected, as capability_test shows.
TEST(CompiledPermissionsTest, DefaultSetsListTheirMembersInOrder) {
    struct Case {
        std::string_view catalog;
        std::vector<std::string> members;
    };
    const Case cases[] = {
        {"core",
         {"core:path:default", "core:event:default", "core:window:default", "core:webview:default",
          "core:app:default", "core:image:default", "core:resources:default", "core:menu:default",
          "core:tray:default"}},
        {"core:app",
         {"allow-version", "allow-name", "allow-trellis-version", "allow-identifier",
          "allow-bundle-type", "allow-register-listener", "allow-remove-listener",
          "allow-supports-multiple-windows"}},
        {"core:event", {"allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"}},
        {"core:path",
         {"allow-resolve-directory", "allow-resolve", "allow-normalize", "allow-join",
          "allow-dirname", "allow-extname", "allow-basename", "allow-is-absolute"}},
        {"core:resources", {"allow-close"}},
        {"core:webview",
         {"allow-get-all-webviews", "allow-webview-position", "allow-webview-size",
          "allow-internal-toggle-devtools"}},
        {"opener", {"allow-open-url", "allow-reveal-item-in-dir", "allow-default-urls"}},
    };
    const CatalogMap catalogs = compiled_catalogs();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.catalog);
        const auto& set = catalogs.at(std::string(c.catalog)).default_set;
        ASSERT_TRUE(set.has_value());
        EXPECT_EQ(set->members, c.members);
    }
    // The larger sets: their sizes, ends and the fact that every member exists.
    EXPECT_EQ(catalogs.at("core:window").default_set->members.size(), 28u);
    // The window default ends with the maximize toggle that the program's table lists.
    EXPECT_EQ(catalogs.at("core:window").default_set->members.back(),
              "allow-internal-toggle-maximize");
    EXPECT_EQ(catalogs.at("core:menu").default_set->members.size(), 22u);
    EXPECT_EQ(catalogs.at("core:tray").default_set->members.size(), 12u);
    EXPECT_EQ(catalogs.at("core:image").default_set->members.size(), 5u);
    for (const auto& [name, catalog] : catalogs) {
        // core's members are qualified identifiers of other catalogues, so the bare-name check
        // does not apply to them.
        if (name == "core") {
            continue;
        }
        for (const std::string& member : catalog.default_set->members) {
            // Every other default set holds only bare names from its own catalogue.
            EXPECT_TRUE(catalog.permissions.contains(member)) << name << ": " << member;
        }
    }
}

} // namespace
} // namespace corvane::permissions
