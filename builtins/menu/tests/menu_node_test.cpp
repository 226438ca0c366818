/*
 * Exercises `MenuNode`, the tree model behind menus, on its own, with no plugin or host. The tests
 * cover insertion at positions, refusals that would corrupt the tree, removal, depth-first lookup,
 * conversion to host entries, the nesting limit and the saturating count of shown items. Two
 * helpers support them: one builds fresh nodes by id, the other reads back a menu's child ids in
 * order, so each test can compare whole sequences.
 */
#include "builtins/menu/menu_node.h"

#include <gtest/gtest.h>

namespace corvane::builtins {
namespace {

using NodePtr = std::shared_ptr<MenuNode>;

// Each call makes a new shared node, so two calls with the same id give two distinct nodes.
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
        // A single insert places a whole vector at one position. Case 3 shows that a position
        // equal to the current size appends.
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
    // `sub` holds `inner` and `a`, so it has 2 items and position 3 is past the end. Putting `sub`
    // into `inner` would make `sub` its own descendant. The last target,
    // `menu->items()[0]->items()[1]`, is the plain item `a`.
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
        // A valid `ok` item goes in ahead of each bad one. The unchanged ids afterwards therefore
        // prove the insert is all-or-nothing: the good item is not kept when a later one is
        // refused.
        auto put = c.target->insert(c.position, {item("ok"), c.added});
        ASSERT_FALSE(put.has_value());
        EXPECT_EQ(put.error(), c.error);
        EXPECT_EQ(ids(*c.target), before) << "nothing was inserted";
    }
}

TEST(MenuNode, RemovesByPositionAndByItem) {
    MenuNode menu(MenuKind::Submenu, "s");
    auto b = item("b");
    // The same node `b` appears twice in one menu, which insert allows. With 4 items, valid
    // positions run 0 to 3, so `remove_at(4)` fails.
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

    // `find` searches depth-first into submenus and returns the shared node itself, so the
    // comparison is pointer equality. `reaches` is true only from an ancestor down to a
    // descendant.
    EXPECT_EQ(menu->find("c"), check);
    EXPECT_EQ(menu->find("nope"), nullptr);
    EXPECT_TRUE(menu->reaches(*check));
    EXPECT_FALSE(check->reaches(*menu));

    // `item_entries` describes only the children, nested by their own children. Each entry carries
    // the node's `key()`, which the test shows differs between a submenu and its child.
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

TEST(MenuNode, NestingStaysWithinItsLevelsFromAboveAndBelow) {
    // A chain of kMaxMenuLevels submenus, built from the top down and from the bottom up.
    auto top = item("top", MenuKind::Menu);
    NodePtr bottom = top;
    // Together with `top` at level 1, this builds `s2` to `s32`, so `bottom` sits at level
    // `kMaxMenuLevels`. That is 32, as the error text shows.
    for (int level = 2; level <= kMaxMenuLevels; ++level) {
        auto sub = item("s" + std::to_string(level), MenuKind::Submenu);
        ASSERT_TRUE(bottom->insert(0, {sub})) << level;
        bottom = sub;
    }
    const std::string too_deep = "menu error: menus nest at most 32 levels deep";
    // An item still fits at the bottom; one more submenu does not, nor a chain of two.
    EXPECT_TRUE(bottom->insert(0, {item("leaf")}));
    auto one_more = bottom->insert(0, {item("extra", MenuKind::Submenu)});
    ASSERT_FALSE(one_more.has_value());
    EXPECT_EQ(one_more.error(), too_deep);

    // A chain of two cannot go in one level higher either.
    auto pair = item("p1", MenuKind::Submenu);
    ASSERT_TRUE(pair->insert(0, {item("p2", MenuKind::Submenu)}));
    NodePtr above_bottom = top;
    // Starting from `top`, 30 steps down the first-child chain land on `s31`. Placing the
    // two-level `pair` there would put `p1` at level 32 and `p2` at 33. The depth check therefore
    // counts levels below the inserted node, not only the node itself.
    for (int level = 2; level < kMaxMenuLevels; ++level) {
        above_bottom = above_bottom->items()[0];
    }
    auto pair_in = above_bottom->insert(0, {pair});
    ASSERT_FALSE(pair_in.has_value());
    EXPECT_EQ(pair_in.error(), too_deep);

    // Taken out of the top menu, the chain is one level shorter: the bottom takes a submenu.
    ASSERT_TRUE(top->remove_at(0));
    EXPECT_TRUE(bottom->insert(0, {item("extra", MenuKind::Submenu)}));
}

TEST(MenuNode, ShownItemsCountEverySubmenuWhereverItAppears) {
    auto shared = item("shared", MenuKind::Submenu);
    ASSERT_TRUE(shared->insert(0, {item("a"), item("b")}));
    auto menu = item("m", MenuKind::Menu);
    ASSERT_TRUE(menu->insert(0, {shared, item("c"), shared}));
    // `shared` counts once per appearance: 2 × (1 for itself + 2 items) + 1 for `c` = 7. The
    // counting node itself is not included.
    EXPECT_EQ(menu->shown_items(), 7u); // 2 x (the submenu and its 2 items) + c

    // Doubling at every level grows fast; the count saturates instead of wrapping.
    NodePtr level = item("l0", MenuKind::Submenu);
    ASSERT_TRUE(level->insert(0, {item("x")}));
    // Each level holds the previous level twice, so the count roughly doubles at every step: each
    // level's count is 2 × (1 + the previous level's). Twenty-nine levels pass the limit, and
    // `shown_items` stops at `kMaxShownItems + 1`. `find` still returns `x` through the shared
    // subtrees.
    for (int i = 1; i < 30; ++i) {
        auto next = item("l" + std::to_string(i), MenuKind::Submenu);
        ASSERT_TRUE(next->insert(0, {level, level}));
        level = next;
    }
    EXPECT_EQ(level->shown_items(), kMaxShownItems + 1);
    EXPECT_EQ(level->find("x")->id, "x");
}

} // namespace
} // namespace corvane::builtins
