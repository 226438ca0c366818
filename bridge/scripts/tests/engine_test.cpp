// The texts the native side writes into scripts, run in the engine's own JavaScript
// interpreter: literals must come back as the same text, and no event name or payload may
// change what the listen and emit scripts do.
#include <jsc/jsc.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/scripts/embedded_scripts.h"
#include "bridge/scripts/event_scripts.h"
#include "bridge/scripts/js_literal.h"
#include "bridge/scripts/page_scripts.h"
#include "bridge/scripts/plugin_scripts.h"

namespace corvane::page_scripts {
namespace {

// One JavaScript context whose global object also answers to `window`.
class Engine {
public:
    // Defines window as the global object, since the page scripts reach their globals through
    // window.
    Engine() : m_context(jsc_context_new()) { run("var window = globalThis;"); }
    ~Engine() { g_object_unref(m_context); }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Runs `source`; returns the exception's text, or nothing when it ran cleanly.
    std::string run(std::string_view source) {
        // Clears any earlier exception, so an exception found after evaluation belongs to this
        // source.
        jsc_context_clear_exception(m_context);
        JSCValue* value =
            jsc_context_evaluate(m_context, source.data(), static_cast<gssize>(source.size()));
        g_object_unref(value);
        JSCException* exception = jsc_context_get_exception(m_context);
        if (exception == nullptr) {
            return {};
        }
        // The tests compare this report text against an empty string.
        char* report = jsc_exception_report(exception);
        std::string text = report;
        g_free(report);
        return text;
    }

    // The JSON text of the value of `expression` (JSON.stringify).
    Json json(std::string_view expression) {
        // Goes through JSON.stringify so that results compare as JSON values on the native side.
        // The expression must give a value that serializes to valid JSON, or the parse fails.
        const std::string source = "JSON.stringify(" + std::string(expression) + ")";
        JSCValue* value = jsc_context_evaluate(m_context, source.c_str(), -1);
        char* text = jsc_value_to_string(value);
        g_object_unref(value);
        const Json result = Json::parse(text);
        g_free(text);
        return result;
    }

    // Sets the global `name` to the string with these UTF-8 bytes (NULs included).
    void set_string(const char* name, std::string_view utf8) {
        // The string is built from bytes with a length, so embedded NULs survive; the name
        // nul\0byte would be cut short as a C string.
        GBytes* bytes = g_bytes_new(utf8.data(), utf8.size());
        JSCValue* value = jsc_value_new_string_from_bytes(m_context, bytes);
        jsc_context_set_value(m_context, name, value);
        g_object_unref(value);
        g_bytes_unref(bytes);
    }

private:
    JSCContext* m_context;
};

using namespace std::string_view_literals;

TEST(EngineLiterals, StringLiteralsGiveBackTheirText) {
    std::string every_ascii;
    // Covers all 128 ASCII codes, including control characters and both quotes.
    for (int c = 0; c < 128; ++c) {
        every_ascii += static_cast<char>(c);
    }
    struct Case {
        std::string_view name;
        std::string text;
        std::string expected; // the text as a valid UTF-8 string
    };
    // Each expected text has every invalid byte as one U+FFFD; the bytes FF, C0 and AF give one
    // each.
    const Case cases[] = {
        {"every ASCII character", every_ascii, every_ascii},
        {"breaking out", "'); throw 1; (\"\\", "'); throw 1; (\"\\"},
        {"separators and non-Latin letters", "a\u2028b\u2029c\u4e8b\U0001F600",
         "a\u2028b\u2029c\u4e8b\U0001F600"},
        {"escape-looking text", R"(\u0041\x41\0)", R"(\u0041\x41\0)"},
        {"invalid UTF-8",
         "a\xFF\xC0\xAF"
         "b",
         "a\uFFFD\uFFFD\uFFFD"
         "b"},
    };
    Engine engine;
    for (const auto& c : cases) {
        // Each case is written in both quote styles, since js_string_literal escapes only the
        // chosen quote.
        for (const char quote : {'"', '\''}) {
            SCOPED_TRACE(std::string(c.name) + " in " + quote);
            // The expected value enters the engine as bytes rather than as a literal, so the
            // comparison does not depend on the code under test.
            engine.set_string("expected", c.expected);
            EXPECT_EQ(engine.run("if ((" + js_string_literal(c.text, quote) +
                                 ") !== expected) throw new Error('differs');"),
                      "");
        }
    }
}

TEST(EngineBootstrap, CreatesTheBridgeObjectOnlyWhenAbsent) {
    Engine fresh;
    ASSERT_EQ(fresh.run(embedded::bootstrap_js()), "");
    // The fresh bridge object has an empty plugins table, and its window property is not writable.
    EXPECT_EQ(fresh.json("[isTrellis, window.__TRELLIS_BRIDGE__, "
                         "Object.getOwnPropertyDescriptor(window, '__TRELLIS_BRIDGE__').writable]"),
              Json::parse(R"([true, {"plugins": {}}, false])"));

    Engine existing;
    ASSERT_EQ(
        existing.run("var before = { plugins: { mine: 1 } }; window.__TRELLIS_BRIDGE__ = before;"),
        "");
    // Run over an existing bridge object, the bootstrap keeps that object and its plugins.
    ASSERT_EQ(existing.run(embedded::bootstrap_js()), "");
    EXPECT_EQ(existing.json("[isTrellis, window.__TRELLIS_BRIDGE__ === before, before]"),
              Json::parse(R"([true, true, {"plugins": {"mine": 1}}])"));
}

// Names an event service could be handed; the name rule refuses most, but the scripts
// must hold anyway.
const std::string kHostileNames[] = {
    "trellis://resize",
    "",
    "a'b",
    "x'); globalThis.broken = true; ('",
    "\\",
    "\u2028",
    "__proto__",
    "constructor",
    "\u4e8b\u4ef6",
    std::string("nul\0byte", 8),
};

TEST(EngineEventScripts, ListenRecordsTheListenerWithItsFlags) {
    for (const auto& name : kHostileNames) {
        // Each hostile name runs in a fresh engine, so one name's tables cannot hide faults of
        // another.
        SCOPED_TRACE(name);
        Engine engine;
        const Json target = {{"kind", "Window"}, {"label", "main"}};
        // Two listeners for the same name must land in one per-name table.
        ASSERT_EQ(engine.run(listen_script(name, 7, target, 42)), "");
        ASSERT_EQ(engine.run(listen_script(name, 8, Json{{"kind", "Any"}}, 43)), "");
        engine.set_string("name", name);
        ASSERT_EQ(engine.run(R"(
            const tableName = '__internal_unstable_listeners_object_id__';
            const table = window[tableName];
            const events = table[name];
            var flags = {
              table: Object.getOwnPropertyDescriptor(window, tableName),
              events: Object.getOwnPropertyDescriptor(table, name),
              entry: Object.getOwnPropertyDescriptor(events, '7'),
              prototypes: [Object.getPrototypeOf(table), Object.getPrototypeOf(events)],
              ids: Object.getOwnPropertyNames(events),
              names: Object.getOwnPropertyNames(table).length,
              broken: globalThis.broken === true,
            };
            flags.table.value = flags.events.value = undefined;
        )"),
                  "");
        // Setting the descriptors' values to undefined in the script drops them from
        // JSON.stringify, so the descriptors compare with read_only alone.
        const Json flags = engine.json("flags");
        const Json read_only = {
            {"writable", false}, {"enumerable", false}, {"configurable", false}};
        EXPECT_EQ(flags["table"], read_only);
        EXPECT_EQ(flags["events"], read_only);
        // Only the entry is configurable; its value carries the target and the handler identifier.
        EXPECT_EQ(flags["entry"], (Json{{"value", {{"target", target}, {"handlerId", 42}}},
                                        {"writable", false},
                                        {"enumerable", false},
                                        {"configurable", true}}));
        // Both tables lack a prototype, so names such as __proto__ and constructor become own
        // keys.
        EXPECT_EQ(flags["prototypes"], (Json{nullptr, nullptr}));
        EXPECT_EQ(flags["ids"], (Json{"7", "8"}));
        // The table holds one name because the second listen adds to the first listen's entry.
        EXPECT_EQ(flags["names"], 1);
        EXPECT_EQ(flags["broken"], false);
    }
}

// The core bundle and the event plugin's script, which need no page to load; handlers are
// put into the callback table directly, since choosing random identifiers needs a page.
void load_event_scripts(Engine& engine) {
    // The invoke key is arbitrary here, since only the core bundle and the event plugin script
    // run, without the IPC script.
    const PageScripts scripts("k");
    ASSERT_EQ(engine.run(embedded::bootstrap_js()), "");
    ASSERT_EQ(engine.run(scripts.core_bundle()), "");
    // The plugin script runs wrapped, as for_webview lists it.
    ASSERT_EQ(engine.run(wrap_plugin_script(event_plugin_script())), "");
    // Handlers 42 and 43 record the listener id, event name and payload of each delivery.
    ASSERT_EQ(engine.run(R"(
        var received = [];
        window.__TRELLIS_BRIDGE__.callbacks.set(42, (e) => received.push([e.id, e.event, e.payload]));
        window.__TRELLIS_BRIDGE__.callbacks.set(43, (e) => received.push([e.id, e.event, e.payload]));
    )"),
              "");
}

TEST(EngineEventScripts, EmitDeliversNamesAndPayloadsUnchanged) {
    const Json payloads[] = {
        nullptr,
        Json{{"width", 1280}, {"height", 800}},
        "'); globalThis.broken = true; ('",
        "</script>\u2028\u2029\\",
        Json::parse(R"({"__proto__": {"broken": true}, "a": [1, {"__proto__": null}]})"),
        Json::array({1.5, -2, true, "x"}),
    };
    // Every name is paired with every payload, each pair in a fresh engine with the event scripts
    // loaded.
    for (const auto& name : kHostileNames) {
        for (const auto& payload : payloads) {
            SCOPED_TRACE(name + " with " + payload.dump());
            Engine engine;
            load_event_scripts(engine);
            ASSERT_EQ(engine.run(listen_script(name, 7, Json{{"kind", "Any"}}, 42)), "");
            ASSERT_EQ(engine.run(listen_script(name, 8, Json{{"kind", "Any"}}, 43)), "");
            const std::uint32_t ids[] = {8, 99, 7};
            ASSERT_EQ(engine.run(emit_script(name, payload, ids)), "");

            engine.set_string("name", name);
            ASSERT_EQ(engine.run(R"(
                var result = {
                  ids: received.map((r) => r[0]),
                  sameName: received.every((r) => r[1] === name),
                  payloads: received.map((r) => r[2]),
                  ownPrototypeKey: received.length > 0 && received[0][2] !== null &&
                      Object.prototype.hasOwnProperty.call(received[0][2], '__proto__'),
                  broken: globalThis.broken === true || ({}).broken === true,
                };
            )"),
                      "");
            const Json result = engine.json("result");
            // Listener 99 has no entry; the others get the event in the order of the ids.
            EXPECT_EQ(result["ids"], (Json{8, 7}));
            EXPECT_EQ(result["sameName"], true);
            // Both sides are compared after the same dump and parse, so only their JSON values
            // count.
            for (const auto& received : result["payloads"]) {
                EXPECT_EQ(nlohmann::json::parse(received.dump()),
                          nlohmann::json::parse(payload.dump()));
            }
            // A __proto__ key must arrive as an own property, which the JSON.parse form of
            // json_script_value gives; non-objects and null give false on both sides.
            EXPECT_EQ(result["ownPrototypeKey"], payload.contains("__proto__"));
            // Checks both the global and Object.prototype for a broken flag a name or payload
            // could set.
            EXPECT_EQ(result["broken"], false);
        }
    }
}

TEST(EngineEventScripts, UnregisteredListenersAndMissingDispatcher) {
    Engine engine;
    load_event_scripts(engine);
    ASSERT_EQ(engine.run(listen_script("ping", 1, Json{{"kind", "Any"}}, 42)), "");
    ASSERT_EQ(engine.run(listen_script("ping", 2, Json{{"kind", "Any"}}, 43)), "");
    // console.warn is captured. Unregistering an unknown name or id must neither throw nor warn,
    // as the single warning checked below shows.
    ASSERT_EQ(engine.run("var warnings = []; console.warn = (m) => warnings.push(String(m));"
                         "window.__TRELLIS_EVENT_PLUGIN__.unregisterListener('ping', 1);"
                         "window.__TRELLIS_EVENT_PLUGIN__.unregisterListener('pong', 1);"
                         "window.__TRELLIS_EVENT_PLUGIN__.unregisterListener('ping', 5);"),
              "");
    const std::uint32_t ids[] = {1, 2};
    ASSERT_EQ(engine.run(emit_script("ping", nullptr, ids)), "");
    // The entry stays; its handler is gone, so it gets the missing-callback warning.
    EXPECT_EQ(engine.json("received"), Json::parse(R"([[2, "ping", null]])"));
    const Json warnings = engine.json("warnings");
    ASSERT_EQ(warnings.size(), 1u);
    // The single warning names 42, the handler of the unregistered listener 1.
    EXPECT_NE(warnings[0].get<std::string>().find("42"), std::string::npos);

    // A document without the start-up scripts: the emit script does nothing.
    Engine bare;
    // Without the bridge object, the emit script must not throw.
    EXPECT_EQ(bare.run(emit_script("ping", nullptr, ids)), "");
}

} // namespace
} // namespace corvane::page_scripts
