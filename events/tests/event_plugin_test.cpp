// The event plugin against the in-memory host: commands through `handle`, window events and
// close requests through the host's handlers, and the scripts evaluated in each web view.
#include "events/event_plugin.h"

#include <gtest/gtest.h>

#include <set>

#include "bridge/scripts/event_scripts.h"
#include "bridge/scripts/plugin_scripts.h"
#include "bridge/task_pool.h"
#include "config/app_context.h"
#include "tests/support/fake_host.h"

namespace corvane::events {
namespace {

using Kind = host::WindowEvent::Kind;

// Targets are written in tests as JSON text and parsed here, the form the commands receive.
Json addressee(const char* json) {
    return Json::parse(json);
}

// Builds the exact script the plugin must evaluate for a listen, so expectations compare whole
// script texts.
std::string listen_script(const char* event, std::uint32_t id, const char* target,
                          std::uint32_t handler) {
    return page_scripts::listen_script(event, id, addressee(target), handler);
}

// The expected emit script; the ids must be listed in the registry's record order for the
// comparison to hold.
std::string emit_script(const char* event, const Json& payload, std::vector<std::uint32_t> ids) {
    return page_scripts::emit_script(event, payload, ids);
}

class EventPluginTest : public ::testing::Test {
protected:
    // Filled in by the responder, possibly from a pool thread, so every read and write goes
    // through m_answer_mutex.
    struct Answer {
        bool handled = false;
        std::optional<bridge::InvokeReply> reply;

        Json ok() const {
            // Marks the test failed on a rejection or a missing reply, but still returns a value
            // so the test can go on.
            EXPECT_TRUE(reply && reply->ok) << (reply ? std::get<Json>(reply->body).dump() : "");
            return reply ? std::get<Json>(reply->body) : Json();
        }
        std::string error() const {
            EXPECT_TRUE(reply && !reply->ok);
            // Rejections carry a JSON string, so the error text is compared directly.
            return reply && !reply->ok ? std::get<Json>(reply->body).get<std::string>() : "";
        }
    };

    void SetUp() override {
        runtime.add_window("main");
        // The window and its only web view share the label main, which makes main a
        // single-web-view window for drag delivery.
        main = runtime.add_webview("main", "main", "http://127.0.0.1:47613/");
        // Initialising installs the window-event and close-request handlers on the fake runtime;
        // tests reach them through emit_window_event and request_close.
        ASSERT_TRUE(plugin->initialize(env));
    }

    // Starts a call as the bridge does, on the main thread; the answer comes later.
    std::shared_ptr<Answer> start(std::string command, bridge::InvokeBody body,
                                  std::string webview_label = "main") {
        auto answer = std::make_shared<Answer>();
        bridge::CommandCall call;
        call.command = std::move(command);
        call.body = std::move(body);
        call.window_label = "main";
        call.webview_label = std::move(webview_label);
        // The mutex is held by shared pointer, so the responder lambda keeps its own reference to
        // it.
        auto mutex = m_answer_mutex;
        call.responder = bridge::Responder([answer, mutex](bridge::InvokeReply reply) {
            std::lock_guard lock(*mutex);
            answer->reply = std::move(reply);
        });
        // handle only schedules pool work and returns at once; false means the command is not this
        // plugin's, and no reply will ever come.
        answer->handled = plugin->handle(call);
        return answer;
    }

    // Pumps the main thread until the call is answered.
    Answer finish(const std::shared_ptr<Answer>& answer) {
        // An unhandled call never gets a reply, so pumping for one would wait for nothing.
        if (answer->handled) {
            // Pumping runs the tasks the pool work posted to the main thread; without it,
            // on_main_thread would block the pool thread and no answer would arrive.
            EXPECT_TRUE(runtime.pump_until([&] {
                std::lock_guard lock(*m_answer_mutex);
                return answer->reply.has_value();
            }));
        }
        std::lock_guard lock(*m_answer_mutex);
        return *answer;
    }

    Answer call(std::string command, const char* args, std::string webview_label = "main") {
        return finish(start(std::move(command), Json::parse(args), std::move(webview_label)));
    }

    std::uint32_t listen(const char* event, const char* target, std::uint32_t handler,
                         std::string webview_label = "main") {
        Json args = {{"event", event}, {"target", addressee(target)}, {"handler", handler}};
        // ok() yields the new listener id the plugin answered.
        return finish(start("listen", args, std::move(webview_label))).ok().get<std::uint32_t>();
    }

    testing::FakeRuntime runtime;
    testing::FakeShell shell;
    config::AppContext context = config::build_app_context("http://127.0.0.1:47613/", nullptr, {});
    bridge::TaskPool pool;
    bridge::PluginEnv env{runtime, shell, context, pool};
    // A fresh plugin per test builds a fresh EventService on initialize, so each test's ids start
    // at 0.
    std::unique_ptr<bridge::Plugin> plugin = make_event_plugin();
    std::shared_ptr<testing::FakeWebview> main;
    std::shared_ptr<std::mutex> m_answer_mutex = std::make_shared<std::mutex>();
};

TEST_F(EventPluginTest, NameAndPageScript) {
    EXPECT_EQ(plugin->name(), "event");
    auto script = plugin->page_script();
    ASSERT_TRUE(script.has_value());
    EXPECT_EQ(script->source, page_scripts::event_plugin_script());
    EXPECT_TRUE(script->top_frame_only);
    // An unknown command is left unhandled rather than rejected.
    EXPECT_FALSE(start("emit_all", Json::object())->handled);
}

TEST_F(EventPluginTest, ListenRecordsInThePageThenAnswersTheNewId) {
    // Ids count up from 0 in call order when each call is finished before the next one starts.
    EXPECT_EQ(listen("ping", R"({"kind":"Any"})", 42), 0u);
    EXPECT_EQ(listen("ping", R"({"kind":"Window","label":"main"})", 7), 1u);
    // One listen script per call, evaluated before the id is answered, so the page already has the
    // entry when it learns the id.
    EXPECT_EQ(main->scripts(),
              (std::vector{listen_script("ping", 0, R"({"kind":"Any"})", 42),
                           listen_script("ping", 1, R"({"kind":"Window","label":"main"})", 7)}));

    main->clear_scripts();
    EXPECT_TRUE(call("emit", R"({"event":"ping"})").ok().is_null());
    // One script per web view carries all matching ids in record order; an absent payload travels
    // as null.
    EXPECT_EQ(main->scripts(), std::vector{emit_script("ping", nullptr, {0, 1})});
}

TEST_F(EventPluginTest, NamesFollowTheRule) {
    const char* rule = "Event name must include only alphanumeric characters, `-`, `/`, `:` "
                       "and `_`.";
    struct Case {
        const char* command;
        const char* args;
        std::string error; // empty: accepted
    };
    // Non-ASCII letters and the empty name pass the rule. A space or a dot is refused with the
    // invalid-args wrapper naming the key and the command.
    const Case cases[] = {
        {"listen", R"({"event":"a b","target":{"kind":"Any"},"handler":1})",
         std::string("invalid args `event` for command `listen`: ") + rule},
        {"listen", R"({"event":"событие","target":{"kind":"Any"},"handler":1})", ""},
        {"listen", R"({"event":"","target":{"kind":"Any"},"handler":1})", ""},
        {"unlisten", R"({"event":"a.b","eventId":1})",
         std::string("invalid args `event` for command `unlisten`: ") + rule},
        {"emit", R"({"event":"a b"})",
         std::string("invalid args `event` for command `emit`: ") + rule},
        {"emit_to", R"({"target":{"kind":"Any"},"event":"x y"})",
         std::string("invalid args `event` for command `emit_to`: ") + rule},
        {"emit", R"({"event":"事件"})", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.args);
        auto answer = call(c.command, c.args);
        ASSERT_TRUE(answer.handled);
        if (c.error.empty()) {
            answer.ok();
        } else {
            EXPECT_EQ(answer.error(), c.error);
        }
    }
}

TEST_F(EventPluginTest, ArgumentsAreDecodedInOrder) {
    struct Case {
        const char* command;
        const char* args;
        const char* error;
    };
    // Each row fails on the first bad argument. event is decoded before target, and target before
    // handler, but emit_to reads target first, so the bad name "a b" in the last row is never
    // reached.
    const Case cases[] = {
        {"listen", R"({"event":5,"target":"x","handler":-1})",
         "invalid args `event` for command `listen`: invalid type: integer `5`, expected a "
         "string"},
        {"listen", R"({"event":"a","target":"x","handler":-1})",
         "invalid args `target` for command `listen`: invalid type: string \"x\", expected an "
         "event addressee object"},
        {"listen", R"({"event":"a","target":{"kind":"Nobody"}})",
         "invalid args `target` for command `listen`: unknown variant `Nobody`, expected one of "
         "`Any`, `AnyLabel`, `App`, `Window`, `Webview`, `WebviewWindow`"},
        {"listen", R"({"event":"a","target":{"kind":"Any"}})",
         "invalid args `handler` for command `listen`: command listen missing required key "
         "handler"},
        {"listen", R"({"event":"a","target":{"kind":"Any"},"handler":4294967296})",
         "invalid args `handler` for command `listen`: invalid value: integer `4294967296`, "
         "expected u32"},
        {"unlisten", R"({"event":"a","eventId":"1"})",
         "invalid args `eventId` for command `unlisten`: invalid type: string \"1\", expected "
         "u32"},
        {"emit", R"({})",
         "invalid args `event` for command `emit`: command emit missing required key event"},
        {"emit_to", R"({"event":"a b","target":{"kind":"Window"}})",
         "invalid args `target` for command `emit_to`: missing field `label`"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.args);
        EXPECT_EQ(call(c.command, c.args).error(), c.error);
    }
    // A raw bytes body has no keys, so the very first required argument already fails.
    EXPECT_EQ(finish(start("listen", bridge::Bytes{1, 2})).error(),
              "invalid args `event` for command `listen`: command listen expected a value for key "
              "event but the IPC call used a bytes payload");
    EXPECT_TRUE(main->scripts().empty()); // no refused listen reached the page
}

TEST_F(EventPluginTest, EmitReachesEveryListenerOfEveryWebview) {
    runtime.add_window("other");
    auto side = runtime.add_webview("side", "other", "http://127.0.0.1:47613/side");
    listen("ping", R"({"kind":"Window","label":"main"})", 1);          // 0
    listen("pong", R"({"kind":"Any"})", 2);                            // 1
    listen("ping", R"({"kind":"App"})", 3);                            // 2
    listen("ping", R"({"kind":"Webview","label":"side"})", 4, "side"); // 3
    main->clear_scripts();
    side->clear_scripts();

    // The Window main, App and Webview side listeners all take an untargeted emit; the pong
    // listener is skipped by its event name.
    call("emit", R"({"event":"ping","payload":null})").ok();
    // main's records 0 and 2 and side's record 3 match; each web view receives only its own ids.
    EXPECT_EQ(main->scripts(), std::vector{emit_script("ping", nullptr, {0, 2})});
    EXPECT_EQ(side->scripts(), std::vector{emit_script("ping", nullptr, {3})});

    main->clear_scripts();
    side->clear_scripts();
    // A structured payload passes through unchanged as JSON.
    call("emit", R"({"event":"ping","payload":{"n":[1,"two"]}})").ok();
    EXPECT_EQ(main->scripts(),
              std::vector{emit_script("ping", Json::parse(R"({"n":[1,"two"]})"), {0, 2})});

    main->clear_scripts();
    side->clear_scripts();
    // An event nobody listens to evaluates nothing, and the emit still answers null.
    call("emit", R"({"event":"nobody"})").ok();
    EXPECT_TRUE(main->scripts().empty());
    EXPECT_TRUE(side->scripts().empty());
}

TEST_F(EventPluginTest, EmitToReachesTheMatchingTargetsOnly) {
    listen("ping", R"({"kind":"Window","label":"main"})", 1);        // 0: not for Webview main
    listen("ping", R"({"kind":"Webview","label":"main"})", 2);       // 1
    listen("ping", R"({"kind":"AnyLabel","label":"main"})", 3);      // 2
    listen("ping", R"({"kind":"Any"})", 4);                          // 3
    listen("ping", R"({"kind":"Webview","label":"other"})", 5);      // 4: another label
    listen("ping", R"({"kind":"WebviewWindow","label":"main"})", 6); // 5
    main->clear_scripts();

    struct Case {
        const char* target;
        std::vector<std::uint32_t> ids;
    };
    // A Webview or Window target reaches listeners of its own kind, AnyLabel listeners of that
    // label, and Any listeners. AnyLabel reaches every kind with that label. App reaches only Any.
    // Any ignores labels entirely.
    const Case cases[] = {
        {R"({"kind":"Webview","label":"main"})", {1, 2, 3}},
        {R"({"kind":"Window","label":"main"})", {0, 2, 3}},
        {R"({"kind":"AnyLabel","label":"main"})", {0, 1, 2, 3, 5}},
        {R"({"kind":"WebviewWindow","label":"main"})", {2, 3, 5}},
        {R"({"kind":"App"})", {3}},
        {R"({"kind":"Any"})", {0, 1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        main->clear_scripts();
        Json args = {{"target", addressee(c.target)}, {"event", "ping"}, {"payload", "hi"}};
        finish(start("emit_to", args)).ok();
        EXPECT_EQ(main->scripts(), std::vector{emit_script("ping", "hi", c.ids)});
    }
}

TEST_F(EventPluginTest, UnlistenStopsDeliveryWithoutTouchingThePage) {
    runtime.add_window("other");
    auto side = runtime.add_webview("side", "other", "http://127.0.0.1:47613/side");
    auto first = listen("ping", R"({"kind":"Any"})", 1);
    auto second = listen("ping", R"({"kind":"Any"})", 2);
    main->clear_scripts();

    // Another web view cannot remove this one's listeners; unknown ids are no error.
    EXPECT_TRUE(call("unlisten",
                     (R"({"event":"ping","eventId":)" + std::to_string(first) + "}").c_str(),
                     "side")
                    .ok()
                    .is_null());
    // An unknown id, and a known id under the wrong event name, both answer null without removing
    // anything.
    EXPECT_TRUE(call("unlisten", R"({"event":"ping","eventId":999})").ok().is_null());
    EXPECT_TRUE(
        call("unlisten", (R"({"event":"pong","eventId":)" + std::to_string(first) + "}").c_str())
            .ok()
            .is_null());
    call("emit", R"({"event":"ping"})").ok();
    EXPECT_EQ(main->scripts(), std::vector{emit_script("ping", nullptr, {first, second})});

    main->clear_scripts();
    // unlisten removes only the native record and sends no script, so the page's entry stays but
    // receives nothing more.
    call("unlisten", (R"({"event":"ping","eventId":)" + std::to_string(first) + "}").c_str()).ok();
    EXPECT_TRUE(main->scripts().empty()); // no script: the page keeps its own entry
    call("emit", R"({"event":"ping"})").ok();
    EXPECT_EQ(main->scripts(), std::vector{emit_script("ping", nullptr, {second})});

    main->clear_scripts();
    call("unlisten", (R"({"event":"ping","eventId":)" + std::to_string(second) + "}").c_str()).ok();
    call("emit", R"({"event":"ping"})").ok();
    // After the last record is removed, no web view is visited at all.
    EXPECT_TRUE(main->scripts().empty());
    EXPECT_TRUE(side->scripts().empty());
}

TEST_F(EventPluginTest, WindowEventsReachListenersOfTheWindowItself) {
    listen("trellis://resize", R"({"kind":"Window","label":"main"})", 1);      // 0
    listen("trellis://resize", R"({"kind":"AnyLabel","label":"main"})", 2);    // 1: not for resize
    listen("trellis://resize", R"({"kind":"Any"})", 3);                        // 2
    listen("trellis://drag-drop", R"({"kind":"AnyLabel","label":"main"})", 4); // 3
    listen("trellis://drag-drop", R"({"kind":"Window","label":"main"})", 5);   // 4
    listen("trellis://drag-drop", R"({"kind":"Webview","label":"main"})", 6);  // 5
    main->clear_scripts();

    host::WindowEvent resize{
        Kind::Resized, "main", {1000, 700}, {}, 1.0, host::SystemTheme::Light, {}};
    runtime.emit_window_event(resize);
    Json size = {{"width", 1000}, {"height", 700}};
    // For resize, the Window main and Any listeners receive it, but the AnyLabel main listener
    // does not.
    EXPECT_EQ(main->scripts(), std::vector{emit_script("trellis://resize", size, {0, 2})});

    main->clear_scripts();
    host::WindowEvent drop{Kind::DragDrop,           "main",        {}, {10, 20}, 1.0,
                           host::SystemTheme::Light, {"/tmp/f.txt"}};
    // main holds one web view of its own label, the condition is_single_webview_window checks, so
    // this drop takes the wider delivery.
    runtime.emit_window_event(drop);
    Json payload = {{"paths", {"/tmp/f.txt"}}, {"position", {{"x", 10.0}, {"y", 20.0}}}};
    // Drags go to every listener of the label.
    EXPECT_EQ(main->scripts(), std::vector{emit_script("trellis://drag-drop", payload, {3, 4, 5})});
}

TEST_F(EventPluginTest, CloseRequestIsKeptOpenOnlyByListenersOfTheWindowItself) {
    struct Case {
        const char* target;
        bool keeps_open;
        bool receives;
    };
    // keeps_open and receives vary independently: Any receives without keeping the window open,
    // while AnyLabel does neither.
    const Case cases[] = {
        {R"({"kind":"Window","label":"main"})", true, true},
        {R"({"kind":"WebviewWindow","label":"main"})", true, true},
        {R"({"kind":"Any"})", false, true},
        // The close request is addressed to the window itself, which an AnyLabel listener
        // does not name.
        {R"({"kind":"AnyLabel","label":"main"})", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        // A fresh document per case: its records start empty.
        runtime.emit_window_event(host::WindowEvent{
            Kind::DocumentReplaced, "main", {}, {}, 1.0, host::SystemTheme::Light, {}, "main"});
        // Ids keep rising across cases because the plugin is shared, so the expected script uses
        // the returned id.
        auto id = listen("trellis://close-requested", c.target, 9);
        main->clear_scripts();
        // Compared with the handler's keep-open answer: only a Window or WebviewWindow listener
        // for main makes it true.
        EXPECT_EQ(runtime.request_close("main"), c.keeps_open);
        // Delivered whether or not the window stays open, with payload null.
        std::vector<std::string> expected;
        if (c.receives) {
            expected.push_back(emit_script("trellis://close-requested", nullptr, {id}));
        }
        // When no listener receives the event, no script at all is evaluated.
        EXPECT_EQ(main->scripts(), expected);
    }
}

TEST_F(EventPluginTest, CloseWithoutListenersClosesAndEvaluatesNothing) {
    // A longer name is not the close event: names match exactly, not by prefix.
    listen("trellis://close-requested-later", R"({"kind":"Window","label":"main"})", 1);
    main->clear_scripts();
    EXPECT_FALSE(runtime.request_close("main"));
    EXPECT_TRUE(main->scripts().empty());
}

TEST_F(EventPluginTest, ReplacedDocumentForgetsItsListeners) {
    listen("trellis://close-requested", R"({"kind":"Window","label":"main"})", 1);
    listen("ping", R"({"kind":"Any"})", 2);
    main->clear_scripts();

    runtime.emit_window_event(host::WindowEvent{
        Kind::DocumentReplaced, "main", {}, {}, 1.0, host::SystemTheme::Light, {}, "main"});
    // The old document's Window main listener was forgotten, so nothing holds the close back.
    EXPECT_FALSE(runtime.request_close("main"));
    call("emit", R"({"event":"ping"})").ok();
    EXPECT_TRUE(main->scripts().empty());

    // The new document's own listeners work as usual.
    auto id = listen("ping", R"({"kind":"Any"})", 3);
    main->clear_scripts();
    call("emit", R"({"event":"ping"})").ok();
    EXPECT_EQ(main->scripts(), std::vector{emit_script("ping", nullptr, {id})});
}

TEST_F(EventPluginTest, ListenOfAReplacedDocumentRecordsNothing) {
    // The call leaves the old document; the new one is committed before its script runs.
    auto pending = start("listen", Json::parse(R"({"event":"trellis://close-requested",
        "target":{"kind":"Window","label":"main"},"handler":1})"));
    // The listen's main-thread step only runs when finish pumps, after this replacement, so it
    // finds a newer document than the one read in handle.
    runtime.emit_window_event(host::WindowEvent{
        Kind::DocumentReplaced, "main", {}, {}, 1.0, host::SystemTheme::Light, {}, "main"});
    EXPECT_EQ(finish(pending).error(), "webview not found");
    // The document check comes before the listen script, so the page never received an entry.
    EXPECT_TRUE(main->scripts().empty());
    EXPECT_FALSE(runtime.request_close("main"));
}

TEST_F(EventPluginTest, ListenFromAnUnknownWebviewFails) {
    Json args = {{"event", "ping"}, {"target", {{"kind", "Any"}}}, {"handler", 1u}};
    // document_of gives 0 for an unknown label both times, so the document check passes;
    // runtime.webview then finds nothing, and the call is refused.
    EXPECT_EQ(finish(start("listen", args, "gone")).error(), "webview not found");
}

TEST_F(EventPluginTest, ConcurrentListensGetDistinctIds) {
    std::vector<std::shared_ptr<Answer>> pending;
    // All 64 calls are started before any is finished, so pool threads draw ids concurrently.
    for (int i = 0; i < 64; ++i) {
        Json args = {{"event", "ping"},
                     {"target", {{"kind", "Any"}}},
                     {"handler", static_cast<std::uint32_t>(i)}};
        pending.push_back(start("listen", args));
    }
    std::set<std::uint32_t> ids;
    for (auto& answer : pending) {
        ids.insert(finish(answer).ok().get<std::uint32_t>());
    }
    // fetch_add hands out distinct ids, and 64 draws starting at 0 end at 63.
    EXPECT_EQ(ids.size(), 64u);
    EXPECT_EQ(*ids.rbegin(), 63u);
    main->clear_scripts();
    call("emit", R"({"event":"ping"})").ok();
    // All 64 of main's records for ping go out in a single emit script.
    ASSERT_EQ(main->scripts().size(), 1u);
}

} // namespace
} // namespace corvane::events
