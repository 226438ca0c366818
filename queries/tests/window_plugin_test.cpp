/*
 * Exercises the window plugin against a fake runtime: each test calls commands by name, with JSON
 * arguments and a calling window, and checks the JSON answer or the error text. The fixture
 * initialises the plugin with the shared test environment and adds two fake windows, "main" and
 * "other". Tests set fields on these fakes directly before each call. The helper window_call
 * parses the argument text and forwards it to call. call returns an Answer that says whether the
 * plugin handled the command, carries the reply, and records the answering thread. The last test
 * drives handle directly with its own responder to show that reads wait for the main thread to
 * pump.
 */
#include "queries/window_plugin.h"

#include <chrono>
#include <thread>

#include "queries/tests/query_test_env.h"

namespace corvane::queries {
namespace {

class WindowPluginTest : public QueryTest {
protected:
    // A failed initialisation aborts SetUp, so no test body runs against an uninitialised plugin.
    void SetUp() override {
        ASSERT_TRUE(plugin->initialize(env));
        main = runtime.add_window("main");
        other = runtime.add_window("other");
        // "other" gets its own title and scale factor, so a read from the wrong window shows up as
        // a wrong answer; "main" keeps the fake's defaults, which the tests expect to include the
        // title "Corvane".
        other->m_title = "Other";
        other->m_scale_factor = 2.0;
    }

    // args is JSON text parsed before the call; window_label is the calling page's window, the one
    // an absent or null label falls back to.
    Answer window_call(std::string command, const char* args = "{}",
                       std::string window_label = "main") {
        return call(*plugin, std::move(command), Json::parse(args), std::move(window_label));
    }

    // Each TEST_F builds a fresh fixture, so plugin and window state never carry over between
    // tests.
    std::unique_ptr<bridge::Plugin> plugin = make_window_plugin();
    std::shared_ptr<testing::FakeWindow> main;
    std::shared_ptr<testing::FakeWindow> other;
};

// Positions are negative and inner and outer values all differ, so a swapped reader or a lost sign
// changes the dumped text.
TEST_F(WindowPluginTest, ReadsTheCallingWindowInPhysicalPixels) {
    EXPECT_EQ(plugin->name(), "window");
    main->m_scale_factor = 1.5;
    main->m_inner_position = {-1912, 31};
    main->m_outer_position = {-1920, 0};
    main->m_inner_size = {1920, 1200};
    main->m_outer_size = {1936, 1240};
    // The cursor keeps fractional, negative coordinates, while positions and sizes come back as
    // integers.
    main->m_cursor = {10.5, -3.25};
    main->m_theme = host::SystemTheme::Dark;
    struct Case {
        const char* command;
        const char* answer;
    } cases[] = {
        {"title", R"("Corvane")"},
        {"scale_factor", "1.5"},
        {"inner_position", R"({"x":-1912,"y":31})"},
        {"outer_position", R"({"x":-1920,"y":0})"},
        {"inner_size", R"({"width":1920,"height":1200})"},
        {"outer_size", R"({"width":1936,"height":1240})"},
        {"cursor_position", R"({"x":10.5,"y":-3.25})"},
        {"theme", R"("dark")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // Absent, null and the explicit label all name the calling page's window.
        for (const char* args : {"{}", R"({"label":null})", R"({"label":"main"})"}) {
            SCOPED_TRACE(args);
            auto answer = window_call(c.command, args);
            EXPECT_TRUE(answer.handled);
            // Comparing dumped text also checks number form, such as 1.5 staying a number rather
            // than a string, and the key order x before y or width before height.
            EXPECT_EQ(answer.ok().dump(), c.answer);
        }
    }
    // Changing the theme shows the answer follows the window's current state rather than a fixed
    // value.
    main->m_theme = host::SystemTheme::Light;
    EXPECT_EQ(window_call("theme").ok(), "light");
}

// A table of pointers to members lets one loop set and read each flag through the same command
// name.
TEST_F(WindowPluginTest, EachFlagReadsItsOwnState) {
    struct Case {
        const char* command;
        bool testing::FakeWindow::*flag;
    } cases[] = {
        {"is_always_on_top", &testing::FakeWindow::m_always_on_top},
        {"is_closable", &testing::FakeWindow::m_closable},
        {"is_decorated", &testing::FakeWindow::m_decorated},
        {"is_enabled", &testing::FakeWindow::m_enabled},
        {"is_focused", &testing::FakeWindow::m_focused},
        {"is_fullscreen", &testing::FakeWindow::m_fullscreen},
        {"is_maximizable", &testing::FakeWindow::m_maximizable},
        {"is_maximized", &testing::FakeWindow::m_maximized},
        {"is_minimizable", &testing::FakeWindow::m_minimizable},
        {"is_minimized", &testing::FakeWindow::m_minimized},
        {"is_resizable", &testing::FakeWindow::m_resizable},
        {"is_visible", &testing::FakeWindow::m_visible},
    };
    auto set_all = [&](bool value) {
        for (const auto& c : cases) {
            (*main).*c.flag = value;
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // Only the flag under test differs from the rest, both ways round.
        for (bool value : {true, false}) {
            // For value true, every flag is first set false and then only this one set true, so a
            // command that read any other flag would answer false; the false pass checks the
            // opposite way.
            set_all(!value);
            (*main).*c.flag = value;
            EXPECT_EQ(window_call(c.command).ok(), Json(value));
        }
    }
}

TEST_F(WindowPluginTest, ALabelNamesAnotherWindowAndAnUnknownOneIsNotFound) {
    // A label overrides the calling window: the call comes from "main" but reads "other".
    EXPECT_EQ(window_call("title", R"({"label":"other"})").ok(), "Other");
    // With no label the calling window "other" is read, giving its scale factor of 2.0.
    EXPECT_EQ(window_call("scale_factor", "{}", "other").ok(), 2.0);
    EXPECT_EQ(window_call("title", R"({"label":"main"})", "other").ok(), "Corvane");

    // Every command with a window argument looks the window up, monitors included.
    for (const char* command : {"title",
                                "scale_factor",
                                "inner_position",
                                "outer_position",
                                "inner_size",
                                "outer_size",
                                "is_always_on_top",
                                "is_closable",
                                "is_decorated",
                                "is_enabled",
                                "is_focused",
                                "is_fullscreen",
                                "is_maximizable",
                                "is_maximized",
                                "is_minimizable",
                                "is_minimized",
                                "is_resizable",
                                "is_visible",
                                "theme",
                                "current_monitor",
                                "primary_monitor",
                                "available_monitors",
                                "cursor_position",
                                "internal_toggle_maximize"}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(window_call(command, R"({"label":"ghost"})").error(), "window not found");
        // Label lookup is case-sensitive: "Main" does not find "main".
        EXPECT_EQ(window_call(command, R"({"label":"Main"})").error(), "window not found");
        // A page whose window has gone away.
        EXPECT_EQ(window_call(command, "{}", "closed").error(), "window not found");
    }
    // x and y are supplied so argument decoding succeeds and only the lookup of the ghost window
    // fails.
    EXPECT_EQ(window_call("monitor_from_point", R"({"label":"ghost","x":0,"y":0})").error(),
              "window not found");
}

TEST_F(WindowPluginTest, ArgumentErrorsUseTheInvalidArgsText) {
    struct Case {
        const char* command;
        const char* args;
        const char* error;
    } cases[] = {
        {"title", R"({"label":5})",
         "invalid args `label` for command `title`: invalid type: integer `5`, expected a string"},
        {"is_maximized", R"({"label":["main"]})",
         "invalid args `label` for command `is_maximized`: invalid type: sequence, expected a "
         "string"},
        {"internal_toggle_maximize", R"({"label":false})",
         "invalid args `label` for command `internal_toggle_maximize`: invalid type: boolean "
         "`false`, expected a string"},
        {"monitor_from_point", R"({"y":1})",
         "invalid args `x` for command `monitor_from_point`: command monitor_from_point missing "
         "required key x"},
        {"monitor_from_point", R"({"x":1})",
         "invalid args `y` for command `monitor_from_point`: command monitor_from_point missing "
         "required key y"},
        {"monitor_from_point", R"({"x":"1","y":1})",
         "invalid args `x` for command `monitor_from_point`: invalid type: string \"1\", "
         "expected f64"},
        {"monitor_from_point", R"({"x":1,"y":null})",
         "invalid args `y` for command `monitor_from_point`: invalid type: unit value, expected "
         "f64"},
        // The label is decoded before the point.
        {"monitor_from_point", R"({"label":{},"x":"a"})",
         "invalid args `label` for command `monitor_from_point`: invalid type: map, expected a "
         "string"},
    };
    // Every case is still handled; the failure is reported as the answer's error, not by declining
    // the command.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        auto answer = window_call(c.command, c.args);
        EXPECT_TRUE(answer.handled);
        EXPECT_EQ(answer.error(), c.error);
    }
    // The toggle case failed while decoding its label, so the main window was never touched and
    // stays unmaximised.
    EXPECT_FALSE(main->m_maximized) << "a rejected toggle must not change the window";

    // A bytes payload instead of a JSON object fails on the first key the decoder asks for, the
    // label.
    auto bytes = call(*plugin, "inner_size", bridge::Bytes{1, 2});
    EXPECT_EQ(bytes.error(), "invalid args `label` for command `inner_size`: command inner_size "
                             "expected a value for key label but the IPC call used a bytes "
                             "payload");
}

TEST_F(WindowPluginTest, MonitorsKeepTheirKeyOrderAndNullWhenThereIsNone) {
    host::Monitor left;
    left.name = "DP-1";
    left.size = {2560, 1440};
    left.position = {-2560, 0};
    left.work_area_position = {-2560, 32};
    left.work_area_size = {2560, 1408};
    left.scale_factor = 1.25;
    host::Monitor right;
    right.size = {1920, 1080};
    right.work_area_size = {1920, 1050};
    // right is listed first, and the expected answers show it as the primary monitor and first in
    // available_monitors, which keeps this order.
    runtime.m_monitors = {right, left};
    // The current monitor comes from the window itself, not from its position.
    main->m_monitor = left;

    // The dumped key order is fixed: name, size, position, workArea, then scaleFactor.
    const std::string left_json =
        R"({"name":"DP-1","size":{"width":2560,"height":1440},"position":{"x":-2560,"y":0},)"
        R"("workArea":{"position":{"x":-2560,"y":32},"size":{"width":2560,"height":1408}},)"
        R"("scaleFactor":1.25})";
    // right leaves its name and positions unset; they dump as null and zeros, and its scale factor
    // as 1.0.
    const std::string right_json =
        R"({"name":null,"size":{"width":1920,"height":1080},"position":{"x":0,"y":0},)"
        R"("workArea":{"position":{"x":0,"y":0},"size":{"width":1920,"height":1050}},)"
        R"("scaleFactor":1.0})";
    // The point cases trace the monitor edges. (-1.5, 100) lies in left's x range -2560 up to 0.
    // (1919, 1079.5) lies inside right's 1920 by 1080. (1920, 0) sits on right's right edge and
    // gets null, so that edge is exclusive. (0, -0.5) lies above both monitors; its label only has
    // to name a real window.
    struct Case {
        const char* command;
        const char* args;
        std::string answer;
    } cases[] = {
        {"available_monitors", "{}", "[" + right_json + "," + left_json + "]"},
        {"primary_monitor", "{}", right_json},
        {"current_monitor", "{}", left_json},
        {"monitor_from_point", R"({"x":-1.5,"y":100})", left_json},
        {"monitor_from_point", R"({"x":1919,"y":1079.5})", right_json},
        {"monitor_from_point", R"({"x":1920,"y":0})", "null"},
        {"monitor_from_point", R"({"x":0,"y":-0.5,"label":"other"})", "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + c.args);
        EXPECT_EQ(window_call(c.command, c.args).ok().dump(), c.answer);
    }

    // With no monitors, the list is empty and the single-monitor reads are null rather than
    // errors.
    runtime.m_monitors.clear();
    main->m_monitor.reset();
    EXPECT_EQ(window_call("available_monitors").ok(), Json::array());
    EXPECT_EQ(window_call("primary_monitor").ok(), Json(nullptr));
    EXPECT_EQ(window_call("current_monitor").ok(), Json(nullptr));
}

TEST_F(WindowPluginTest, GetAllWindowsListsEveryLabelAndIgnoresArguments) {
    EXPECT_EQ(window_call("get_all_windows").ok(), Json::parse(R"(["main","other"])"));
    // An invalid label and a calling window that does not exist are both ignored: the answer is
    // still every label.
    EXPECT_EQ(window_call("get_all_windows", R"({"label":5})", "gone").ok(),
              Json::parse(R"(["main","other"])"));
}

// Each case gives the flags before the toggle and the expected maximised state after it. A
// non-resizable window is never changed, even when maximised. A resizable one is restored if
// maximised, or maximised only when maximizable.
TEST_F(WindowPluginTest, ToggleMaximizeFollowsResizableAndMaximizable) {
    struct Case {
        bool resizable;
        bool maximizable;
        bool maximized;
        bool maximized_after;
    } cases[] = {
        {true, true, false, true},  {true, true, true, false},   {true, false, false, false},
        {true, false, true, false}, {false, true, false, false}, {false, true, true, true},
        {false, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "resizable " << c.resizable << " maximizable "
                                          << c.maximizable << " maximized " << c.maximized);
        main->m_resizable = c.resizable;
        main->m_maximizable = c.maximizable;
        main->m_maximized = c.maximized;
        // The toggle answers null whether or not the window changed.
        EXPECT_EQ(window_call("internal_toggle_maximize").ok(), Json(nullptr));
        EXPECT_EQ(main->m_maximized, c.maximized_after);
    }

    // Twice in a row maximises and restores; the label picks the window that changes.
    main->m_resizable = main->m_maximizable = true;
    main->m_maximized = false;
    // The label picks "other" while the call comes from "main"; only "other" changes.
    window_call("internal_toggle_maximize", R"({"label":"other"})");
    EXPECT_TRUE(other->m_maximized);
    EXPECT_FALSE(main->m_maximized);
    window_call("internal_toggle_maximize", R"({"label":"other"})");
    EXPECT_FALSE(other->m_maximized);
}

// Names here include permitted but unserved ones, mutating commands, and case or whitespace
// variants of served names; the empty name must also fall through.
TEST_F(WindowPluginTest, UnservedNamesAreLeftUnhandledAndUnanswered) {
    for (const char* command : {"activity_name", "scene_identifier", "set_title", "maximize",
                                "start_dragging", "close", "Title", "title ", ""}) {
        SCOPED_TRACE(command);
        auto answer = window_call(command);
        EXPECT_FALSE(answer.handled);
        // Pending work is drained so that any reply queued for later would appear before the
        // check.
        runtime.run_pending();
        EXPECT_FALSE(answer.reply.has_value());
        // start_dragging must not reach the window's drag handling either.
        EXPECT_EQ(main->m_drag_starts, 0);
    }
}

TEST_F(WindowPluginTest, AnswersFromThePoolAfterReadingOnTheMainThread) {
    std::mutex mutex;
    std::optional<bridge::InvokeReply> reply;
    bridge::CommandCall c;
    c.command = "title";
    c.window_label = "main";
    // The responder may be called from a pool thread, so the reply is written and read under the
    // mutex.
    c.responder = bridge::Responder([&](bridge::InvokeReply r) {
        std::lock_guard lock(mutex);
        reply = std::move(r);
    });
    // handle returns at once; the reply comes later, after the main thread has run the read.
    ASSERT_TRUE(plugin->handle(c));
    // The read waits for the main thread: nothing is answered while it does not pump.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    {
        std::lock_guard lock(mutex);
        EXPECT_FALSE(reply.has_value());
    }
    // pump_until runs main-thread work until the predicate holds; the test stops if it returns
    // false.
    ASSERT_TRUE(runtime.pump_until([&] {
        std::lock_guard lock(mutex);
        return reply.has_value();
    }));

    auto answer = window_call("inner_size");
    // The reply must come from a pool thread, not the thread running the test, which pumps as the
    // main thread.
    EXPECT_NE(answer.thread, std::this_thread::get_id()) << "answered on the main thread";
}

} // namespace
} // namespace corvane::queries
