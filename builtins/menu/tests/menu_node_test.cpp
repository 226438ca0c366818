#include "builtins/menu/menu_node.h"

#include <gtest/gtest.h>

namespace corvane::builtins {
namespace {

using NodePtr = std::shared_ptr<MenuNode>;

NodePtr item(std::string id, MenuKind kind = MenuKind::Item) {
    return std::make_shared<MenuNode>(kind, std::move(id));
}

std::vector<std::string> ids(const MenuNode& menu) {
    std::vector<std::string> out;
    for (const auto& i : menu.items()) {
        out.push_back(i->id);
    }
    return out;
}

TEST(MenuNode, InsertsAtEveryPosition) {
    struct Case {
        std::size_t position;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {0, {"x", "y", "a", "b", "c"}},
        {1, {"a", "x", "y", "b", "c"}},
        {3, {"a", "b", "c", "x", "y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        MenuNode menu(MenuKind::Menu, "m");
        ASSERT_TRUE(menu.insert(0, {item("a"), item("b"), item("c", MenuKind::Check)}));
        ASSERT_TRUE(menu.insert(c.position, {item("x"), item("y", MenuKind::Submenu)}));
        EXPECT_EQ(ids(menu), c.expected);
    }
}

TEST(MenuNode, RefusesWhatWouldBreakTheTree) {
    auto menu = item("m", MenuKind::Menu);
    auto sub = item("s", MenuKind::Submenu);
    auto inner = item("i", MenuKind::Submenu);
    ASSERT_TRUE(menu->insert(0, {sub}));
    ASSERT_TRUE(sub->insert(0, {inner, item("a")}));

    struct Case {
        std::string what;
        NodePtr target;
        std::size_t position;
        NodePtr added;
        std::string error;
    };
    const Case cases[] = {
        {"past the end", sub, 3, item("z"),
         "menu error: position 3 is out of range for a menu of 2 items"},
        {"a Menu as an item", sub, 0, item("m2", MenuKind::Menu),
         "menu error: a Menu cannot be an item of another menu; use a Submenu"},
        {"a submenu into itself", sub, 0, sub, "menu error: a submenu cannot be put inside itself"},
        {"a submenu below itself", inner, 0, sub,
         "menu error: a submenu cannot be put inside itself"},
        {"an item into an item", menu->items()[0]->items()[1], 0, item("z"),
         "menu error: a MenuItem holds no items"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto before = ids(*c.target);
        auto put = c.target->insert(c.position, {item("ok"), c.added});
        ASSERT_FALSE(put.has_value());
        EXPECT_EQ(put.error(), c.error);
        EXPECT_EQ(ids(*c.target), before) << "nothing was inserted";
    }
}

TEST(MenuNode, RemovesByPositionAndByItem) {
    MenuNode menu(MenuKind::Submenu, "s");
    auto b = item("b");
    ASSERT_TRUE(menu.insert(0, {item("a"), b, item("c"), b}));

    auto out = menu.remove_at(4);
    ASSERT_FALSE(out.has_value());
    EXPECT_EQ(out.error(), "menu error: position 4 is out of range for a menu of 4 items");

    auto removed = menu.remove_at(0);
    ASSERT_TRUE(removed.has_value());
    EXPECT_EQ((*removed)->id, "a");
    EXPECT_EQ(ids(menu), (std::vector<std::string>{"b", "c", "b"}));

    ASSERT_TRUE(menu.remove(*b)); // the first occurrence only
    EXPECT_EQ(ids(menu), (std::vector<std::string>{"c", "b"}));

    auto stranger = item("z");
    auto missing = menu.remove(*stranger);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), "menu error: the item is not in this menu");
}

TEST(MenuNode, FindsDepthFirstAndDescribesItselfForTheHost) {
    auto menu = item("m", MenuKind::Menu);
    auto sub = item("s", MenuKind::Submenu);
    sub->text = "&File";
    auto check = item("c", MenuKind::Check);
    check->checked = true;
    check->enabled = false;
    ASSERT_TRUE(sub->insert(0, {check}));
    ASSERT_TRUE(menu->insert(0, {sub, item("after")}));

    EXPECT_EQ(menu->find("c"), check);
    EXPECT_EQ(menu->find("nope"), nullptr);
    EXPECT_TRUE(menu->reaches(*check));
    EXPECT_FALSE(check->reaches(*menu));

    auto entries = menu->item_entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].kind, host::MenuEntryKind::Submenu);
    EXPECT_EQ(entries[0].text, "&File");
    ASSERT_EQ(entries[0].children.size(), 1u);
    EXPECT_EQ(entries[0].children[0].key, check->key());
    EXPECT_EQ(entries[0].children[0].kind, host::MenuEntryKind::Check);
    EXPECT_TRUE(entries[0].children[0].checked);
    EXPECT_FALSE(entries[0].children[0].enabled);
    EXPECT_NE(entries[0].key, entries[0].children[0].key);
}

} // namespace
} // namespace corvane::builtins
