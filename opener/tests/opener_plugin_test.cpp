/*
 * Drives the opener plugin directly, without the bridge, through a recording shell that logs each
 * open and show request and can be made to fail. The fixture builds the main command gate and app
 * context and initializes the plugin with them. Its call helper looks up grants for the command as
 * the bridge would, then calls handle and waits for the responder. Tests cover which URLs are
 * opened, argument errors, desktop failure text, scope joining, a missing gate, revealing grouped
 * files with the folder fallback, open_path refusal and unknown commands.
 */
#include "opener/opener_plugin.h"

#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <unistd.h>

#include <gtest/gtest.h>

#include "bridge/task_pool.h"
#include "config/app_context.h"
#include "opener/item_paths.h"
#include "permissions/command_gate.h"
#include "tests/support/fake_host.h"

namespace corvane::opener {
namespace {

namespace fs = std::filesystem;

// Records what it is asked to open and show; each operation can be made to fail.
class RecordingShell : public host::Shell {
public:
    // The URI is recorded before the failure setting is checked, so a failing open still appears
    // in opened(). The mutex is needed because the plugin calls in from pool threads while the
    // test reads on its own thread.
    std::expected<void, host::ShellError> open_uri(const std::string& uri) override {
        std::lock_guard lock(m_mutex);
        m_opened.push_back(uri);
        if (m_open_fails) {
            return std::unexpected(*m_open_fails);
        }
        return {};
    }
    std::expected<void, host::ShellError>
    show_items(const std::vector<std::string>& uris) override {
        std::lock_guard lock(m_mutex);
        m_shown.push_back(uris);
        if (m_show_fails) {
            return std::unexpected(*m_show_fails);
        }
        return {};
    }
    // Returns a copy taken under the lock, so the test never reads a vector that a pool task is
    // appending to.
    std::vector<std::string> opened() {
        std::lock_guard lock(m_mutex);
        return m_opened;
    }
    std::vector<std::vector<std::string>> shown() {
        std::lock_guard lock(m_mutex);
        return m_shown;
    }

    // Left empty, every request succeeds. These are public and unlocked, and the tests write them
    // only between calls, when no task is running.
    std::optional<host::ShellError> m_open_fails;
    std::optional<host::ShellError> m_show_fails;

private:
    std::mutex m_mutex;
    std::vector<std::string> m_opened;
    std::vector<std::vector<std::string>> m_shown;
};

// What one call produced: whether handle claimed the command, the reply if one arrived, and
// whether the responder ran on a thread other than the caller's.
struct Outcome {
    bool handled = false;
    std::optional<bridge::InvokeReply> reply;
    bool on_pool = false;

    // True only for a successful reply whose JSON body is null, which is the success answer of
    // open_url and reveal_item_in_dir.
    bool ok_null() const { return reply && reply->ok && std::get<Json>(reply->body).is_null(); }
    // Returns placeholder text when there is no reply or the reply succeeded, so a comparison with
    // an expected error fails readably.
    std::string error() const {
        if (!reply || reply->ok) {
            return "(no error)";
        }
        return std::get<Json>(reply->body).get<std::string>();
    }
};

class OpenerPluginTest : public ::testing::Test {
protected:
    // The plugin keeps the shell and pool pointers from this env, so those members must outlive
    // every task it spawns.
    void SetUp() override {
        m_context = config::build_app_context("https://app.corvane.com/", m_gate, std::nullopt);
        bridge::PluginEnv env{m_runtime, m_shell, m_context, m_pool};
        ASSERT_TRUE(m_plugin->initialize(env).has_value());
    }

    // Calls the plugin as the bridge does for a permitted key and waits for the reply.
    Outcome call(std::string command, bridge::InvokeBody body) {
        // The promise is fulfilled by the responder, which may run on a pool thread after handle
        // has returned.
        Outcome out;
        std::promise<void> answered;
        const auto caller = std::this_thread::get_id();
        bridge::CommandCall c;
        c.command = std::move(command);
        c.body = std::move(body);
        c.gate = m_gate.get();
        // The key has the form the bridge checks, plugin:opener|command. When findGrants finds
        // nothing, c.grants is left empty.
        auto key = "plugin:opener|" + c.command;
        auto grants = m_gate->findGrants(key, "main", "main", LocalOrigin{});
        if (grants) {
            c.grants = *grants;
        }
        c.window_label = "main";
        c.webview_label = "main";
        // The lambda captures locals by reference, so call must not return before the responder
        // has run. The wait below guarantees this for handled commands.
        c.responder = bridge::Responder([&](bridge::InvokeReply r) {
            out.reply = std::move(r);
            out.on_pool = std::this_thread::get_id() != caller;
            answered.set_value();
        });
        out.handled = m_plugin->handle(c);
        // Unhandled commands never reply, so the wait is skipped for them. The ten-second limit
        // turns a missing reply into a failed expectation instead of a hang.
        if (out.handled) {
            EXPECT_EQ(answered.get_future().wait_for(std::chrono::seconds(10)),
                      std::future_status::ready);
        }
        return out;
    }
    Outcome call(std::string command, const char* json) {
        return call(std::move(command), Json::parse(json));
    }

    // Not const, because a test may replace it with its own gate before making calls.
    std::shared_ptr<const permissions::CommandGate> m_gate = permissions::main_command_gate();
    testing::FakeRuntime m_runtime;
    RecordingShell m_shell;
    bridge::TaskPool m_pool;
    config::AppContext m_context;
    // Declared last, so it is destroyed first, before the pool and shell its pointers refer to.
    std::unique_ptr<bridge::Plugin> m_plugin = make_opener_plugin();
};

// A URL is opened exactly as sent, spaces and shell characters included. Scheme matching is
// case-sensitive, so MAILTO is refused. Naming an application is refused even for an admitted URL,
// and an empty with string counts as naming one, unlike a null with.
TEST_F(OpenerPluginTest, OpensAdmittedUrlsVerbatimAndRefusesTheRest) {
    struct Case {
        Json args;
        std::string error; // empty: opened
    } cases[] = {
        {{{"url", "https://example.com/a b?q=\"x\";$(id)&`id`#frag"}}, ""},
        {{{"url", "http://127.0.0.1:1/"}}, ""},
        {{{"url", "mailto:a@example.com?subject=Hi there"}}, ""},
        {{{"url", "tel:123"}, {"with", nullptr}}, ""},
        {{{"url", "MAILTO:a"}}, "Not allowed to open url MAILTO:a"},
        {{{"url", "tel:123"}, {"with", "dialer"}}, "Not allowed to open url tel:123 with dialer"},
        {{{"url", "file:///etc"}}, "Not allowed to open url file:///etc"},
        {{{"url", "ftp://example.com/"}}, "Not allowed to open url ftp://example.com/"},
        {{{"url", ""}}, "Not allowed to open url "},
        {{{"url", "https://example.com/"}, {"with", ""}},
         "Not allowed to open url https://example.com/ with "},
    };
    // opened() is compared after every case, so a refused URL must add nothing to the log.
    std::vector<std::string> expected_opened;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.dump());
        auto out = call("open_url", c.args);
        ASSERT_TRUE(out.handled);
        EXPECT_TRUE(out.on_pool);
        if (c.error.empty()) {
            EXPECT_TRUE(out.ok_null()) << out.error();
            expected_opened.push_back(c.args["url"].get<std::string>());
        } else {
            EXPECT_EQ(out.error(), c.error);
        }
        EXPECT_EQ(m_shell.opened(), expected_opened);
    }
}

// Each body is wrong in one argument, and the error text names that argument. The file URL in the
// third case would be refused by the scope, yet the argument error is what comes back. The last
// body is a byte payload rather than JSON.
TEST_F(OpenerPluginTest, ArgumentErrorsComeBeforeTheScope) {
    struct Case {
        bridge::InvokeBody body;
        std::string error;
    } cases[] = {
        {Json::object(), "invalid args `url` for command `open_url`: command open_url missing "
                         "required key url"},
        {Json{{"url", 5}}, "invalid args `url` for command `open_url`: invalid type: integer `5`, "
                           "expected a string"},
        {Json{{"url", "file:///etc"}, {"with", true}},
         "invalid args `with` for command `open_url`: invalid type: boolean `true`, expected a "
         "string"},
        {bridge::Bytes{1, 2}, "invalid args `url` for command `open_url`: command open_url "
                              "expected a value for key url but the IPC call used a bytes payload"},
    };
    for (const auto& c : cases) {
        auto out = call("open_url", c.body);
        EXPECT_EQ(out.error(), c.error);
    }
    EXPECT_TRUE(m_shell.opened().empty());
}

// A system code is appended as " (os error N)"; a failure without a code passes its message
// through unchanged.
TEST_F(OpenerPluginTest, DesktopFailuresReachThePage) {
    m_shell.m_open_fails = host::ShellError{"No such file or directory", 2};
    EXPECT_EQ(call("open_url", R"({"url":"https://example.com/"})").error(),
              "No such file or directory (os error 2)");
    m_shell.m_open_fails =
        host::ShellError{"No application is registered as handling this file", std::nullopt};
    EXPECT_EQ(call("open_url", R"({"url":"tel:1"})").error(),
              "No application is registered as handling this file");
}

TEST_F(OpenerPluginTest, CommandScopeOfTheGrantsJoinsTheGlobalScope) {
    // A gate whose open_url grant names a command scope with its own allow and deny values.
    permissions::GateData data;
    permissions::CommandGrant grant;
    grant.windows = {"main"};
    grant.scope_id = 7;
    data.tables.allowed["plugin:opener|open_url"] = {grant};
    data.tables.command_scopes[7] = {{Json{{"url", "ftp://files.test/*"}}},
                                     {Json{{"url", "https://*.evil.test/*"}}}};
    data.tables.global_scopes["opener"] = {{Json{{"url", "https://*"}}}, {}};
    auto gate = permissions::CommandGate::create(std::move(data));
    ASSERT_TRUE(gate.has_value()) << gate.error();
    // Replacing m_gate before any call makes the helper read grants from this gate and pass it to
    // the plugin.
    m_gate = *gate;

    EXPECT_TRUE(call("open_url", R"({"url":"ftp://files.test/a"})").ok_null());
    EXPECT_TRUE(call("open_url", R"({"url":"https://good.test/"})").ok_null());
    EXPECT_EQ(call("open_url", R"({"url":"https://www.evil.test/x"})").error(),
              "Not allowed to open url https://www.evil.test/x");
    EXPECT_EQ(call("open_url", R"({"url":"ftp://other.test/a"})").error(),
              "Not allowed to open url ftp://other.test/a");
    EXPECT_EQ(m_shell.opened(),
              (std::vector<std::string>{"ftp://files.test/a", "https://good.test/"}));
}

// The call is built by hand with a null gate, bypassing the helper. scope_of then forms a scope
// from no values, and that scope refuses a plain https URL.
TEST_F(OpenerPluginTest, WithoutAGateNothingIsOpened) {
    bridge::CommandCall c;
    c.command = "open_url";
    c.body = Json{{"url", "https://example.com/"}};
    std::promise<bridge::InvokeReply> reply;
    c.responder = bridge::Responder([&](bridge::InvokeReply r) { reply.set_value(std::move(r)); });
    ASSERT_TRUE(m_plugin->handle(c));
    auto got = reply.get_future().get();
    EXPECT_FALSE(got.ok);
    EXPECT_EQ(std::get<Json>(got.body), "Not allowed to open url https://example.com/");
    EXPECT_TRUE(m_shell.opened().empty());
}

// Creates three real files under a temporary folder whose name contains a space, so the URIs the
// plugin sends must carry percent-encoding.
class RevealTest : public OpenerPluginTest {
protected:
    void SetUp() override {
        OpenerPluginTest::SetUp();
        std::string templ = (fs::temp_directory_path() / "opener reveal-XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        m_dir = templ;
        for (const char* name : {"one/a.txt", "one/b c.txt", "two/d.txt"}) {
            fs::create_directories((m_dir / name).parent_path());
            std::ofstream(m_dir / name) << "x";
        }
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string path(const char* name) const { return (m_dir / name).string(); }
    // The file URI of a test file: the folder part as the plugin encodes it.
    std::string uri(const char* name) const { return file_uri(path(name)); }
    Outcome reveal(std::vector<std::string> paths) {
        return call("reveal_item_in_dir", Json{{"paths", paths}});
    }

    fs::path m_dir;
};

// Two files in one folder make one show request. Three files across two folders make two more,
// each group in the order the paths were given, so shown grows from one entry to three.
TEST_F(RevealTest, OneFileManagerCallPerFolder) {
    auto same_folder = reveal({path("one/a.txt"), path("one/b c.txt")});
    EXPECT_TRUE(same_folder.ok_null()) << same_folder.error();
    EXPECT_TRUE(same_folder.on_pool);
    ASSERT_EQ(m_shell.shown().size(), 1u);
    EXPECT_EQ(m_shell.shown()[0], (std::vector<std::string>{uri("one/a.txt"), uri("one/b c.txt")}));
    // Checks the encoded space directly, not only that both sides agree with file_uri.
    EXPECT_NE(m_shell.shown()[0][1].find("/b%20c.txt"), std::string::npos);

    auto two_folders = reveal({path("one/b c.txt"), path("two/d.txt"), path("one/a.txt")});
    EXPECT_TRUE(two_folders.ok_null()) << two_folders.error();
    auto shown = m_shell.shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1], (std::vector<std::string>{uri("one/b c.txt"), uri("one/a.txt")}));
    EXPECT_EQ(shown[2], (std::vector<std::string>{uri("two/d.txt")}));
    EXPECT_TRUE(m_shell.opened().empty());
}

// Each case puts a good path before the bad one, yet nothing is shown, because grouping checks
// every path before the first show request.
TEST_F(RevealTest, NothingIsShownWhenAnyPathFails) {
    struct Case {
        std::vector<std::string> paths;
        std::string error;
    } cases[] = {
        {{path("one/a.txt"), path("one/missing.txt")}, "path doesn't exist"},
        {{path("one/a.txt"), ""}, "cannot make an empty path absolute"},
        {{path("one/a.txt"), path("one/a.txt") + std::string(1, '\0')},
         "strings passed to WinAPI cannot contain NULs"},
        {{path("two/d.txt"), "/"}, "Path doesn't have a parent: /"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.paths));
        EXPECT_EQ(reveal(c.paths).error(), c.error);
    }
    EXPECT_TRUE(m_shell.shown().empty());

    // Errors from the list reader: a plain string where a sequence is required, and a non-string
    // element, reported with the item name the plugin passes.
    EXPECT_EQ(call("reveal_item_in_dir", R"({"paths":"/tmp"})").error(),
              "invalid args `paths` for command `reveal_item_in_dir`: invalid type: string "
              "\"/tmp\", expected a sequence");
    EXPECT_EQ(call("reveal_item_in_dir", R"({"paths":["/tmp",1]})").error(),
              "invalid args `paths` for command `reveal_item_in_dir`: invalid type: integer `1`, "
              "expected path string");
    EXPECT_TRUE(m_shell.shown().empty());
}

// An empty list makes no groups, so the reply is success with no desktop request at all.
TEST_F(RevealTest, EmptyListSucceedsAtOnce) {
    EXPECT_TRUE(reveal({}).ok_null());
    EXPECT_TRUE(m_shell.shown().empty());
    EXPECT_TRUE(m_shell.opened().empty());
}

// The third field marks the failure as having no file manager. After each failed show request the
// plugin opens that group's folder, so two groups give two opens in group order.
TEST_F(RevealTest, WithoutAFileManagerTheFolderIsOpened) {
    m_shell.m_show_fails = host::ShellError{"The name is not activatable", std::nullopt, true};
    auto out = reveal({path("one/a.txt"), path("two/d.txt"), path("one/b c.txt")});
    EXPECT_TRUE(out.ok_null()) << out.error();
    EXPECT_EQ(m_shell.shown().size(), 2u);
    EXPECT_EQ(m_shell.opened(),
              (std::vector<std::string>{file_uri(path("one")), file_uri(path("two"))}));
}

// A failure that still has a file manager is neither reported to the page nor followed by opening
// the folder.
TEST_F(RevealTest, AFileManagerThatFailsIsNotReplacedOrReported) {
    m_shell.m_show_fails = host::ShellError{"The file manager refused", std::nullopt, false};
    auto out = reveal({path("one/a.txt"), path("two/d.txt")});
    EXPECT_TRUE(out.ok_null()) << out.error();
    EXPECT_EQ(m_shell.shown().size(), 2u);
    EXPECT_TRUE(m_shell.opened().empty());
}

// Every path is refused with the same text pattern whatever it names, but a missing path argument
// still gives the argument error instead.
TEST_F(OpenerPluginTest, OpenPathRefusesEveryPath) {
    EXPECT_EQ(call("open_path", R"({"path":"/etc/passwd"})").error(),
              "Not allowed to open path /etc/passwd");
    EXPECT_EQ(call("open_path", R"({"path":"/tmp","with":"xdg-open"})").error(),
              "Not allowed to open path /tmp with xdg-open");
    EXPECT_EQ(call("open_path", R"({})").error(),
              "invalid args `path` for command `open_path`: command open_path missing required "
              "key path");
    EXPECT_TRUE(m_shell.opened().empty());
}

// Names must match exactly: a different case, a trailing space or a near-miss name is not claimed,
// and no reply is sent, leaving the bridge to answer.
TEST_F(OpenerPluginTest, UnknownCommandsAreLeftToTheBridge) {
    for (const char* name : {"open", "Open_url", "open_url ", "reveal_items_in_dir", ""}) {
        SCOPED_TRACE(name);
        auto out = call(name, R"({"url":"https://example.com/"})");
        EXPECT_FALSE(out.handled);
        EXPECT_FALSE(out.reply.has_value());
    }
    EXPECT_EQ(m_plugin->name(), "opener");
    EXPECT_TRUE(m_shell.opened().empty());
}

} // namespace
} // namespace corvane::opener
