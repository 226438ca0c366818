// The `menu` plugin: pages build menus held by resource id, show them as a window's menu
// bar or as a popup, change their items, and hear through a channel which item the user
// activated. Commands: new, append, prepend, insert, remove, remove_at, items, get, popup,
// create_default, set_as_app_menu, set_as_window_menu, set_as_windows_menu_for_nsapp,
// set_as_help_menu_for_nsapp, text, set_text, is_enabled, set_enabled, set_accelerator,
// is_checked, set_checked, set_icon (docs/menu.md).
#pragma once

#include <memory>

#include "bridge/plugin.h"
#include "builtins/resources/resource_table.h"

namespace corvane::builtins {

// Menus go into `table`, the table that holds images (an icon item takes an image's id)
// and that `plugin:resources|close` closes ids in. Initialising the plugin installs the
// host's menu activation handler.
std::unique_ptr<bridge::Plugin> make_menu_plugin(std::shared_ptr<ResourceTable> table);

} // namespace corvane::builtins
