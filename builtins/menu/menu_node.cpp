/*
 * Implements the menu tree. Each node owns its items through shared_ptr and points back at each
 * holder through weak_ptr, so a node shared by several menus keeps one back link per place. insert
 * checks every item before changing anything, refusing cycles and nesting deeper than
 * kMaxMenuLevels. The depth, count, search and reachability walks memoize or mark visited nodes,
 * so shared submenus are not walked again and again. entry and item_entries turn the tree into
 * host::MenuEntry values, and a process-wide counter gives every node its host key.
 */
#include "builtins/menu/menu_node.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace corvane::builtins {
namespace {

using host::PredefinedMenuAction;

struct PredefinedInfo {
    std::string_view name;
    PredefinedMenuAction action;
    std::string_view text;
    std::string_view accelerator; // "" for none
};

// One row per predefined action, with its wire name, default text and default accelerator. info
// expects a row for every action it is given.
constexpr std::array<PredefinedInfo, 13> kPredefined = {{
    {"Separator", PredefinedMenuAction::Separator, "", ""},
    {"Copy", PredefinedMenuAction::Copy, "Copy", "Ctrl+C"},
    {"Cut", PredefinedMenuAction::Cut, "Cut", "Ctrl+X"},
    {"Paste", PredefinedMenuAction::Paste, "Paste", "Ctrl+V"},
    {"SelectAll", PredefinedMenuAction::SelectAll, "Select All", "Ctrl+A"},
    {"Undo", PredefinedMenuAction::Undo, "Undo", "Ctrl+Z"},
    {"Redo", PredefinedMenuAction::Redo, "Redo", "Ctrl+Shift+Z"},
    {"CloseWindow", PredefinedMenuAction::CloseWindow, "Close Window", "Ctrl+W"},
    {"Quit", PredefinedMenuAction::Quit, "Quit", "Ctrl+Q"},
    {"Minimize", PredefinedMenuAction::Minimize, "Minimize", ""},
    {"Maximize", PredefinedMenuAction::Maximize, "Maximize", ""},
    {"Fullscreen", PredefinedMenuAction::Fullscreen, "Toggle Full Screen", "F11"},
    {"About", PredefinedMenuAction::About, "About", ""},
}};

const PredefinedInfo& info(PredefinedMenuAction action) {
    return *std::ranges::find(kPredefined, action, &PredefinedInfo::action);
}

// Pre-increment starts keys at 1, so 0 never names a node. The atomic keeps keys distinct across
// threads.
std::uint64_t next_key() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

} // namespace

std::string_view menu_kind_name(MenuKind kind) {
    switch (kind) {
    case MenuKind::Menu:
        return "Menu";
    case MenuKind::Submenu:
        return "Submenu";
    case MenuKind::Item:
        return "MenuItem";
    case MenuKind::Check:
        return "CheckMenuItem";
    case MenuKind::Icon:
        return "IconMenuItem";
    case MenuKind::Predefined:
        return "Predefined";
    }
    return "";
}

std::optional<MenuKind> parse_menu_kind(std::string_view name) {
    // Matching through menu_kind_name keeps the wire names in one place.
    for (MenuKind kind : {MenuKind::Menu, MenuKind::Submenu, MenuKind::Item, MenuKind::Check,
                          MenuKind::Icon, MenuKind::Predefined}) {
        if (menu_kind_name(kind) == name) {
            return kind;
        }
    }
    return std::nullopt;
}

std::optional<PredefinedMenuAction> parse_predefined(std::string_view name) {
    for (const PredefinedInfo& entry : kPredefined) {
        if (entry.name == name) {
            return entry.action;
        }
    }
    return std::nullopt;
}

std::string predefined_text(PredefinedMenuAction action) {
    return std::string(info(action).text);
}

std::optional<std::string> predefined_accelerator(PredefinedMenuAction action) {
    std::string_view accelerator = info(action).accelerator;
    // An empty table entry means the item has no default accelerator.
    if (accelerator.empty()) {
        return std::nullopt;
    }
    return std::string(accelerator);
}

std::string menu_error(std::string_view what) {
    return "menu error: " + std::string(what);
}

MenuNode::MenuNode(MenuKind kind, std::string item_id)
    : id(std::move(item_id)), m_kind(kind), m_key(next_key()) {}

bool MenuNode::has_enabled() const {
    return m_kind == MenuKind::Submenu || m_kind == MenuKind::Item || m_kind == MenuKind::Check ||
           m_kind == MenuKind::Icon;
}

bool MenuNode::has_accelerator() const {
    return m_kind == MenuKind::Item || m_kind == MenuKind::Check || m_kind == MenuKind::Icon ||
           m_kind == MenuKind::Predefined;
}

std::expected<void, std::string> MenuNode::insert(std::size_t position,
                                                  std::vector<std::shared_ptr<MenuNode>> items) {
    if (!holds_items()) {
        return std::unexpected(
            menu_error("a " + std::string(menu_kind_name(m_kind)) + " holds no items"));
    }
    if (position > m_items.size()) {
        return std::unexpected(menu_error("position " + std::to_string(position) +
                                          " is out of range for a menu of " +
                                          std::to_string(m_items.size()) + " items"));
    }
    // The node's levels above, plus its own level, plus the item's levels below must stay within
    // kMaxMenuLevels. A Submenu holding only plain items, inserted into a root Menu, gives 0 + 1 +
    // 1 = 2.
    const int above = levels_above();
    for (const auto& item : items) {
        if (item->kind() == MenuKind::Menu) {
            return std::unexpected(
                menu_error("a Menu cannot be an item of another menu; use a Submenu"));
        }
        // An item that reaches this node, or is this node, would close a loop that every later
        // walk would follow.
        if (item->reaches(*this)) {
            return std::unexpected(menu_error("a submenu cannot be put inside itself"));
        }
        if (above + 1 + item->levels_below() > kMaxMenuLevels) {
            return std::unexpected(menu_error("menus nest at most " +
                                              std::to_string(kMaxMenuLevels) + " levels deep"));
        }
    }
    // Nothing has changed up to here, so any failure above leaves the menu as it was.
    // weak_from_this is empty unless this node is owned by a shared_ptr, and an empty link locks
    // to null, so levels_above ignores it.
    const std::weak_ptr<MenuNode> self = weak_from_this();
    for (const auto& item : items) {
        item->m_parents.push_back(self);
    }
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(position),
                   std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    return {};
}

std::expected<std::shared_ptr<MenuNode>, std::string> MenuNode::remove_at(std::size_t position) {
    if (!holds_items()) {
        return std::unexpected(
            menu_error("a " + std::string(menu_kind_name(m_kind)) + " holds no items"));
    }
    if (position >= m_items.size()) {
        return std::unexpected(menu_error("position " + std::to_string(position) +
                                          " is out of range for a menu of " +
                                          std::to_string(m_items.size()) + " items"));
    }
    // Moved out before the erase, so the item stays alive to be returned even if this menu held
    // its last reference.
    auto removed = std::move(m_items[position]);
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(position));
    // Drops one back link, matching the one place just removed. Links for this item's other places
    // in this menu stay.
    removed->forget_parent(*this);
    return removed;
}

std::expected<void, std::string> MenuNode::remove(const MenuNode& item) {
    if (!holds_items()) {
        return std::unexpected(
            menu_error("a " + std::string(menu_kind_name(m_kind)) + " holds no items"));
    }
    // Compares addresses, so only this very node matches, not another node with the same id.
    auto it = std::ranges::find_if(m_items, [&](const auto& i) { return i.get() == &item; });
    if (it == m_items.end()) {
        return std::unexpected(menu_error("the item is not in this menu"));
    }
    auto removed = std::move(*it);
    m_items.erase(it);
    removed->forget_parent(*this);
    return {};
}

void MenuNode::forget_parent(const MenuNode& parent) {
    // Expired links lock to null and never match a live parent. Only the first match is erased.
    auto it = std::ranges::find_if(m_parents, [&](const std::weak_ptr<MenuNode>& p) {
        auto locked = p.lock();
        return locked.get() == &parent;
    });
    if (it != m_parents.end()) {
        m_parents.erase(it);
    }
}

int MenuNode::levels_below() const {
    if (!holds_items()) {
        return 0;
    }
    // Depth is bounded by kMaxMenuLevels; a node met again is not walked again.
    std::unordered_map<const MenuNode*, int> known;
    // An item counts 0, and a menu counts one more than its deepest item: Menu > Submenu > Item
    // gives 1 for the Submenu and 2 for the Menu. insert keeps the graph free of cycles, so the
    // recursion ends, and the memo keeps a shared submenu from being walked once per place.
    auto walk = [&](auto& self, const MenuNode& node) -> int {
        if (!node.holds_items()) {
            return 0;
        }
        if (auto it = known.find(&node); it != known.end()) {
            return it->second;
        }
        int deepest = 0;
        for (const auto& item : node.m_items) {
            deepest = std::max(deepest, self(self, *item));
        }
        return known[&node] = deepest + 1;
    };
    return walk(walk, *this);
}

int MenuNode::levels_above() const {
    std::unordered_map<const MenuNode*, int> known;
    auto walk = [&](auto& self, const MenuNode& node) -> int {
        if (auto it = known.find(&node); it != known.end()) {
            return it->second;
        }
        // A node held nowhere counts 0. Each live parent adds one to its own count, and the
        // farthest parent wins.
        int farthest = 0;
        for (const auto& weak : node.m_parents) {
            if (auto parent = weak.lock()) {
                farthest = std::max(farthest, self(self, *parent) + 1);
            }
        }
        return known[&node] = farthest;
    };
    return walk(walk, *this);
}

std::size_t MenuNode::shown_items() const {
    std::unordered_map<const MenuNode*, std::size_t> known;
    auto walk = [&](auto& self, const MenuNode& node) -> std::size_t {
        if (auto it = known.find(&node); it != known.end()) {
            return it->second;
        }
        std::size_t count = 0;
        for (const auto& item : node.m_items) {
            // Saturates well above the limit, so that no count wraps.
            count = std::min(count + 1 + self(self, *item), kMaxShownItems + 1);
        }
        return known[&node] = count;
    };
    return walk(walk, *this);
}

std::shared_ptr<MenuNode> MenuNode::find(std::string_view wanted) const {
    // A submenu met again has been searched already.
    std::unordered_set<const MenuNode*> seen;
    auto walk = [&](auto& self, const MenuNode& node) -> std::shared_ptr<MenuNode> {
        // Each item's id is checked before its own items are searched. This node's own id is never
        // compared.
        for (const auto& item : node.m_items) {
            if (item->id == wanted) {
                return item;
            }
            // A submenu searched once without a match cannot match at a later place, so skipping
            // it loses nothing.
            if (item->holds_items() && seen.insert(item.get()).second) {
                if (auto found = self(self, *item)) {
                    return found;
                }
            }
        }
        return nullptr;
    };
    return walk(walk, *this);
}

bool MenuNode::reaches(const MenuNode& node) const {
    std::unordered_set<const MenuNode*> seen;
    auto walk = [&](auto& self, const MenuNode& from) -> bool {
        // Comparing addresses first makes a node reach itself.
        if (&from == &node) {
            return true;
        }
        // A node met again has either already answered false or is still being searched higher up,
        // so it adds nothing.
        if (!seen.insert(&from).second) {
            return false;
        }
        return std::ranges::any_of(from.m_items,
                                   [&](const auto& item) { return self(self, *item); });
    };
    return walk(walk, *this);
}

host::MenuEntry MenuNode::entry() const {
    host::MenuEntry out;
    out.key = m_key;
    // Menu and Submenu both map to the host's Submenu kind.
    switch (m_kind) {
    case MenuKind::Menu:
    case MenuKind::Submenu:
        out.kind = host::MenuEntryKind::Submenu;
        break;
    case MenuKind::Item:
        out.kind = host::MenuEntryKind::Item;
        break;
    case MenuKind::Check:
        out.kind = host::MenuEntryKind::Check;
        break;
    case MenuKind::Icon:
        out.kind = host::MenuEntryKind::Icon;
        break;
    case MenuKind::Predefined:
        out.kind = host::MenuEntryKind::Predefined;
        break;
    }
    // Every field is copied whatever the kind. Fields a kind does not use hold their defaults or
    // whatever the page set.
    out.text = text;
    out.enabled = enabled;
    out.checked = checked;
    out.accelerator = accelerator;
    out.icon = icon;
    out.action = action;
    out.about = about;
    // Recurses through the items. Depth is bounded by kMaxMenuLevels, while a submenu in several
    // places is expanded in full at each one.
    out.children = item_entries();
    return out;
}

std::vector<host::MenuEntry> MenuNode::item_entries() const {
    std::vector<host::MenuEntry> out;
    out.reserve(m_items.size());
    for (const auto& item : m_items) {
        out.push_back(item->entry());
    }
    return out;
}

} // namespace corvane::builtins
