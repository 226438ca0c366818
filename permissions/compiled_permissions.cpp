/*
 * Builds the program's fixed permission data from literals in code: one catalogue per plugin
 * namespace and the single capability. Each catalogue except the umbrella is made by
 * catalog_from_commands from a list of command names, the member identifiers of its default set
 * and, for `opener`, one extra scoped entry. compiled_catalogs gathers the eleven catalogues into
 * a map keyed by each catalogue's own name. main_capability names the default sets a page of
 * window `main` receives. The gate from main_command_gate is these catalogues with that capability
 * resolved against them. Every call builds fresh values, so changing a returned value does not
 * affect later calls.
 */
#include "permissions/compiled_permissions.h"

#include <string_view>
#include <vector>

namespace corvane::permissions {
namespace {

// Each catalogue is written as the commands of its plugin, from which the allow/deny pairs
// are formed, and its default set as listed.
using Commands = std::vector<std::string_view>;
using Members = std::vector<std::string>;

// The umbrella catalogue `core` has no commands of its own, only a default set. Its nine members
// name the `default` set of each `core:` catalogue built below, as catalogue name plus `:default`.
// So a capability naming `core:default` refers to this group, whose members in turn name the nine
// sets.
PluginPermissionCatalog umbrella_catalog() {
    PluginPermissionCatalog core;
    core.name = "core";
    core.default_set =
        PermissionGroup{"default",
                        "",
                        {"core:path:default", "core:event:default", "core:window:default",
                         "core:webview:default", "core:app:default", "core:image:default",
                         "core:resources:default", "core:menu:default", "core:tray:default"}};
    return core;
}

// Only eight of the fifteen app commands are in the default set. app_hide, app_show,
// default_window_icon, fetch_data_store_identifiers, remove_data_store, set_app_theme and
// set_dock_visibility still get their allow and deny entries from the command list, but the
// default set leaves them out.
PluginPermissionCatalog app_catalog() {
    const Commands commands = {"app_hide",
                               "app_show",
                               "bundle_type",
                               "default_window_icon",
                               "fetch_data_store_identifiers",
                               "identifier",
                               "name",
                               "register_listener",
                               "remove_data_store",
                               "remove_listener",
                               "set_app_theme",
                               "set_dock_visibility",
                               "supports_multiple_windows",
                               "trellis_version",
                               "version"};
    // Default members spell a command with hyphens and an `allow-` prefix, e.g. `trellis_version`
    // appears as `allow-trellis-version`.
    Members defaults = {"allow-version",         "allow-name",
                        "allow-trellis-version", "allow-identifier",
                        "allow-bundle-type",     "allow-register-listener",
                        "allow-remove-listener", "allow-supports-multiple-windows"};
    return catalog_from_commands("core:app", commands, std::move(defaults));
}

// All four event commands are default members.
PluginPermissionCatalog event_catalog() {
    const Commands commands = {"emit", "emit_to", "listen", "unlisten"};
    Members defaults = {"allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"};
    return catalog_from_commands("core:event", commands, std::move(defaults));
}

// All five image commands are default members.
PluginPermissionCatalog image_catalog() {
    const Commands commands = {"from_bytes", "from_path", "new", "rgba", "size"};
    Members defaults = {"allow-new", "allow-from-bytes", "allow-from-path", "allow-rgba",
                        "allow-size"};
    return catalog_from_commands("core:image", commands, std::move(defaults));
}

// All twenty-two menu commands, including the two ending in `_for_nsapp`, appear in the default
// set, so the defaults cover the whole command list.
PluginPermissionCatalog menu_catalog() {
    const Commands commands = {"append",
                               "create_default",
                               "get",
                               "insert",
                               "is_checked",
                               "is_enabled",
                               "items",
                               "new",
                               "popup",
                               "prepend",
                               "remove",
                               "remove_at",
                               "set_accelerator",
                               "set_as_app_menu",
                               "set_as_help_menu_for_nsapp",
                               "set_as_window_menu",
                               "set_as_windows_menu_for_nsapp",
                               "set_checked",
                               "set_enabled",
                               "set_icon",
                               "set_text",
                               "text"};
    Members defaults = {"allow-new",
                        "allow-append",
                        "allow-prepend",
                        "allow-insert",
                        "allow-remove",
                        "allow-remove-at",
                        "allow-items",
                        "allow-get",
                        "allow-popup",
                        "allow-create-default",
                        "allow-set-as-app-menu",
                        "allow-set-as-window-menu",
                        "allow-text",
                        "allow-set-text",
                        "allow-is-enabled",
                        "allow-set-enabled",
                        "allow-set-accelerator",
                        "allow-set-as-windows-menu-for-nsapp",
                        "allow-set-as-help-menu-for-nsapp",
                        "allow-is-checked",
                        "allow-set-checked",
                        "allow-set-icon"};
    return catalog_from_commands("core:menu", commands, std::move(defaults));
}

// The path defaults cover all eight commands.
PluginPermissionCatalog path_catalog() {
    const Commands commands = {"basename", "dirname",   "extname", "is_absolute",
                               "join",     "normalize", "resolve", "resolve_directory"};
    Members defaults = {
        "allow-resolve-directory", "allow-resolve", "allow-normalize", "allow-join",
        "allow-dirname",           "allow-extname", "allow-basename",  "allow-is-absolute"};
    return catalog_from_commands("core:path", commands, std::move(defaults));
}

// A single command, written inline as braced lists passed straight to catalog_from_commands, so no
// named locals are needed.
PluginPermissionCatalog resources_catalog() {
    return catalog_from_commands("core:resources", {"close"}, {"allow-close"});
}

// All twelve tray commands are default members.
PluginPermissionCatalog tray_catalog() {
    const Commands commands = {"get_by_id",
                               "new",
                               "remove_by_id",
                               "set_icon",
                               "set_icon_as_template",
                               "set_icon_with_as_template",
                               "set_menu",
                               "set_show_menu_on_left_click",
                               "set_temp_dir_path",
                               "set_title",
                               "set_tooltip",
                               "set_visible"};
    Members defaults = {"allow-new",
                        "allow-get-by-id",
                        "allow-remove-by-id",
                        "allow-set-icon",
                        "allow-set-menu",
                        "allow-set-tooltip",
                        "allow-set-title",
                        "allow-set-visible",
                        "allow-set-temp-dir-path",
                        "allow-set-icon-as-template",
                        "allow-set-icon-with-as-template",
                        "allow-set-show-menu-on-left-click"};
    return catalog_from_commands("core:tray", commands, std::move(defaults));
}

// Only four of the eighteen webview commands are default: listing all webviews, reading a
// webview's position and size, and the internal devtools toggle. Creating, showing, hiding,
// closing, moving, resizing, zooming, printing and reparenting webviews are listed as commands but
// kept out of the default set.
PluginPermissionCatalog webview_catalog() {
    const Commands commands = {"clear_all_browsing_data",
                               "create_webview",
                               "create_webview_window",
                               "get_all_webviews",
                               "internal_toggle_devtools",
                               "print",
                               "reparent",
                               "set_webview_auto_resize",
                               "set_webview_background_color",
                               "set_webview_focus",
                               "set_webview_position",
                               "set_webview_size",
                               "set_webview_zoom",
                               "webview_close",
                               "webview_hide",
                               "webview_position",
                               "webview_show",
                               "webview_size"};
    Members defaults = {"allow-get-all-webviews", "allow-webview-position", "allow-webview-size",
                        "allow-internal-toggle-devtools"};
    return catalog_from_commands("core:webview", commands, std::move(defaults));
}

// The window defaults are mostly queries (positions, sizes, the `is_*` states, title, theme,
// monitors, cursor position, scale factor) plus internal_toggle_maximize. Commands that change a
// window, such as close, set_title or set_size, are listed but are not default members.
PluginPermissionCatalog window_catalog() {
    const Commands commands = {"activity_name",
                               "available_monitors",
                               "center",
                               "close",
                               "create",
                               "current_monitor",
                               "cursor_position",
                               "destroy",
                               "get_all_windows",
                               "hide",
                               "inner_position",
                               "inner_size",
                               "internal_toggle_maximize",
                               "is_always_on_top",
                               "is_closable",
                               "is_decorated",
                               "is_enabled",
                               "is_focused",
                               "is_fullscreen",
                               "is_maximizable",
                               "is_maximized",
                               "is_minimizable",
                               "is_minimized",
                               "is_resizable",
                               "is_visible",
                               "maximize",
                               "minimize",
                               "monitor_from_point",
                               "outer_position",
                               "outer_size",
                               "primary_monitor",
                               "request_user_attention",
                               "scale_factor",
                               "scene_identifier",
                               "set_always_on_bottom",
                               "set_always_on_top",
                               "set_background_color",
                               "set_badge_count",
                               "set_badge_label",
                               "set_closable",
                               "set_content_protected",
                               "set_cursor_grab",
                               "set_cursor_icon",
                               "set_cursor_position",
                               "set_cursor_visible",
                               "set_decorations",
                               "set_effects",
                               "set_enabled",
                               "set_focus",
                               "set_focusable",
                               "set_fullscreen",
                               "set_icon",
                               "set_ignore_cursor_events",
                               "set_max_size",
                               "set_maximizable",
                               "set_min_size",
                               "set_minimizable",
                               "set_overlay_icon",
                               "set_position",
                               "set_progress_bar",
                               "set_resizable",
                               "set_shadow",
                               "set_simple_fullscreen",
                               "set_size",
                               "set_size_constraints",
                               "set_skip_taskbar",
                               "set_theme",
                               "set_title",
                               "set_title_bar_style",
                               "set_visible_on_all_workspaces",
                               "show",
                               "start_dragging",
                               "start_resize_dragging",
                               "theme",
                               "title",
                               "toggle_maximize",
                               "unmaximize",
                               "unminimize"};
    Members defaults = {"allow-get-all-windows",    "allow-scale-factor",
                        "allow-inner-position",     "allow-outer-position",
                        "allow-inner-size",         "allow-outer-size",
                        "allow-is-fullscreen",      "allow-is-minimized",
                        "allow-is-maximized",       "allow-is-focused",
                        "allow-is-decorated",       "allow-is-resizable",
                        "allow-is-maximizable",     "allow-is-minimizable",
                        "allow-is-closable",        "allow-is-visible",
                        "allow-is-enabled",         "allow-title",
                        "allow-current-monitor",    "allow-primary-monitor",
                        "allow-monitor-from-point", "allow-available-monitors",
                        "allow-cursor-position",    "allow-theme",
                        "allow-is-always-on-top",   "allow-activity-name",
                        "allow-scene-identifier",   "allow-internal-toggle-maximize"};
    return catalog_from_commands("core:window", commands, std::move(defaults));
}

// Builds one extra entry, `allow-default-urls`, which sets only an identifier and allowed scope
// values. It is passed to catalog_from_commands beside the three commands, and listing its
// identifier among the defaults puts those URL scope values into the default set.
PluginPermissionCatalog opener_catalog() {
    // The opener's URL scope: mail, telephone and web links, for the default handler only
    // (no object names an application).
    PermissionEntry default_urls;
    default_urls.identifier = "allow-default-urls";
    // Each scope value is an object with a single `url` field holding a pattern.
    default_urls.scope_allow = std::vector<Json>{
        Json{{"url", "mailto:*"}},
        Json{{"url", "tel:*"}},
        Json{{"url", "http://*"}},
        Json{{"url", "https://*"}},
    };
    const Commands commands = {"open_path", "open_url", "reveal_item_in_dir"};
    // open_path is one of the three commands but not a default member; open_url is a default
    // member, together with the URL scope entry defined above.
    Members defaults = {"allow-open-url", "allow-reveal-item-in-dir", "allow-default-urls"};
    return catalog_from_commands("opener", commands, std::move(defaults),
                                 {std::move(default_urls)});
}

} // namespace

// Builds each catalogue, then stores it under its own `name`, so the keys are `core`, `core:app`
// through `core:window`, and `opener`.
CatalogMap compiled_catalogs() {
    CatalogMap catalogs;
    // The loop variable is a copy of each element, because an initializer list's elements are
    // const and cannot be moved from; the copy can then be moved into the map.
    for (PluginPermissionCatalog catalog :
         {umbrella_catalog(), app_catalog(), event_catalog(), image_catalog(), menu_catalog(),
          path_catalog(), resources_catalog(), tray_catalog(), webview_catalog(), window_catalog(),
          opener_catalog()}) {
        // The name is copied out before the catalogue is moved into emplace, so the key is never
        // read from a moved-from object. If two catalogues shared a name, emplace would keep the
        // first and drop the later one; the eleven names here are distinct.
        std::string name = catalog.name;
        catalogs.emplace(std::move(name), std::move(catalog));
    }
    return catalogs;
}

// Builds the one capability fresh on each call; the gate resolves it against compiled_catalogs.
Capability main_capability() {
    Capability capability;
    capability.identifier = "main-capability";
    // As a window pattern, `main` contains no `*`, `?` or `[`, so under GlobPattern it matches the
    // label `main` exactly and nothing longer.
    capability.windows = {"main"};
    capability.local = true;
    // Both names are catalogue name plus `:default`: the umbrella `core` group and the opener
    // default set, which includes the URL scope entry.
    capability.permissions = {"core:default", "opener:default"};
    return capability;
}

} // namespace corvane::permissions
