// The menu group against the in-memory host: commands, their replies and error texts, what
// the windows are asked to show, and activations reaching the page's channel.
#include "builtins/menu/menu_plugin.h"

#include <gtest/gtest.h>

#include "bridge/reply_script.h"
#include "bridge/staged_reply_table.h"
#include "bridge/task_pool.h"
#include "builtins/image/image_plugin.h"
#include "builtins/resources/resources_plugin.h"
#include "builtins/testing/recorded_call.h"
#include "config/app_context.h"
#include "tests/support/fake_host.h"

namespace corvane::builtins {
namespace {

using test_support::RecordedCall;

// The fixture registers one window and one webview, both labelled `main`, with the fake runtime.
// The menu, image and resources plugins share one `ResourceTable`, so image ids and
// `resources|close` act on the same numbering the menu commands use. `m_table` is declared before
// the plugins so it exists when they are made.
class MenuPluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_window = m_runtime.add_window("main");
        m_webview = m_runtime.add_webview("main", "main", "https://app.corvane.com/");
        bridge::PluginEnv env{m_runtime, m_shell, m_context, m_pool};
        // `ASSERT` in `SetUp` aborts the test if any plugin fails to initialise. No command is
        // sent until all three are ready.
        for (auto* plugin : {m_menus.get(), m_images.get(), m_resources.get()}) {
            ASSERT_TRUE(plugin->initialize(env).has_value());
        }
    }

    // Fills in the labels, webview and staging table that a page call from window `main` carries.
    // `EXPECT_TRUE` on `handle` checks only that the plugin claims the command; whether the reply
    // is ok or an error is read afterwards.
    RecordedCall call(bridge::Plugin& plugin, const std::string& command, Json body) {
        RecordedCall c(command, std::move(body));
        c.call.window_label = "main";
        c.call.webview_label = "main";
        c.call.webview = m_webview;
        c.call.staging = m_staging;
        EXPECT_TRUE(plugin.handle(c.call)) << command;
        return c;
    }
    RecordedCall menu(const std::string& command, Json body) {
        return call(*m_menus, command, std::move(body));
    }
    Json ok(const std::string& command, Json body) {
        return menu(command, std::move(body)).ok_json();
    }
    Json error(const std::string& command, Json body) {
        return menu(command, std::move(body)).error();
    }

    // Makes a node; returns its rid.
    ResourceId make(const std::string& kind, Json options = Json::object(),
                    Json handler = nullptr) {
        Json reply = ok("new", {{"kind", kind}, {"options", options}, {"handler", handler}});
        EXPECT_TRUE(reply.is_array() && reply.size() == 2) << reply.dump();
        return reply.is_array() ? reply[0].get<ResourceId>() : 0;
    }

    std::vector<std::string> item_ids(ResourceId rid) {
        std::vector<std::string> out;
        // Uses the `items` command and keeps only each child's text id.
        for (const Json& item : ok("items", {{"rid", rid}})) {
            out.push_back(item["id"].get<std::string>());
        }
        return out;
    }

    testing::FakeRuntime m_runtime;
    testing::FakeShell m_shell;
    config::AppContext m_context =
        config::build_app_context("https://app.corvane.com/", nullptr, std::nullopt);
    bridge::TaskPool m_pool;
    std::shared_ptr<ResourceTable> m_table = std::make_shared<ResourceTable>();
    std::unique_ptr<bridge::Plugin> m_menus = make_menu_plugin(m_table);
    std::unique_ptr<bridge::Plugin> m_images = make_image_plugin(m_table);
    std::unique_ptr<bridge::Plugin> m_resources = make_resources_plugin(m_table);
    std::shared_ptr<testing::FakeWindow> m_window;
    std::shared_ptr<testing::FakeWebview> m_webview;
    std::shared_ptr<bridge::StagedReplyTable> m_staging =
        std::make_shared<bridge::StagedReplyTable>();
};

TEST_F(MenuPluginTest, NewHandsOutIdsFromTheSharedTable) {
    // An image takes id 1 in the shared table; menus follow it.
    Json image =
        call(*m_images, "new", {{"rgba", Json::array({1, 2, 3, 4})}, {"width", 1}, {"height", 1}})
            .ok_json();
    // The image takes rid 1, so menu nodes start at 2. A node made without an `id` option gets its
    // rid as its text id, here "2". A given id such as "beta" is kept instead.
    EXPECT_EQ(image, Json(1));
    EXPECT_EQ(ok("new", {{"kind", "MenuItem"}, {"options", {{"text", "Open"}}}}),
              Json::parse(R"([2, "2"])"));
    EXPECT_EQ(ok("new", {{"kind", "CheckMenuItem"}, {"options", {{"id", "beta"}}}}),
              Json::parse(R"([3, "beta"])"));
    // A menu with inline items: every node made gets an id, the inline ones after it.
    Json menu = ok("new", Json::parse(R"({"kind": "Menu", "options": {"items": [
        2, {"kind": "Submenu", "text": "Sub", "items": [3]}]}})"));
    EXPECT_EQ(menu, Json::parse(R"([4, "4"])"));
    EXPECT_EQ(ok("items", {{"rid", 4}}), Json::parse(R"([
        {"rid": 2, "id": "2", "kind": "MenuItem"},
        {"rid": 5, "id": "5", "kind": "Submenu"}])"));
    // `get` finds "beta" inside the inline submenu by a depth-first search; an unknown id gives
    // null.
    EXPECT_EQ(ok("get", {{"rid", 4}, {"id", "beta"}}),
              Json::parse(R"({"rid": 3, "id": "beta", "kind": "CheckMenuItem"})"));
    EXPECT_EQ(ok("get", {{"rid", 4}, {"id", "nope"}}), Json(nullptr));
}

TEST_F(MenuPluginTest, AppendPrependInsertAndRemoveKeepTheOrder) {
    ResourceId sub = make("Submenu");
    ResourceId a = make("MenuItem", {{"id", "a"}});
    ResourceId b = make("MenuItem", {{"id", "b"}});
    ResourceId c = make("MenuItem", {{"id", "c"}});
    ResourceId d = make("Predefined", {{"id", "d"}, {"item", "Separator"}});

    EXPECT_EQ(ok("append", {{"rid", sub}, {"items", {b}}}), Json(nullptr));
    EXPECT_EQ(ok("prepend", {{"rid", sub}, {"items", {a}}}), Json(nullptr));
    EXPECT_EQ(
        ok("append", {{"rid", sub}, {"items", Json::array({Json::array({d, "Predefined"})})}}),
        Json(nullptr));
    // Position 2 in `[a, b, d]` places `c` just before `d`.
    EXPECT_EQ(ok("insert", {{"rid", sub}, {"items", {c}}, {"position", 2}}), Json(nullptr));
    EXPECT_EQ(item_ids(sub), (std::vector<std::string>{"a", "b", "c", "d"}));

    // `remove_at` replies with the removed node's descriptor. `b` has rid 3 because `sub` was made
    // first as rid 1.
    EXPECT_EQ(ok("remove_at", {{"rid", sub}, {"position", 1}}),
              Json::parse(R"({"rid": 3, "id": "b", "kind": "MenuItem"})"));
    EXPECT_EQ(ok("remove", {{"rid", sub}, {"item", d}}), Json(nullptr));
    EXPECT_EQ(item_ids(sub), (std::vector<std::string>{"a", "c"}));
}

TEST_F(MenuPluginTest, ModelAndArgumentErrorsHaveTheirTexts) {
    // `sub` holds one inline item, which makes the out-of-range texts below read "of 1 items".
    ResourceId sub = make("Submenu", {{"items", Json::array({{{"kind", "MenuItem"}}})}});
    ResourceId menu = make("Menu");
    ResourceId item = make("MenuItem");
    ResourceId stray = make("MenuItem");
    ResourceId image =
        call(*m_images, "new", {{"rgba", Json::array({0, 0, 0, 0})}, {"width", 1}, {"height", 1}})
            .ok_json()
            .get<ResourceId>();
    struct Case {
        std::string command;
        Json body;
        std::string error;
    };
    // Three families of text appear. Model errors start with "menu error:". Ids that are unknown,
    // closed or not menu nodes give the resource-id text. Bad arguments name the key and the
    // command. An image id lives in the same table, yet it is refused as a menu target, and a menu
    // item id is refused as an icon.
    const Case cases[] = {
        {"remove_at",
         {{"rid", sub}, {"position", 1}},
         "menu error: position 1 is out of range for a menu of 1 items"},
        {"insert",
         {{"rid", sub}, {"items", {item}}, {"position", 5}},
         "menu error: position 5 is out of range for a menu of 1 items"},
        {"remove", {{"rid", sub}, {"item", stray}}, "menu error: the item is not in this menu"},
        {"append",
         {{"rid", sub}, {"items", {menu}}},
         "menu error: a Menu cannot be an item of another menu; use a Submenu"},
        {"append",
         {{"rid", sub}, {"items", {sub}}},
         "menu error: a submenu cannot be put inside itself"},
        {"set_checked",
         {{"rid", item}, {"checked", true}},
         "menu error: `set_checked` does not apply to a MenuItem"},
        {"text", {{"rid", menu}}, "menu error: `text` does not apply to a Menu"},
        {"items", {{"rid", item}}, "menu error: `items` does not apply to a MenuItem"},
        {"set_as_window_menu",
         {{"rid", sub}},
         "menu error: `set_as_window_menu` does not apply to a Submenu"},
        {"set_accelerator",
         {{"rid", item}, {"accelerator", "Ctrl+Nope"}},
         "menu error: invalid accelerator `Ctrl+Nope`: unknown key `Nope`"},
        {"append",
         {{"rid", image}, {"items", {item}}},
         "The resource id " + std::to_string(image) + " is invalid."},
        {"set_icon",
         {{"rid", make("IconMenuItem")}, {"icon", item}},
         "The resource id " + std::to_string(item) + " is invalid."},
        {"text", {{"rid", 999}}, "The resource id 999 is invalid."},
        {"text", Json::object(),
         "invalid args `rid` for command `text`: command text missing required key rid"},
        {"set_enabled",
         {{"rid", item}, {"enabled", "yes"}},
         "invalid args `enabled` for command `set_enabled`: invalid type: string \"yes\", "
         "expected a boolean"},
        {"new",
         {{"kind", "Toolbar"}},
         "invalid args `kind` for command `new`: unknown menu kind `Toolbar`, expected one of "
         "Menu, Submenu, MenuItem, CheckMenuItem, IconMenuItem, Predefined"},
        {"new",
         {{"kind", "MenuItem"}, {"options", {{"text", 5}}}},
         "invalid args `options` for command `new`: field `text`: invalid type: integer `5`, "
         "expected a string"},
        {"new",
         {{"kind", "Predefined"}, {"options", {{"item", "Teleport"}}}},
         "invalid args `options` for command `new`: field `item`: unknown predefined item "
         "`Teleport`"},
        {"new",
         {{"kind", "MenuItem"}, {"handler", 5}},
         "invalid args `handler` for command `new`: invalid channel value `integer`, expected a "
         "string in the `__CHANNEL__:ID` format"},
        {"popup", {{"rid", sub}, {"window", "other"}}, "window not found"},
        {"popup",
         {{"rid", sub}, {"at", {{"x", 1}}}},
         "invalid args `at` for command `popup`: expected a map with the numbers `x` and `y`"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command + " " + c.body.dump());
        EXPECT_EQ(error(c.command, c.body), Json(c.error));
    }
    // A failed `new` leaves nothing behind in the table.
    std::size_t before = m_table->size();
    // The inline MenuItem is created before rid 999 is found invalid. The unchanged table size
    // shows that node was dropped again.
    EXPECT_TRUE(error("new", {{"kind", "Menu"},
                              {"options", {{"items", Json::array({{{"kind", "MenuItem"}}, 999})}}}})
                    .is_string());
    EXPECT_EQ(m_table->size(), before);
}

TEST_F(MenuPluginTest, AClosedIdGivesTheResourceIdText) {
    ResourceId menu = make("Menu");
    ResourceId item = make("MenuItem", {{"id", "kept"}});
    ok("append", {{"rid", menu}, {"items", {item}}});
    EXPECT_EQ(call(*m_resources, "close", {{"rid", menu}}).ok_json(), Json(nullptr));
    // The body carries `items` too, so `append` fails on the closed rid rather than on a missing
    // argument.
    for (std::string command : {"items", "append", "set_as_window_menu", "popup"}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(error(command, {{"rid", menu}, {"items", {item}}}),
                  Json("The resource id " + std::to_string(menu) + " is invalid."));
    }
    // An item closed while a menu still holds it comes back under a new id.
    ResourceId holder = make("Menu", {{"items", {item}}});
    ok("append", {{"rid", holder}, {"items", Json::array()}});
    call(*m_resources, "close", {{"rid", item}}).ok_json();
    Json listed = ok("items", {{"rid", holder}});
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["id"], "kept");
    EXPECT_NE(listed[0]["rid"], Json(item));
    EXPECT_EQ(ok("text", {{"rid", listed[0]["rid"]}}), Json(""));
}

TEST_F(MenuPluginTest, StateReadsAndChangesReachTheWindowAtOnce) {
    ResourceId check = make("CheckMenuItem", {{"text", "Beta"}, {"checked", true}});
    ResourceId item = make("MenuItem", {{"text", "Alpha"}, {"accelerator", "CmdOrCtrl+K"}});
    ResourceId sub = make("Submenu", {{"text", "&File"}, {"items", {item, check}}});
    ResourceId menu = make("Menu", {{"items", {sub}}});

    EXPECT_FALSE(m_window->m_menu.has_value()) << "no bar until a page asks for one";
    EXPECT_EQ(ok("set_as_window_menu", {{"rid", menu}}), Json(nullptr));
    ASSERT_TRUE(m_window->m_menu.has_value());
    ASSERT_EQ(m_window->m_menu->size(), 1u);
    const host::MenuEntry& file = m_window->m_menu->front();
    EXPECT_EQ(file.text, "&File");
    ASSERT_EQ(file.children.size(), 2u);
    EXPECT_EQ(file.children[0].text, "Alpha");
    EXPECT_EQ(file.children[0].accelerator,
              (host::MenuAccelerator{true, false, false, false, "K"}));
    EXPECT_TRUE(file.children[1].checked);
    // The host keys are captured now so the same entries can be found after the changes.
    const std::uint64_t check_key = file.children[1].key;
    const std::uint64_t item_key = file.children[0].key;

    EXPECT_EQ(ok("is_checked", {{"rid", check}}), Json(true));
    ok("set_checked", {{"rid", check}, {"checked", false}});
    EXPECT_EQ(ok("is_checked", {{"rid", check}}), Json(false));
    EXPECT_FALSE(m_window->shown_entry(check_key)->checked);

    ok("set_text", {{"rid", item}, {"text", "Renamed"}});
    ok("set_enabled", {{"rid", item}, {"enabled", false}});
    ok("set_accelerator", {{"rid", item}, {"accelerator", nullptr}});
    EXPECT_EQ(ok("text", {{"rid", item}}), Json("Renamed"));
    EXPECT_EQ(ok("is_enabled", {{"rid", item}}), Json(false));
    const host::MenuEntry* shown = m_window->shown_entry(item_key);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text, "Renamed");
    EXPECT_FALSE(shown->enabled);
    EXPECT_FALSE(shown->accelerator.has_value());
    // `m_menu_sets` counts whole-menu sets on the window. State changes patch the shown entry
    // found by key, while removing an item sets the whole menu again.
    EXPECT_EQ(m_window->m_menu_sets, 1) << "state changes update in place";

    // A structural change in a shown menu shows the new structure.
    ok("remove_at", {{"rid", sub}, {"position", 0}});
    ASSERT_EQ(m_window->m_menu->front().children.size(), 1u);
    EXPECT_EQ(m_window->m_menu_sets, 2);

    // The previous window menu comes back from the next call.
    ResourceId other = make("Menu", {{"id", "other"}});
    // The reply is the descriptor of the menu that was the window menu before; only its rid is
    // checked.
    EXPECT_EQ(ok("set_as_window_menu", {{"rid", other}})["rid"], Json(menu));
}

TEST_F(MenuPluginTest, IconsComeFromImageIds) {
    // A 2×1 image has 8 RGBA bytes, and the shown entry carries its width and exactly those bytes.
    ResourceId image =
        call(*m_images, "new",
             {{"rgba", Json::array({255, 0, 0, 255, 0, 255, 0, 255})}, {"width", 2}, {"height", 1}})
            .ok_json()
            .get<ResourceId>();
    ResourceId icon = make("IconMenuItem", {{"text", "Red"}, {"icon", image}});
    ResourceId menu = make("Menu", {{"items", {icon}}});
    // With no window menu set, the app menu is what the window shows.
    ok("set_as_app_menu", {{"rid", menu}});
    ASSERT_TRUE(m_window->m_menu.has_value());
    const host::MenuEntry& entry = m_window->m_menu->front();
    ASSERT_TRUE(entry.icon.has_value());
    EXPECT_EQ(entry.icon->width, 2u);
    EXPECT_EQ(*entry.icon->rgba, (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 255, 0, 255}));

    ok("set_icon", {{"rid", icon}, {"icon", nullptr}});
    EXPECT_FALSE(m_window->shown_entry(entry.key)->icon.has_value());
}

TEST_F(MenuPluginTest, TheWindowMenuWinsOverTheAppMenu) {
    ResourceId app =
        make("Menu", {{"items", Json::array({{{"kind", "MenuItem"}, {"text", "A"}}})}});
    ResourceId own =
        make("Menu", {{"items", Json::array({{{"kind", "MenuItem"}, {"text", "W"}}})}});
    EXPECT_EQ(ok("set_as_app_menu", {{"rid", app}}), Json(nullptr));
    EXPECT_EQ(m_window->m_menu->front().text, "A");
    // Setting a window menu replies with the menu the window showed before, here the app menu.
    // Making `own` the app menu too replies with the previous app menu, `app`, and the window
    // keeps its own menu `W`.
    EXPECT_EQ(ok("set_as_window_menu", {{"rid", own}})["rid"], Json(app));
    EXPECT_EQ(ok("set_as_app_menu", {{"rid", own}})["rid"], Json(app));
    EXPECT_EQ(m_window->m_menu->front().text, "W");
}

TEST_F(MenuPluginTest, ActivationReachesTheChannelWithTheItemId) {
    // The handler's channel number is 42, and each activation sends the item's text id as a JSON
    // string, numbered 0, then 1.
    ResourceId check = make("CheckMenuItem", {{"id", "beta"}}, "__CHANNEL__:42");
    ResourceId menu = make("Menu", {{"items", {check}}});
    ok("set_as_window_menu", {{"rid", menu}});
    const std::uint64_t key = m_window->m_menu->front().key;

    // Clearing earlier scripts makes index 0 the activation's script. The delivery is awaited
    // rather than assumed to happen during `activate_menu_entry`.
    m_webview->clear_scripts();
    m_runtime.activate_menu_entry("main", key);
    ASSERT_TRUE(m_webview->wait_for_scripts(1));
    EXPECT_EQ(m_webview->scripts().front(),
              bridge::run_callback_script(42, bridge::channel_message_value("\"beta\"", 0)));
    // The user's toggle is the model's state, and every shown copy follows it.
    EXPECT_EQ(ok("is_checked", {{"rid", check}}), Json(true));
    EXPECT_TRUE(m_window->shown_entry(key)->checked);

    m_runtime.activate_menu_entry("main", key);
    ASSERT_TRUE(m_webview->wait_for_scripts(2));
    EXPECT_EQ(m_webview->scripts()[1],
              bridge::run_callback_script(42, bridge::channel_message_value("\"beta\"", 1)));
    EXPECT_EQ(ok("is_checked", {{"rid", check}}), Json(false));
}

TEST_F(MenuPluginTest, PopupOpensInTheWindowAtThePosition) {
    ResourceId menu =
        make("Menu", {{"items", Json::array({{{"kind", "MenuItem"}, {"text", "P"}}})}});
    EXPECT_EQ(ok("popup", {{"rid", menu}, {"at", {{"x", 200}, {"y", 150.5}}}}), Json(nullptr));
    // Without `window`, the popup opens in the calling window `main`. Without `at`, the position
    // is left unset for the host.
    EXPECT_EQ(ok("popup", {{"rid", menu}, {"window", "main"}}), Json(nullptr));
    ASSERT_EQ(m_window->m_popups.size(), 2u);
    EXPECT_EQ(m_window->m_popups[0].position, (host::MenuPosition{200, 150.5}));
    EXPECT_EQ(m_window->m_popups[0].entries.front().text, "P");
    EXPECT_FALSE(m_window->m_popups[1].position.has_value());
}

TEST_F(MenuPluginTest, DefaultMenuAndPredefinedItems) {
    Json made = ok("create_default", Json::object());
    ResourceId menu = made[0].get<ResourceId>();
    std::vector<std::string> texts;
    for (const Json& sub : ok("items", {{"rid", menu}})) {
        texts.push_back(ok("text", {{"rid", sub["rid"]}}).get<std::string>());
    }
    // `create_default` builds five submenus, whose texts are read back one at a time through
    // `items` and `text`.
    EXPECT_EQ(texts, (std::vector<std::string>{"&File", "&Edit", "&View", "&Window", "&Help"}));
    ok("set_as_window_menu", {{"rid", menu}});
    const host::MenuEntry& edit = (*m_window->m_menu)[1];
    ASSERT_EQ(edit.children.size(), 8u);
    // In the Edit submenu the fifth entry is the predefined Copy, carrying its own text and a
    // Ctrl-like+C accelerator.
    EXPECT_EQ(edit.children[4].action, host::PredefinedMenuAction::Copy);
    EXPECT_EQ(edit.children[4].text, "Copy");
    EXPECT_EQ(edit.children[4].accelerator,
              (host::MenuAccelerator{true, false, false, false, "C"}));
    const host::MenuEntry& about = (*m_window->m_menu)[4].children.at(0);
    ASSERT_TRUE(about.about.has_value());
    // The default About item takes its name from the app context's product name. A custom About
    // with a name shows "About " followed by that name.
    EXPECT_EQ(about.about->name, m_context.settings.product_name);

    ResourceId custom =
        make("Predefined", {{"item", {{"About", {{"name", "Other"}, {"authors", {"Ann"}}}}}}});
    EXPECT_EQ(ok("text", {{"rid", custom}}), Json("About Other"));
    // Predefined items have no enabled state; the two for another desktop do nothing here.
    EXPECT_EQ(error("set_enabled", {{"rid", custom}, {"enabled", false}}),
              Json("menu error: `set_enabled` does not apply to a Predefined"));
    ResourceId sub = (ok("items", {{"rid", menu}}))[0]["rid"].get<ResourceId>();
    // Both nsapp commands accept a Submenu and reply null in this host; a Menu is refused.
    EXPECT_EQ(ok("set_as_windows_menu_for_nsapp", {{"rid", sub}}), Json(nullptr));
    EXPECT_EQ(ok("set_as_help_menu_for_nsapp", {{"rid", sub}}), Json(nullptr));
    EXPECT_EQ(error("set_as_help_menu_for_nsapp", {{"rid", menu}}),
              Json("menu error: `set_as_help_menu_for_nsapp` does not apply to a Menu"));
}

TEST_F(MenuPluginTest, MenusTooBigToShowAreRefusedAndLeftAsTheyWere) {
    // 99 items under a submenu, then the submenu 100 times: over 10000 shown items.
    Json items = Json::array();
    for (int i = 0; i < 99; ++i) {
        items.push_back({{"kind", "MenuItem"}});
    }
    ResourceId big = make("Submenu", {{"items", items}});
    ResourceId shown = make("Menu", {{"items", Json::array({big})}});
    ok("set_as_window_menu", {{"rid", shown}});
    const std::string too_many = "menu error: a shown menu holds at most 10000 items in all";
    EXPECT_EQ(error("append", {{"rid", shown}, {"items", Json(std::vector<ResourceId>(100, big))}}),
              Json(too_many));
    EXPECT_EQ(ok("items", {{"rid", shown}}).size(), 1u) << "the failed append was undone";
    // The refused append is rolled back, and the window was never sent a new menu, so
    // `m_menu_sets` stays 1.
    EXPECT_EQ(m_window->m_menu_sets, 1);

    // Building an oversized menu that is not shown succeeds. The limit is applied only when it is
    // shown as a window menu or as a popup.
    ResourceId hidden = make("Menu", {{"items", Json(std::vector<ResourceId>(101, big))}});
    EXPECT_EQ(error("set_as_window_menu", {{"rid", hidden}}), Json(too_many));
    EXPECT_EQ(error("popup", {{"rid", hidden}}), Json(too_many));
    EXPECT_TRUE(m_window->m_popups.empty());
}

TEST_F(MenuPluginTest, AnAboutWebsiteIsAWebAddress) {
    Json about = {{"kind", "Predefined"},
                  {"options", {{"item", {{"About", {{"website", "file:///etc/passwd"}}}}}}}};
    // An About `website` must be an http or https address: a file address is refused at `new`, and
    // an https address is accepted.
    EXPECT_EQ(error("new", about),
              Json("invalid args `options` for command `new`: field `item`: About `website` must "
                   "be an http or https address"));
    about["options"]["item"]["About"]["website"] = "https://corvane.com/";
    EXPECT_TRUE(ok("new", about).is_array());
}

TEST_F(MenuPluginTest, UnknownCommandsAreNotHandled) {
    RecordedCall c("teleport", Json::object());
    // A command outside the group makes `handle` return false instead of replying with an error.
    EXPECT_FALSE(m_menus->handle(c.call));
}

} // namespace
} // namespace corvane::builtins
