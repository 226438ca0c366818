/*
 * Tests the command gate in two forms: the one main_command_gate builds from the program's
 * compiled tables, and small ones CommandGate::create builds from hand-made GateData. check_call
 * turns a command key, window label, web view label and call origin into a decision. That decision
 * is dispatch to the app table, dispatch to a plugin with the matching grants, or refusal with a
 * message. findGrants returns just the matching grants, while command_scope and global_scope look
 * up scope values. create is also checked to reject grants with invalid glob patterns, in either
 * table.
 */
#include "permissions/command_gate.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace corvane::permissions {
namespace {

using ::testing::ElementsAre;

// The remote origin matches no grant of the program's tables, whose grants are all local.
const CallOrigin kLocal = LocalOrigin{};
const CallOrigin kRemote = RemoteOrigin{"https://elsewhere.example/page"};
// The shape of every row of the program's allowed table.
const CommandGrant kMainGrant{LocalContext{}, {"main"}, {}, std::nullopt};

// A readable form of a decision, printed when an expectation fails.
std::string describe(const CallDecision& decision) {
    if (std::holds_alternative<DispatchToApp>(decision)) {
        return "app table";
    }
    if (const auto* plugin = std::get_if<DispatchToPlugin>(&decision)) {
        return "plugin '" + plugin->plugin + "' command '" + plugin->command + "' with " +
               std::to_string(plugin->grants.size()) + " grants";
    }
    return "refused: " + std::get<Refuse>(decision).message;
}

TEST(CommandGateTest, ChecksCallsAgainstTheProgramsTable) {
    struct Case {
        std::string_view key;
        std::string_view window;
        const CallOrigin& origin;
        CallDecision expected;
    };
    // The refusal expected for a key. The literal messages below show its form: `Command <key> not
    // allowed by ACL`.
    const auto refused = [](std::string_view key) { return Refuse{not_allowed_message(key)}; };
    // A plugin dispatch carrying the one grant each program row holds.
    const auto plugin = [](std::string name, std::string command) {
        return DispatchToPlugin{std::move(name), std::move(command), {kMainGrant}};
    };
    // The decision for kChannelFetchCommand: a plugin dispatch with no grants at all.
    const DispatchToPlugin fetch{"__TRELLIS_CHANNEL__", "fetch", {}};
    // Key matching is exact and case-sensitive, so `Main`, `Window`, `Title` and a trailing space
    // are all refused. The refusal repeats the key as given, hence the two spaces before `not`.
    const Case cases[] = {
        // Application commands: any window of the own origin, never another origin. An
        // unknown one goes to the table too, which answers that it has no such command.
        {"greet", "main", kLocal, DispatchToApp{}},
        {"greet", "settings", kLocal, DispatchToApp{}},
        {"greet", "main", kRemote, Refuse{"Command greet not allowed by ACL"}},
        {"foo", "main", kLocal, DispatchToApp{}},
        {"foo", "main", kRemote, Refuse{"Command foo not allowed by ACL"}},
        // Plugin commands: only listed keys, only from the own origin in window `main`.
        {"plugin:window|title", "main", kLocal, plugin("window", "title")},
        {"plugin:window|title", "main", kRemote, refused("plugin:window|title")},
        {"plugin:window|title", "settings", kLocal, refused("plugin:window|title")},
        {"plugin:window|title", "Main", kLocal, refused("plugin:window|title")},
        {"plugin:window|set_title", "main", kLocal,
         Refuse{"Command plugin:window|set_title not allowed by ACL"}},
        {"plugin:Window|title", "main", kLocal, refused("plugin:Window|title")},
        {"plugin:window|Title", "main", kLocal, refused("plugin:window|Title")},
        {"plugin:window|title ", "main", kLocal,
         Refuse{"Command plugin:window|title  not allowed by ACL"}},
        {"plugin:window", "main", kLocal, refused("plugin:window")},
        {"plugin:nosuch|x", "main", kLocal, Refuse{"Command plugin:nosuch|x not allowed by ACL"}},
        {"plugin:opener|open_path", "main", kLocal,
         Refuse{"Command plugin:opener|open_path not allowed by ACL"}},
        {"plugin:opener|open_url", "main", kLocal, plugin("opener", "open_url")},
        {"plugin:window|start_dragging", "main", kLocal, refused("plugin:window|start_dragging")},
        {"plugin:window|internal_toggle_maximize", "main", kLocal,
         plugin("window", "internal_toggle_maximize")},
        {"plugin:webview|create_webview_window", "main", kLocal,
         refused("plugin:webview|create_webview_window")},
        {"plugin:app|trellis_version", "main", kLocal, plugin("app", "trellis_version")},
        {"plugin:app|app_hide", "main", kLocal, refused("plugin:app|app_hide")},
        // Listed although no tray plugin runs: the bridge reports that plugin missing.
        {"plugin:tray|new", "main", kLocal, plugin("tray", "new")},
        {"plugin:tray|new", "main", kRemote, refused("plugin:tray|new")},
        // The channel-data fetch passes without grants from any page and window.
        {kChannelFetchCommand, "main", kRemote, fetch},
        {kChannelFetchCommand, "settings", kLocal, fetch},
    };
    const auto gate = main_command_gate();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "key '" << c.key << "' in window " << c.window
                                          << (is_local(c.origin) ? " (local)" : " (remote)"));
        // The web view label is empty here.
        const CallDecision decision = gate->check_call(c.key, c.window, "", c.origin);
        EXPECT_EQ(decision, c.expected) << describe(decision);
    }
}

TEST(CommandGateTest, WebviewLabelAloneDoesNotPassWhereNoWebviewPatternIsListed) {
    const auto gate = main_command_gate();
    // findGrants takes key, window, web view and origin. A web view labelled `main` does not stand
    // in for window `main`, yet any web view label passes once the window matches.
    EXPECT_FALSE(gate->findGrants("plugin:window|title", "settings", "main", kLocal));
    EXPECT_THAT(gate->findGrants("plugin:window|title", "main", "anything", kLocal).value(),
                ElementsAre(kMainGrant));
}

// A small gate with hand-made tables, for the matching rules the program's data does not
// exercise: remote grants, web view patterns, several grants per key and denials.
class CustomGateTest : public ::testing::Test {
protected:
    // Records a test failure and returns null when create rejects the data; callers then assert
    // the pointer.
    static std::shared_ptr<const CommandGate> make(GrantTable allowed, GrantTable denied) {
        GateData data;
        data.tables.allowed = std::move(allowed);
        data.tables.denied = std::move(denied);
        auto gate = CommandGate::create(std::move(data));
        EXPECT_TRUE(gate.has_value()) << gate.error();
        return gate ? *gate : nullptr;
    }

    const CommandGrant local_main{LocalContext{}, {"main"}, {}, std::nullopt};
    // `[0-9]` is one character and a pattern covers the whole label, so `tool-3` matches and
    // `tool-33` does not. Scope id 7 is used further down.
    const CommandGrant local_tools{LocalContext{}, {"tool-[0-9]"}, {}, std::uint64_t{7}};
    // Any window, but only pages whose URL matches the pattern.
    const CommandGrant remote_docs{
        RemoteContext{"https://docs.example/*"}, {"*"}, {}, std::nullopt};
    // With no window patterns, this grant matches by web view label alone.
    const CommandGrant webview_panel{LocalContext{}, {}, {"panel"}, std::nullopt};
};

TEST_F(CustomGateTest, KeepsMatchingGrantsInTableOrder) {
    const auto gate =
        make({{"plugin:x|run", {local_main, local_tools, remote_docs, webview_panel}}}, {});
    ASSERT_TRUE(gate);
    struct Case {
        std::string_view window;
        std::string_view webview;
        CallOrigin origin;
        std::optional<std::vector<CommandGrant>> expected;
    };
    const Case cases[] = {
        {"main", "", kLocal, std::vector{local_main}},
        {"tool-3", "", kLocal, std::vector{local_tools}},
        {"tool-33", "", kLocal, std::nullopt},
        {"main", "panel", kLocal, std::vector{local_main, webview_panel}},
        {"other", "panel", kLocal, std::vector{webview_panel}},
        {"main", "", RemoteOrigin{"https://docs.example/guide"}, std::vector{remote_docs}},
        {"main", "", RemoteOrigin{"https://docs.example.evil/"}, std::nullopt},
        {"main", "", RemoteOrigin{"http://docs.example/guide"}, std::nullopt},
        {"other", "", kLocal, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.window << " / " << c.webview);
        EXPECT_EQ(gate->findGrants("plugin:x|run", c.window, c.webview, c.origin), c.expected);
    }
    // An unknown key gives nullopt, the same as a key with no matching grant.
    EXPECT_EQ(gate->findGrants("plugin:x|other", "main", "", kLocal), std::nullopt);
    // check_call passes the matching grants on to the plugin, in order.
    EXPECT_EQ(gate->check_call("plugin:x|run", "main", "panel", kLocal),
              CallDecision(DispatchToPlugin{"x", "run", {local_main, webview_panel}}));
}

TEST_F(CustomGateTest, MatchingDenialRefusesWhatTheAllowedTableHolds) {
    struct Case {
        std::string_view name;
        GrantTable denied;
        bool refused;
    };
    // A denial refuses only when one of its grants matches the call's window and origin. A denial
    // for another key, another window or remote pages leaves the call alone.
    const Case cases[] = {
        {"same window", {{"plugin:x|run", {local_main}}}, true},
        {"any window", {{"plugin:x|run", {CommandGrant{LocalContext{}, {"*"}, {}, {}}}}}, true},
        {"other window", {{"plugin:x|run", {local_tools}}}, false},
        {"remote pages only", {{"plugin:x|run", {remote_docs}}}, false},
        {"other key", {{"plugin:x|stop", {local_main}}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto gate = make({{"plugin:x|run", {local_main}}}, c.denied);
        ASSERT_TRUE(gate);
        const CallDecision decision = gate->check_call("plugin:x|run", "main", "", kLocal);
        if (c.refused) {
            // With a matching denial, findGrants also gives nothing, although the allowed grant
            // matches.
            EXPECT_EQ(gate->findGrants("plugin:x|run", "main", "", kLocal), std::nullopt);
            EXPECT_EQ(decision, CallDecision(Refuse{"Command plugin:x|run not allowed by ACL"}));
        } else {
            EXPECT_EQ(decision, CallDecision(DispatchToPlugin{"x", "run", {local_main}}));
        }
    }
}

TEST_F(CustomGateTest, ApplicationThatDeclaresPermissionsHasItsCommandsChecked) {
    GateData data;
    // With app_permissions set, application commands go through the allowed table as plugin keys
    // do. A listed one passes only from its window, and an unlisted one is refused instead of
    // reaching the app table.
    data.app_permissions = true;
    data.tables.allowed = {{"greet", {local_main}}};
    auto made = CommandGate::create(std::move(data));
    ASSERT_TRUE(made.has_value());
    const auto& gate = *made;
    EXPECT_EQ(gate->check_call("greet", "main", "", kLocal), CallDecision(DispatchToApp{}));
    EXPECT_EQ(gate->check_call("greet", "other", "", kLocal),
              CallDecision(Refuse{"Command greet not allowed by ACL"}));
    EXPECT_EQ(gate->check_call("foo", "main", "", kLocal),
              CallDecision(Refuse{"Command foo not allowed by ACL"}));
}

TEST_F(CustomGateTest, CombinesTheCommandScopesGrantsName) {
    GateData data;
    data.tables.command_scopes = {
        {7, ScopeValues{{Json{{"path", "$HOME/*"}}}, {Json{{"path", "$HOME/.ssh/*"}}}}},
        {9, ScopeValues{{Json{{"path", "/tmp/*"}}}, {}}},
    };
    data.tables.global_scopes = {{"x", ScopeValues{{Json{{"url", "https://*"}}}, {}}}};
    auto made = CommandGate::create(std::move(data));
    ASSERT_TRUE(made.has_value());
    const auto& gate = *made;

    CommandGrant scope9 = local_main;
    scope9.scope_id = 9;
    CommandGrant unknown = local_main;
    unknown.scope_id = 42;
    const ScopeValues combined =
        gate->command_scope({scope9, local_main, local_tools, scope9, unknown});
    EXPECT_EQ(Json(combined.allow).dump(), R"([{"path":"/tmp/*"},{"path":"$HOME/*"}])");
    EXPECT_EQ(Json(combined.deny).dump(), R"([{"path":"$HOME/.ssh/*"}])");
    // A grant list with no scope id gives empty values.
    EXPECT_EQ(gate->command_scope({local_main}), ScopeValues{});

    ASSERT_NE(gate->global_scope("x"), nullptr);
    EXPECT_EQ(gate->global_scope("x")->allow.size(), 1u);
    // A plugin without a global scope gives null.
    EXPECT_EQ(gate->global_scope("y"), nullptr);
}

TEST(CommandGateCreateTest, RejectsInvalidPatterns) {
    struct Case {
        std::string_view name;
        CommandGrant grant;
    };
    const Case cases[] = {
        {"window", CommandGrant{LocalContext{}, {"main", "[main"}, {}, {}}},
        {"web view", CommandGrant{LocalContext{}, {"main"}, {"[z-a]"}, {}}},
        {"remote URL", CommandGrant{RemoteContext{"https://[x"}, {"main"}, {}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool in_denied : {false, true}) {
            GateData data;
            (in_denied ? data.tables.denied : data.tables.allowed)["plugin:x|run"] = {c.grant};
            auto gate = CommandGate::create(std::move(data));
            ASSERT_FALSE(gate.has_value());
            EXPECT_THAT(gate.error(), ::testing::HasSubstr("invalid glob pattern"));
        }
    }
}

} // namespace
} // namespace corvane::permissions
