// The menu model that pages hold by resource id: menus, submenus, plain, check and icon
// items and predefined items, one node type for every kind. A menu or submenu holds its
// items in order; the same item may sit in several menus. Main thread only.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/channel.h"
#include "builtins/resources/resource_table.h"
#include "host/host.h"

namespace corvane::builtins {

enum class MenuKind { Menu, Submenu, Item, Check, Icon, Predefined };

// Wire names: "Menu", "Submenu", "MenuItem", "CheckMenuItem", "IconMenuItem", "Predefined".
std::string_view menu_kind_name(MenuKind kind);
std::optional<MenuKind> parse_menu_kind(std::string_view name);

// Predefined items by wire name: "Separator", "Copy", "Cut", "Paste", "SelectAll", "Undo",
// "Redo", "CloseWindow", "Quit", "Minimize", "Maximize", "Fullscreen", "About".
std::optional<host::PredefinedMenuAction> parse_predefined(std::string_view name);
// The text a predefined item shows unless the page gives one ("" for the separator).
std::string predefined_text(host::PredefinedMenuAction action);
// Its accelerator unless the page gives one (none for most).
std::optional<std::string> predefined_accelerator(host::PredefinedMenuAction action);

// "menu error: {}"
std::string menu_error(std::string_view what);

// How many levels of menus and submenus nest inside each other at most (a menu with items
// is one level). Keeps every walk over the model short, whatever pages build.
inline constexpr int kMaxMenuLevels = 32;
// How many items a shown menu holds in all, counting every submenu's items each time the
// submenu appears: the same submenu may sit in many places.
inline constexpr std::size_t kMaxShownItems = 10000;

class MenuNode final : public Resource, public std::enable_shared_from_this<MenuNode> {
public:
    MenuNode(MenuKind kind, std::string id);

    MenuKind kind() const { return m_kind; }
    // The key the host shows this node under; unique in the process.
    std::uint64_t key() const { return m_key; }
    bool holds_items() const { return m_kind == MenuKind::Menu || m_kind == MenuKind::Submenu; }
    bool has_text() const { return m_kind != MenuKind::Menu; }
    bool has_enabled() const;
    bool has_accelerator() const;

    // The resource id the node was last handed out under (it may have been closed since).
    ResourceId rid = 0;
    std::string id;
    std::string text;
    bool enabled = true;
    bool checked = false;
    // The text as the page gave it, and its parsed form.
    std::optional<std::string> accelerator_text;
    std::optional<host::MenuAccelerator> accelerator;
    std::optional<host::MenuIcon> icon;
    host::PredefinedMenuAction action = host::PredefinedMenuAction::Separator;
    std::optional<host::AboutMetadata> about;
    // Told the item's id when the user activates it; it belongs to the page that made it.
    std::optional<bridge::Channel> handler;

    const std::vector<std::shared_ptr<MenuNode>>& items() const { return m_items; }

    // Puts `items` at `position` (0 = first, items().size() = last), all or none. Fails
    // for a node that holds no items, a position past the end, a Menu as an item, a
    // submenu that would end up inside itself, and menus nested deeper than kMaxMenuLevels.
    std::expected<void, std::string> insert(std::size_t position,
                                            std::vector<std::shared_ptr<MenuNode>> items);
    // Takes out the item at `position`.
    std::expected<std::shared_ptr<MenuNode>, std::string> remove_at(std::size_t position);
    // Takes out the first occurrence of `item`.
    std::expected<void, std::string> remove(const MenuNode& item);

    // The first node with `id` among the items, depth-first (submenus searched in place).
    std::shared_ptr<MenuNode> find(std::string_view id) const;
    // Whether `node` is this node or sits anywhere below it.
    bool reaches(const MenuNode& node) const;
    // How many items showing this node's items takes, every submenu counted each time it
    // appears.
    std::size_t shown_items() const;

    // The host's form of this node, with its items.
    host::MenuEntry entry() const;
    // The host's form of its items (what a menu bar or popup shows).
    std::vector<host::MenuEntry> item_entries() const;

private:
    // Levels of item-holding nodes from here down (0 for an item).
    int levels_below() const;
    // Levels of menus that hold this node, up to the farthest root.
    int levels_above() const;
    void forget_parent(const MenuNode& parent);

    const MenuKind m_kind;
    const std::uint64_t m_key;
    std::vector<std::shared_ptr<MenuNode>> m_items;
    // The menus holding this node, once per place it has in them.
    std::vector<std::weak_ptr<MenuNode>> m_parents;
};

} // namespace corvane::builtins
