// GTK menus built from the host's menu entries: the items of a menu bar or a popup, kept
// in step with entry updates, with accelerators bound through an accelerator group.
// Main thread only.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"

namespace corvane::host::gtk {

// What the items of one window's menus do when the user activates them.
struct MenuActions {
    // A plain, check or icon item: its key.
    std::function<void(std::uint64_t key)> activated;
    // A predefined item, carried out natively.
    std::function<void(PredefinedMenuAction action, const std::optional<AboutMetadata>& about)>
        predefined;
};

// GTK's form of a menu text: "&x" marks x as the mnemonic ("_x"), "&&" is a literal "&",
// and a literal "_" is doubled so that GTK shows it.
std::string gtk_mnemonic_text(std::string_view text);

// An accelerator as GTK's key value and modifiers; `keyval` 0 when GTK cannot bind it.
struct GtkAccel {
    guint keyval = 0;
    GdkModifierType mods{};
};
GtkAccel to_gtk_accel(const MenuAccelerator& accelerator);

// Appends the items of `entries` to `shell`. With an accelerator group, accelerators are
// bound to it (they work while its window has the focus); without one they are only shown.
void fill_menu_shell(GtkMenuShell* shell, const std::vector<MenuEntry>& entries,
                     GtkAccelGroup* accel_group, const std::shared_ptr<MenuActions>& actions);

// Gives every item under `shell` (submenus included) whose key is `entry.key` the state of
// `entry`. `accel_group` is the group the shell's accelerators are bound to, if any.
void update_menu_items(GtkMenuShell* shell, const MenuEntry& entry, GtkAccelGroup* accel_group);

} // namespace corvane::host::gtk
