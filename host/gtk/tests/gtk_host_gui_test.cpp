// The GTK host in a real window: run inside a display session by the end-to-end harness
// (tests/e2e/test_host.py), which serves the page and provides the desktop stand-ins.
#include "host/gtk/gtk_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <gdk/gdkx.h>

#include "config/json.h"
#include "host/gtk/gtk_window.h"

namespace corvane::host::gtk {
namespace {

using namespace std::chrono_literals;

// An unset variable reads as an empty string rather than building a string from a null pointer. A
// missing harness setting then shows up as a failed comparison.
std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// A missing or unreadable file gives an empty list, since the stream fails its first getline. The
// file checks below poll on this until lines appear.
std::vector<std::string> file_lines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Runs xdotool with `moves` on a thread of its own, so the main loop keeps turning while
// the X server carries them out.
class Xdotool {
public:
    // The thread starts at once and std::system blocks it until xdotool exits. The exit status is
    // stored before m_done is raised.
    explicit Xdotool(std::string moves) : m_moves(std::move(moves)) {
        m_thread = std::thread([this] {
            m_status = std::system(("xdotool " + m_moves).c_str());
            m_done = true;
        });
    }
    // Joining here means an Xdotool never outlives its thread. A test that stops waiting still
    // blocks at scope end until the command finishes.
    ~Xdotool() { m_thread.join(); }
    bool done() const { return m_done; }
    int status() const { return m_status; }

private:
    std::string m_moves;
    // These are atomics because the main thread polls them while the worker thread writes them.
    // m_status stays -1 until the command returns.
    std::atomic<bool> m_done{false};
    std::atomic<int> m_status{-1};
    std::thread m_thread;
};

// Empty parts are kept: a separator at either end, or two in a row, yields empty strings. For
// example, "10,20" split on ',' gives {"10", "20"}.
std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : text) {
        if (c == sep) {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    // The text after the last separator is pushed here, which is why an empty input still yields
    // one element.
    parts.push_back(part);
    return parts;
}

// Holds one message the page posted: the web view's label, the document address, and the body
// parsed as JSON.
struct Message {
    std::string label;
    std::string document_url;
    Json body;
};

class GtkHostGui : public ::testing::Test {
protected:
    // One runtime serves the whole suite. Every window event of every window is appended to
    // s_events for the tests to search.
    static void SetUpTestSuite() {
        auto made = GtkRuntime::create();
        ASSERT_TRUE(made.has_value()) << made.error();
        s_runtime = std::move(*made);
        s_runtime->set_window_event_handler(
            [](const WindowEvent& event) { s_events.push_back(event); });
    }

    // Clearing the events and the close handler keeps one test's leftovers from satisfying another
    // test's waits.
    void SetUp() override {
        ASSERT_TRUE(s_runtime);
        s_events.clear();
        s_runtime->set_close_request_handler(nullptr);
    }

    // Runs the main loop until `done` holds; false after `timeout`.
    static bool pump_until(const std::function<bool()>& done,
                           std::chrono::milliseconds timeout = 30s) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        // This 20 ms repeating timeout makes the blocking iteration below wake regularly. done()
        // and the deadline are then checked even when nothing else happens.
        guint wake = g_timeout_add(
            20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
        bool held = false;
        // held keeps the last answer of done(), so a condition met on the final check counts even
        // at the deadline.
        while (!(held = done()) && std::chrono::steady_clock::now() < deadline) {
            g_main_context_iteration(nullptr, TRUE);
        }
        // Removing the wake source keeps it from lingering into later pumps.
        g_source_remove(wake);
        return held;
    }

    static void pump_for(std::chrono::milliseconds span) {
        auto end = std::chrono::steady_clock::now() + span;
        // The condition watches only the clock. The timeout is one second longer, so the timeout
        // never ends the pump first.
        pump_until([&] { return std::chrono::steady_clock::now() >= end; }, span + 1s);
    }

    // Opens window `label` on the host test page; messages and requests are recorded.
    void open(const std::string& label, ProtocolHandler ipc = nullptr,
              std::vector<StartupScript> scripts = {}) {
        // Starts from the main window settings, which supply the size and title the state test
        // expects; only the label changes.
        config::WindowSettings settings = config::main_window_settings();
        settings.label = label;
        WindowCreation creation;
        // The page's address comes from the harness through the environment.
        creation.url = env("CORVANE_HOST_TEST_PAGE");
        creation.identifier = "com.corvane.app";
        creation.webview.scripts = std::move(scripts);
        creation.webview.ipc_handler = std::move(ipc);
        // Each message's text is parsed as JSON when it arrives. m_messages belongs to the fixture
        // object, so it starts empty in each test.
        creation.webview.message_handler = [this](const std::string& webview,
                                                  const std::string& url, std::string text) {
            m_messages.push_back(Message{webview, url, Json::parse(text)});
        };
        // Creation only starts the load. Callers wait for the page's "loaded" message before using
        // the window.
        auto made = s_runtime->create_window(settings, std::move(creation));
        ASSERT_TRUE(made.has_value()) << made.error();
    }

    // The value of the first message of `kind`; fails the test when none comes.
    std::optional<Message> wait_message(const std::string& kind,
                                        std::chrono::milliseconds timeout = 30s) {
        std::optional<Message> found;
        // Every check scans all messages from the start, so a message that arrived before the wait
        // began is still found. The result is empty on timeout, and callers assert on it.
        pump_until(
            [&] {
                for (const Message& m : m_messages) {
                    // value() with a default accepts bodies that have no kind field.
                    if (m.body.value("kind", "") == kind) {
                        found = m;
                        return true;
                    }
                }
                return false;
            },
            timeout);
        return found;
    }

    static GtkWindow* gtk_window_of(const std::string& label) {
        auto window = s_runtime->window(label);
        // The cast reaches members specific to GTK. A missing window, or a Window of another type,
        // gives null.
        auto* host = dynamic_cast<GtkHostWindow*>(window.get());
        return host != nullptr ? host->widget() : nullptr;
    }

    static void destroy(const std::string& label) {
        // Destroying the widget directly goes past any close request handler. A missing window is
        // skipped.
        if (GtkWindow* w = gtk_window_of(label); w != nullptr) {
            gtk_widget_destroy(GTK_WIDGET(w));
        }
    }

    static bool has_event(WindowEvent::Kind kind, const std::string& label) {
        // s_events holds events of every window, so the label must match as well as the kind.
        return std::ranges::any_of(s_events, [&](const WindowEvent& e) {
            return e.kind == kind && e.window_label == label;
        });
    }

    // Inline static members, so the suite-wide state needs no definition outside the class.
    static inline std::unique_ptr<GtkRuntime> s_runtime;
    static inline std::vector<WindowEvent> s_events;
    std::vector<Message> m_messages;
};

TEST_F(GtkHostGui, WindowAndWebViewReportTheirStateInPhysicalPixels) {
    open("state");
    ASSERT_TRUE(wait_message("loaded"));
    auto window = s_runtime->window("state");
    ASSERT_TRUE(window);
    EXPECT_EQ(s_runtime->window_labels(), std::vector<std::string>{"state"});

    EXPECT_EQ(window->label(), "state");
    EXPECT_EQ(window->title(), "Corvane");
    // At scale 1, physical pixels equal logical ones, so the settings' 1280 by 800 comes back
    // unchanged.
    EXPECT_EQ(window->scale_factor(), 1.0);
    EXPECT_EQ(window->inner_size(), (PhysicalSize{1280, 800}));
    PhysicalSize outer = window->outer_size();
    EXPECT_GE(outer.width, 1280u);
    EXPECT_GT(outer.height, 800u); // the window manager's title bar
    PhysicalPosition inner = window->inner_position();
    PhysicalPosition outer_pos = window->outer_position();
    // The client area sits at or below the frame's top edge; the title bar makes up the
    // difference.
    EXPECT_GE(inner.y, outer_pos.y);
    EXPECT_TRUE(window->is_decorated());
    EXPECT_TRUE(window->is_resizable());
    EXPECT_TRUE(window->is_closable());
    EXPECT_TRUE(window->is_maximizable());
    EXPECT_TRUE(window->is_minimizable());
    EXPECT_TRUE(window->is_visible());
    EXPECT_TRUE(window->is_enabled());
    EXPECT_FALSE(window->is_fullscreen());
    EXPECT_FALSE(window->is_minimized());
    EXPECT_FALSE(window->is_always_on_top());
    EXPECT_FALSE(window->is_maximized());
    // Focus is granted later by the window manager, so it is polled rather than read once.
    EXPECT_TRUE(pump_until([&] { return window->is_focused(); }));
    EXPECT_EQ(window->theme(), SystemTheme::Light);

    std::vector<Monitor> monitors = s_runtime->monitors();
    ASSERT_EQ(monitors.size(), 1u);
    // The display in this session has one monitor, 1600 by 1000, at the origin.
    EXPECT_EQ(monitors[0].size, (PhysicalSize{1600, 1000}));
    EXPECT_EQ(monitors[0].position, (PhysicalPosition{0, 0}));
    EXPECT_EQ(monitors[0].scale_factor, 1.0);
    EXPECT_EQ(s_runtime->primary_monitor(), monitors[0]);
    EXPECT_EQ(window->current_monitor(), monitors[0]);
    // (1599, 999) is the last pixel inside the monitor. x = 1600 is one past its right edge, so
    // that point has no monitor.
    EXPECT_EQ(s_runtime->monitor_from_point(1599, 999), monitors[0]);
    EXPECT_EQ(s_runtime->monitor_from_point(1600, 10), std::nullopt);

    auto webview = s_runtime->webview("state");
    ASSERT_TRUE(webview);
    EXPECT_EQ(webview->window_label(), "state");
    EXPECT_EQ(webview->url(), env("CORVANE_HOST_TEST_PAGE"));
    // With no menu bar, the web view fills the window from its top-left corner.
    EXPECT_EQ(webview->position(), (PhysicalPosition{0, 0}));
    EXPECT_EQ(webview->size(), (PhysicalSize{1280, 800}));
    EXPECT_EQ(s_runtime->webviews().size(), 1u);

    window->maximize();
    EXPECT_TRUE(pump_until([&] { return window->is_maximized(); }));
    // The maximized state and the new size can arrive separately, so the width is polled on its
    // own.
    EXPECT_TRUE(pump_until([&] { return window->inner_size().width > 1280; }));
    window->unmaximize();
    EXPECT_TRUE(pump_until([&] { return !window->is_maximized(); }));

    destroy("state");
    EXPECT_TRUE(pump_until([&] { return has_event(WindowEvent::Kind::Destroyed, "state"); }));
    EXPECT_EQ(s_runtime->window("state"), nullptr);
    EXPECT_EQ(s_runtime->webview("state"), nullptr);
    // A handle kept past the window's end answers without touching it.
    EXPECT_EQ(window->inner_size(), (PhysicalSize{}));
    // The window is gone, so this evaluation must not reach a page. Pumping for 200 ms lets any
    // queued work run before the test ends.
    webview->eval("post('late', 1)");
    pump_for(200ms);
}

TEST_F(GtkHostGui, StartupScriptsMessagesAndEvaluationFromAnyThread) {
    // The flag selects the top document only. The first script runs only in the top document, the
    // second in every frame, as the expected values below show.
    open("scripts", nullptr,
         {{"window.__startedTop = true;", true}, {"window.__startedEveryFrame = true;", false}});
    auto loaded = wait_message("loaded");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->label, "scripts");
    EXPECT_EQ(loaded->document_url, env("CORVANE_HOST_TEST_PAGE"));
    // The page reports what the scripts set, and that its IPC object is frozen, read-only,
    // non-configurable and non-enumerable.
    EXPECT_EQ(loaded->body["value"],
              Json::parse(R"({"started":true,"everyFrameScript":true,"ipcFrozen":true,
                              "ipcWritable":false,"ipcConfigurable":false,
                              "ipcEnumerable":false})"));

    // Frames get only the every-frame script; their messages carry the top address.
    auto frame = wait_message("frame");
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->body["value"],
              Json::parse(R"({"started":false,"everyFrameScript":true,"hasIpc":false})"));
    EXPECT_EQ(frame->document_url, env("CORVANE_HOST_TEST_PAGE"));

    auto webview = s_runtime->webview("scripts");
    ASSERT_TRUE(webview);
    // Three evaluations are issued from a thread other than the main one, which is joined before
    // any pumping.
    std::thread([webview] {
        for (int i = 0; i < 3; ++i) {
            webview->eval("post('eval', " + std::to_string(i) + ")");
        }
    }).join();
    ASSERT_TRUE(pump_until([&] {
        return std::ranges::count_if(
                   m_messages, [](const Message& m) { return m.body["kind"] == "eval"; }) == 3;
    }));
    std::vector<int> order;
    for (const Message& m : m_messages) {
        if (m.body["kind"] == "eval") {
            order.push_back(m.body["value"]);
        }
    }
    // The order must survive the hop to the main thread: 0, 1, 2, as issued.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    destroy("scripts");
}

TEST_F(GtkHostGui, IpcRequestsReachTheHandlerAndAnswersComeFromAnyThread) {
    std::vector<HttpRequest> requests;
    std::vector<ProtocolResponder> held;
    // Records every request. Requests whose address contains "hold" have their responder kept
    // instead of answered.
    open("ipc", [&](const std::string& label, HttpRequest request, ProtocolResponder respond) {
        EXPECT_EQ(label, "ipc");
        requests.push_back(request);
        if (request.uri.find("hold") != std::string::npos) {
            held.push_back(std::move(respond));
            return;
        }
        // The responder is copied into a detached thread, so the answer comes from another thread
        // after the handler has returned.
        std::thread([respond] {
            HttpResponse answer;
            answer.status = 201;
            answer.headers.set("Content-Type", "text/plain");
            answer.headers.set("X-Test", "yes");
            // These two headers let the page's script read the answer, including the X-Test
            // header, across origins.
            answer.headers.set("Access-Control-Allow-Origin", "*");
            answer.headers.set("Access-Control-Expose-Headers", "X-Test");
            std::string body = "answer";
            answer.body.assign(body.begin(), body.end());
            respond(answer);
            respond(HttpResponse{}); // a second answer is ignored
        }).detach();
    });
    ASSERT_TRUE(wait_message("loaded"));
    auto webview = s_runtime->webview("ipc");

    // An unanswered request stays pending; requests after it are served.
    webview->eval("runIpc('hold', {method: 'POST', body: 'x'})");
    // Waiting for the held request first fixes the order, so requests[1] is the second request.
    ASSERT_TRUE(pump_until([&] { return held.size() == 1; }));
    // The path keeps its percent escapes, and the body includes a 255 byte to show binary data
    // arrives unchanged.
    webview->eval("runIpc('plugin%3Aapp%7Cversion?q=1', {method: 'POST', headers: "
                  "{'Content-Type': 'application/octet-stream', 'Trellis-Callback': '7'}, "
                  "body: new Uint8Array([0, 1, 2, 255])})");
    auto answer = wait_message("ipc-answer");
    ASSERT_TRUE(answer) << "no answer";
    ASSERT_EQ(requests.size(), 2u);
    const HttpRequest& request = requests[1];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.uri, "ipc://localhost/plugin%3Aapp%7Cversion?q=1");
    // The request carries the origin the page was served from.
    EXPECT_EQ(request.headers.get("Origin"), "http://127.0.0.1:47613");
    EXPECT_EQ(request.headers.get("Trellis-Callback"), "7");
    EXPECT_EQ(request.headers.get("Content-Type"), "application/octet-stream");
    EXPECT_EQ(request.body, (std::vector<std::uint8_t>{0, 1, 2, 255}));
    EXPECT_EQ(answer->body["value"]["status"], 201);
    // The page sees header names in lower case.
    EXPECT_EQ(answer->body["value"]["headers"]["x-test"], "yes");
    EXPECT_EQ(answer->body["value"]["headers"]["content-type"], "text/plain");
    EXPECT_EQ(answer->body["value"]["body"], "answer");

    // Extra time for a second answer to show up, which the second respond call must not produce.
    pump_for(300ms);
    EXPECT_EQ(std::ranges::count_if(m_messages,
                                    [](const Message& m) {
                                        return m.body["kind"] == "ipc-answer" ||
                                               m.body["kind"] == "ipc-failed";
                                    }),
              1);
    held.clear(); // dropped unanswered: nothing is sent
    pump_for(300ms);
    // Dropping the held responder must not make the page's request fail either.
    EXPECT_FALSE(wait_message("ipc-failed", 300ms));
    destroy("ipc");
}

TEST_F(GtkHostGui, WindowEventsAndCloseRequests) {
    open("events");
    ASSERT_TRUE(wait_message("loaded"));
    GtkWindow* w = gtk_window_of("events");
    ASSERT_NE(w, nullptr);
    // Waiting for the first Resized event lets the clear below leave it out of later checks.
    EXPECT_TRUE(pump_until([&] { return has_event(WindowEvent::Kind::Resized, "events"); }));

    s_events.clear();
    // The event must carry exactly the requested 900 by 600 in physical pixels.
    gtk_window_resize(w, 900, 600);
    EXPECT_TRUE(pump_until([&] {
        return std::ranges::any_of(s_events, [](const WindowEvent& e) {
            return e.kind == WindowEvent::Kind::Resized && e.size == PhysicalSize{900, 600};
        });
    }));
    PhysicalPosition before = s_runtime->window("events")->outer_position();
    // Only the x coordinate of the Moved event is compared.
    gtk_window_move(w, before.x + 40, before.y + 30);
    EXPECT_TRUE(pump_until([&] {
        return std::ranges::any_of(s_events, [&](const WindowEvent& e) {
            return e.kind == WindowEvent::Kind::Moved && e.position.x == before.x + 40;
        });
    }));

    // A close request the handler keeps: the window stays.
    std::vector<std::string> asked;
    s_runtime->set_close_request_handler([&](const std::string& label) {
        asked.push_back(label);
        // Returning true keeps the window open.
        return true;
    });
    gtk_window_close(w);
    EXPECT_TRUE(pump_until([&] { return asked.size() == 1; }));
    // Extra time, so a late destroy would show up before the checks.
    pump_for(200ms);
    EXPECT_NE(s_runtime->window("events"), nullptr);
    EXPECT_FALSE(has_event(WindowEvent::Kind::Destroyed, "events"));

    // One it lets pass: the window goes.
    s_runtime->set_close_request_handler([&](const std::string& label) {
        asked.push_back(label);
        return false;
    });
    // The pointer w is still valid because the first close was refused.
    gtk_window_close(w);
    EXPECT_TRUE(pump_until([&] { return has_event(WindowEvent::Kind::Destroyed, "events"); }));
    // The handler is asked once for each close.
    EXPECT_EQ(asked, (std::vector<std::string>{"events", "events"}));
    EXPECT_EQ(s_runtime->window("events"), nullptr);
}

TEST_F(GtkHostGui, FocusMovesAreReported) {
    open("focus");
    ASSERT_TRUE(wait_message("loaded"));
    auto window = s_runtime->window("focus");
    ASSERT_TRUE(pump_until([&] { return window->is_focused(); }));

    // Another client's window takes the focus, then ours gets it back.
    Xdotool thief("search --sync --onlyvisible --name '^drag-source$' windowactivate --sync");
    EXPECT_TRUE(pump_until([&] { return thief.done(); }));
    EXPECT_TRUE(pump_until([] { return has_event(WindowEvent::Kind::Blurred, "focus"); }));
    EXPECT_FALSE(window->is_focused());

    s_events.clear();
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(gtk_window_of("focus")));
    // Our window is activated again by its X window id, read from its GDK window.
    Xdotool back("windowactivate --sync " + std::to_string(gdk_x11_window_get_xid(gdk_window)));
    EXPECT_TRUE(pump_until([&] { return back.done(); }));
    EXPECT_TRUE(pump_until([] { return has_event(WindowEvent::Kind::Focused, "focus"); }));
    EXPECT_TRUE(window->is_focused());
    destroy("focus");
}

TEST_F(GtkHostGui, LabelsFollowTheRuleAndAreUnique) {
    config::WindowSettings settings = config::main_window_settings();
    settings.label = "main window";
    // The space breaks the label rule, so creation is refused. The message is compared word for
    // word.
    auto refused = s_runtime->create_window(settings, WindowCreation{});
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), "Window labels must only include alphanumeric characters, `-`, "
                               "`/`, `:` and `_`.");

    open("twice");
    settings.label = "twice";
    // A label already in use is refused regardless of what the creation holds.
    auto again = s_runtime->create_window(settings, WindowCreation{});
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(again.error(), "a window with label `twice` already exists");
    destroy("twice");
}

TEST_F(GtkHostGui, ShellOpensUrisAsGivenAndShowsItemsInTheFileManager) {
    Shell& shell = s_runtime->shell();
    const std::string uri = "https://example.com/a%20b?c=d&e=f#g";
    std::expected<void, ShellError> opened;
    // open_uri is called from a thread other than the main one.
    std::thread([&] { opened = shell.open_uri(uri); }).join();
    ASSERT_TRUE(opened.has_value()) << opened.error().message;
    // The file named by CORVANE_HOST_TEST_OPENED gets one line per opened address. The wait allows
    // 10 s for it.
    EXPECT_TRUE(
        pump_until([&] { return file_lines(env("CORVANE_HOST_TEST_OPENED")).size() == 1; }, 10s));
    // The address arrives exactly as given, with escapes, query and fragment.
    EXPECT_EQ(file_lines(env("CORVANE_HOST_TEST_OPENED")), std::vector<std::string>{uri});

    auto unknown = shell.open_uri("no-such-scheme-corvane:thing");
    ASSERT_FALSE(unknown.has_value());
    EXPECT_FALSE(unknown.error().message.empty());

    // The file is read right away with no pump, so the call must be recorded by the time
    // show_items returns.
    auto shown = shell.show_items({"file:///tmp/a%20b.txt", "file:///tmp/c.txt"});
    ASSERT_TRUE(shown.has_value()) << shown.error().message;
    std::vector<std::string> calls = file_lines(env("CORVANE_HOST_TEST_SHOWN"));
    ASSERT_EQ(calls.size(), 1u);
    // The recorded call carries both URIs unchanged and an empty startup id.
    EXPECT_EQ(Json::parse(calls[0]),
              Json::parse(R"({"uris":["file:///tmp/a%20b.txt","file:///tmp/c.txt"],
                              "startup_id":""})"));

    // The session refuses this address, and the error message must include the text "the items
    // were refused".
    auto refused = shell.show_items({"file:///tmp/refuse"});
    ASSERT_FALSE(refused.has_value());
    EXPECT_NE(refused.error().message.find("the items were refused"), std::string::npos)
        << refused.error().message;
}

TEST_F(GtkHostGui, FileDragsOverTheWebViewAreReported) {
    // The harness gives the drag source's screen position as "x,y" and the dragged files as a
    // colon-separated list.
    std::vector<std::string> from = split(env("CORVANE_HOST_TEST_DRAG_FROM"), ',');
    ASSERT_EQ(from.size(), 2u) << "the harness gives the drag source's position";
    std::vector<std::string> files = split(env("CORVANE_HOST_TEST_DRAG_FILES"), ':');
    open("drag");
    ASSERT_TRUE(wait_message("loaded"));
    GtkWindow* w = gtk_window_of("drag");
    // Moving the window to a known place fixes the screen coordinates for the drag. The wait makes
    // sure the move has taken effect.
    gtk_window_move(w, 300, 150);
    auto window = s_runtime->window("drag");
    ASSERT_TRUE(pump_until([&] { return window->inner_position().x >= 300; }));
    PhysicalPosition inner = window->inner_position();
    // Turns a point in the client area into screen coordinates for xdotool.
    auto at = [&](int x, int y) {
        return std::to_string(inner.x + x) + " " + std::to_string(inner.y + y);
    };
    // Presses on the source, then nudges the pointer 20 pixels so the drag starts before heading
    // to the window. The sleeps space out the steps.
    std::string start = "mousemove " + from[0] + " " + from[1] +
                        " mousedown 1 sleep 0.3 mousemove_relative 20 20 sleep 0.3 ";

    // Over the web view and dropped there.
    s_events.clear();
    {
        Xdotool drag(start + "mousemove " + at(400, 300) + " sleep 0.6 mousemove " + at(420, 310) +
                     " sleep 0.6 mouseup 1");
        EXPECT_TRUE(pump_until([&] { return drag.done(); }));
        EXPECT_EQ(drag.status(), 0);
        EXPECT_TRUE(pump_until([] { return has_event(WindowEvent::Kind::DragDrop, "drag"); }));
    }
    std::vector<WindowEvent> drags;
    for (const WindowEvent& e : s_events) {
        // This relies on the drag kinds being declared in one run, from DragEnter to DragLeave.
        if (e.kind >= WindowEvent::Kind::DragEnter && e.kind <= WindowEvent::Kind::DragLeave) {
            drags.push_back(e);
        }
    }
    ASSERT_GE(drags.size(), 3u);
    EXPECT_EQ(drags.front().kind, WindowEvent::Kind::DragEnter);
    EXPECT_EQ(drags.front().paths, files);
    EXPECT_EQ(drags.back().kind, WindowEvent::Kind::DragDrop);
    EXPECT_EQ(drags.back().paths, files);
    // Positions count from the web view's corner, which is the client area's corner here: 420,
    // 310, as moved to with at().
    EXPECT_EQ(drags.back().position, (PhysicalPosition{420, 310}));
    // Every event between the first and the last must be a DragOver.
    for (std::size_t i = 1; i + 1 < drags.size(); ++i) {
        EXPECT_EQ(drags[i].kind, WindowEvent::Kind::DragOver) << i;
    }
    EXPECT_EQ(drags.front().position, (PhysicalPosition{400, 300}));
    EXPECT_TRUE(std::ranges::any_of(drags, [](const WindowEvent& e) {
        return e.kind == WindowEvent::Kind::DragOver && e.position == PhysicalPosition{420, 310};
    }));

    // Over the web view and back out: a leave, no drop.
    s_events.clear();
    {
        // This time the pointer returns to the source before release, so the web view sees a leave
        // and no drop.
        Xdotool drag(start + "mousemove " + at(400, 300) + " sleep 0.6 mousemove " + from[0] + " " +
                     from[1] + " sleep 0.6 mouseup 1");
        EXPECT_TRUE(pump_until([&] { return drag.done(); }));
        EXPECT_TRUE(pump_until([] { return has_event(WindowEvent::Kind::DragLeave, "drag"); }));
    }
    // Extra time, so a late drop would be caught.
    pump_for(300ms);
    EXPECT_TRUE(has_event(WindowEvent::Kind::DragEnter, "drag"));
    EXPECT_FALSE(has_event(WindowEvent::Kind::DragDrop, "drag"));
    destroy("drag");
}

// The widgets of a shown menu shell, in order.
std::vector<GtkWidget*> shell_items(GtkWidget* shell) {
    std::vector<GtkWidget*> out;
    // The list is newly allocated but the widgets are not the caller's, so only the list is freed.
    GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
    for (GList* it = children; it != nullptr; it = it->next) {
        out.push_back(GTK_WIDGET(it->data));
    }
    g_list_free(children);
    return out;
}

// The text an item shows (its label, wherever it sits inside the item).
std::string item_text(GtkWidget* item) {
    // Plain items hold a label directly. Icon items hold a box containing an image and a label.
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(item));
    if (GTK_IS_LABEL(child)) {
        return gtk_label_get_text(GTK_LABEL(child));
    }
    for (GtkWidget* part : shell_items(child)) { // an icon item: image and label in a box
        if (GTK_IS_LABEL(part)) {
            return gtk_label_get_text(GTK_LABEL(part));
        }
    }
    // Empty when no label is found.
    return "";
}

// Only key, kind and text are set; every other field keeps its default.
MenuEntry menu_entry(std::uint64_t key, MenuEntryKind kind, std::string text) {
    MenuEntry entry;
    entry.key = key;
    entry.kind = kind;
    entry.text = std::move(text);
    return entry;
}

TEST_F(GtkHostGui, MenuBarPopupsUpdatesAndActivations) {
    std::vector<std::pair<std::string, std::uint64_t>> activated;
    s_runtime->set_menu_activation_handler(
        [&](const std::string& label, std::uint64_t key) { activated.emplace_back(label, key); });
    open("menus");
    ASSERT_TRUE(wait_message("loaded"));
    auto window = s_runtime->window("menus");
    auto webview = s_runtime->webview("menus");
    ASSERT_TRUE(window && webview);
    EXPECT_EQ(webview->position(), (PhysicalPosition{0, 0})) << "no bar until one is set";

    // "&Alpha" is expected to show as "Alpha".
    MenuEntry alpha = menu_entry(2, MenuEntryKind::Item, "&Alpha");
    // Tested below with Control and Shift held and the k key.
    alpha.accelerator = MenuAccelerator{true, true, false, false, "K"};
    // Unlike "&", the underscore is shown as is: "Beta_1" stays "Beta_1".
    MenuEntry beta = menu_entry(3, MenuEntryKind::Check, "Beta_1");
    // A predefined entry with no text; it is expected to appear as a separator item.
    MenuEntry separator = menu_entry(4, MenuEntryKind::Predefined, "");
    MenuEntry icon = menu_entry(5, MenuEntryKind::Icon, "Red");
    // A 1 by 1 icon, so its four bytes are one pixel.
    icon.icon = MenuIcon{
        1, 1,
        std::make_shared<std::vector<std::uint8_t>>(std::vector<std::uint8_t>{255, 0, 0, 255})};
    MenuEntry file = menu_entry(1, MenuEntryKind::Submenu, "&File");
    file.children = {alpha, beta, separator, icon};
    window->set_menu(std::vector<MenuEntry>{file});

    // The bar takes the top of the window; the web view keeps the rest.
    ASSERT_TRUE(pump_until([&] { return webview->position().y > 0; }, 5s));
    // The bar's height equals how far the web view moved down. The web view keeps 800 minus that
    // height.
    const std::int32_t bar = webview->position().y;
    EXPECT_EQ(webview->size().height, 800u - static_cast<std::uint32_t>(bar));
    // The window's child is its box, with the menu bar as the first child.
    GtkWidget* box = gtk_bin_get_child(GTK_BIN(gtk_window_of("menus")));
    ASSERT_TRUE(GTK_IS_MENU_BAR(shell_items(box).at(0)));
    GtkWidget* file_item = shell_items(shell_items(box)[0]).at(0);
    EXPECT_EQ(item_text(file_item), "File");
    GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(file_item));
    ASSERT_NE(submenu, nullptr);
    auto items = shell_items(submenu);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(item_text(items[0]), "Alpha");
    EXPECT_EQ(item_text(items[1]), "Beta_1");
    EXPECT_TRUE(GTK_IS_CHECK_MENU_ITEM(items[1]));
    EXPECT_TRUE(GTK_IS_SEPARATOR_MENU_ITEM(items[2]));
    EXPECT_EQ(item_text(items[3]), "Red");

    // The accelerator works through the window's accelerator group.
    EXPECT_TRUE(
        gtk_accel_groups_activate(G_OBJECT(gtk_window_of("menus")), GDK_KEY_k,
                                  static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK)));
    // Activation reaches the handler through the loop, hence the wait. Key 2 is Alpha's.
    ASSERT_TRUE(pump_until([&] { return !activated.empty(); }, 5s));
    EXPECT_EQ(activated.front(), (std::pair<std::string, std::uint64_t>{"menus", 2}));

    // Updates apply in place at once, and a checked state set from here is no activation.
    alpha.text = "Renamed";
    alpha.enabled = false;
    alpha.accelerator.reset();
    // Each update finds its item by key and changes it in place. The widgets in items are read
    // right after with no pump.
    window->update_menu_entry(alpha);
    beta.checked = true;
    window->update_menu_entry(beta);
    EXPECT_EQ(item_text(items[0]), "Renamed");
    EXPECT_FALSE(gtk_widget_get_sensitive(items[0]));
    EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(items[1])));
    // With the accelerator removed, the same key combination no longer activates anything.
    EXPECT_FALSE(
        gtk_accel_groups_activate(G_OBJECT(gtk_window_of("menus")), GDK_KEY_k,
                                  static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK)));
    pump_for(100ms);
    // Neither the failed accelerator nor checking Beta from code added an activation.
    EXPECT_EQ(activated.size(), 1u);

    // A popup opens at the position, counted from the web view's corner.
    window->popup_menu({beta, icon}, MenuPosition{50, 60});
    GtkWidget* popup = nullptr;
    // The popup is found as a mapped top-level of popup type whose child is a menu.
    ASSERT_TRUE(pump_until(
        [&] {
            GList* toplevels = gtk_window_list_toplevels();
            for (GList* it = toplevels; it != nullptr; it = it->next) {
                auto* w = GTK_WIDGET(it->data);
                if (gtk_window_get_window_type(GTK_WINDOW(w)) == GTK_WINDOW_POPUP &&
                    gtk_widget_get_mapped(w) && GTK_IS_MENU(gtk_bin_get_child(GTK_BIN(w)))) {
                    popup = w;
                }
            }
            g_list_free(toplevels);
            return popup != nullptr;
        },
        5s));
    int px = 0;
    int py = 0;
    gdk_window_get_origin(gtk_widget_get_window(popup), &px, &py);
    PhysicalPosition inner = window->inner_position();
    EXPECT_EQ(px, inner.x + 50);
    // The popup's y includes the bar's height, since the position counts from the web view, which
    // sits below the bar.
    EXPECT_EQ(py, inner.y + bar + 60);
    GtkWidget* popup_menu = gtk_bin_get_child(GTK_BIN(popup));
    auto popup_items = shell_items(popup_menu);
    ASSERT_EQ(popup_items.size(), 2u);
    // The popup was built from beta after beta was set checked.
    EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(popup_items[0])));
    // An update reaches the open popup as well.
    icon.text = "Blue";
    // One update changes both the bar's item and the popup's item for key 5.
    window->update_menu_entry(icon);
    EXPECT_EQ(item_text(popup_items[1]), "Blue");
    EXPECT_EQ(item_text(items[3]), "Blue");
    gtk_menu_item_activate(GTK_MENU_ITEM(popup_items[1]));
    ASSERT_TRUE(pump_until([&] { return activated.size() == 2; }, 5s));
    EXPECT_EQ(activated.back(), (std::pair<std::string, std::uint64_t>{"menus", 5}));
    // Closes the popup before the bar is removed.
    gtk_menu_popdown(GTK_MENU(popup_menu));

    // No bar: the web view has the whole window again.
    window->set_menu(std::nullopt);
    EXPECT_TRUE(pump_until([&] { return webview->position().y == 0; }, 5s));
    // Cleared because the handler captures this test's local vector.
    s_runtime->set_menu_activation_handler(nullptr);
    destroy("menus");
    EXPECT_TRUE(pump_until([&] { return has_event(WindowEvent::Kind::Destroyed, "menus"); }));
}

// Last: it needs every other window gone.
TEST_F(GtkHostGui, TheLoopEndsWithZeroWhenTheLastWindowIsDestroyed) {
    // Every earlier test destroyed its window, so none is left when the loop starts.
    ASSERT_TRUE(s_runtime->window_labels().empty());
    // The start callback's error comes back from run unchanged, here "no window today".
    auto failed = s_runtime->run([]() -> std::expected<void, std::string> {
        return std::unexpected(std::string("no window today"));
    });
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), "no window today");

    // The window is opened in the start callback and destroyed through post once the loop turns.
    // With no window left, run ends with status 0.
    auto status = s_runtime->run([this]() -> std::expected<void, std::string> {
        open("last");
        s_runtime->post([] { destroy("last"); });
        return {};
    });
    ASSERT_TRUE(status.has_value()) << status.error();
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(has_event(WindowEvent::Kind::Destroyed, "last"));
}

} // namespace
} // namespace corvane::host::gtk
