#include "builtins/menu/menu_node.h"

#include <algorithm>
#include <array>
#include <atomic>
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
    for (const auto& item : items) {
        if (item->kind() == MenuKind::Menu) {
            return std::unexpected(
                menu_error("a Menu cannot be an item of another menu; use a Submenu"));
        }
        if (item->reaches(*this)) {
            return std::unexpected(menu_error("a submenu cannot be put inside itself"));
        }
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
    auto removed = std::move(m_items[position]);
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(position));
    return removed;
}

std::expected<void, std::string> MenuNode::remove(const MenuNode& item) {
    if (!holds_items()) {
        return std::unexpected(
            menu_error("a " + std::string(menu_kind_name(m_kind)) + " holds no items"));
    }
    auto it = std::ranges::find_if(m_items, [&](const auto& i) { return i.get() == &item; });
    if (it == m_items.end()) {
        return std::unexpected(menu_error("the item is not in this menu"));
    }
    m_items.erase(it);
    return {};
}

std::shared_ptr<MenuNode> MenuNode::find(std::string_view wanted) const {
    for (const auto& item : m_items) {
        if (item->id == wanted) {
            return item;
        }
        if (auto found = item->find(wanted)) {
            return found;
        }
    }
    return nullptr;
}

bool MenuNode::reaches(const MenuNode& node) const {
    if (this == &node) {
        return true;
    }
    return std::ranges::any_of(m_items, [&](const auto& item) { return item->reaches(node); });
}

host::MenuEntry MenuNode::entry() const {
    host::MenuEntry out;
    out.key = m_key;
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
    out.text = text;
    out.enabled = enabled;
    out.checked = checked;
    out.accelerator = accelerator;
    out.icon = icon;
    out.action = action;
    out.about = about;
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
