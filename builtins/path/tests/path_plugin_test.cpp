/*
 * Drives the path plugin through its command interface, the way pages reach it, over fixed
 * sources. start() builds PathSources from a copy of m_env and a current-folder callback that
 * reads m_cwd through this on each call. It then creates the plugin and initialises it with a fake
 * runtime and shell, an app context and a task pool. call() wraps a command and its body in a
 * RecordedCall, expects handle to claim it, and returns the recording so that ok_json or error can
 * be checked. A change to m_cwd takes effect at once, but a change to m_env needs another start().
 */
#include "builtins/path/path_plugin.h"

#include <map>

#include <gtest/gtest.h>

#include "bridge/task_pool.h"
#include "builtins/testing/recorded_call.h"
#include "config/app_context.h"
#include "tests/support/fake_host.h"

namespace corvane::builtins {
namespace {

using test_support::RecordedCall;

// The plugin initialised as the application does it, over a fixed environment.
class PathPluginTest : public ::testing::Test {
protected:
    void SetUp() override { start(); }

    void start() {
        auto env = m_env;
        PathSources sources;
        sources.environment = [env](std::string_view name) -> std::optional<std::string> {
            auto it = env.find(std::string(name));
            return it == env.end() ? std::nullopt : std::optional(it->second);
        };
        // Capturing this makes each resolve see the current value of m_cwd, including an error
        // value.
        sources.current_dir = [this]() -> paths::TextResult { return m_cwd; };
        m_plugin = make_path_plugin(std::move(sources));
        bridge::PluginEnv plugin_env{m_runtime, m_shell, m_context, m_pool};
        // Commands are only sent after initialisation succeeds. Failing here stops the test before
        // handle is reached.
        ASSERT_TRUE(m_plugin->initialize(plugin_env).has_value());
    }

    RecordedCall call(const std::string& command, bridge::InvokeBody body) {
        RecordedCall c(command, std::move(body));
        // handle returns true when the plugin claims the command; the reply itself is read from
        // the returned recording.
        EXPECT_TRUE(m_plugin->handle(c.call)) << command;
        return c;
    }

    // Only these two variables are set, so the config, data and cache folders take their defaults
    // under this home.
    std::map<std::string, std::string> m_env{{"HOME", "/home/ada"},
                                             {"XDG_RUNTIME_DIR", "/run/user/1000"}};
    paths::TextResult m_cwd = std::string("/srv/app");
    corvane::testing::FakeRuntime m_runtime;
    corvane::testing::FakeShell m_shell;
    config::AppContext m_context =
        config::build_app_context("https://app.corvane.com/", nullptr, std::nullopt);
    bridge::TaskPool m_pool;
    std::unique_ptr<bridge::Plugin> m_plugin;
};

// Paths come back as JSON strings and is_absolute as a JSON boolean. A null "path" or "ext"
// behaves as if the key were absent. A relative "path" is normalised under its base, so
// "settings/./ui.json" loses its "." part. An empty "paths" list resolves to the current folder.
TEST_F(PathPluginTest, AnswersEachCommandWithText) {
    EXPECT_EQ(m_plugin->name(), "path");
    struct Case {
        const char* command;
        Json args;
        Json result;
    } cases[] = {
        {"resolve_directory", {{"directory", "appData"}}, "/home/ada/.local/share/com.corvane.app"},
        {"resolve_directory",
         {{"directory", "appLog"}, {"path", nullptr}},
         "/home/ada/.local/share/com.corvane.app/logs"},
        {"resolve_directory",
         {{"directory", "appConfig"}, {"path", "settings/./ui.json"}},
         "/home/ada/.config/com.corvane.app/settings/ui.json"},
        {"resolve_directory", {{"directory", "runtime"}, {"path", "sock"}}, "/run/user/1000/sock"},
        {"resolve", {{"paths", Json::array({"a", "../b"})}}, "/srv/app/b"},
        {"resolve", {{"paths", Json::array()}}, "/srv/app"},
        {"normalize", {{"path", "/a//b/../c/"}}, "/a/c/"},
        {"join", {{"paths", Json::array({"a", "b", "../c.txt"})}}, "a/c.txt"},
        {"dirname", {{"path", "/a/b/c.txt"}}, "/a/b"},
        {"extname", {{"path", "/a/b/c.tar.gz"}}, "gz"},
        {"basename", {{"path", "/a/b/c.txt"}}, "c.txt"},
        {"basename", {{"path", "/a/b/c.txt"}, {"ext", ".txt"}}, "c"},
        {"basename", {{"path", "/a/b/c.txt"}, {"ext", nullptr}}, "c.txt"},
        {"is_absolute", {{"path", "/a"}}, true},
        {"is_absolute", {{"path", "a"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.args.dump());
        // ok_json gives the success reply, which must equal the expected JSON exactly.
        EXPECT_EQ(call(c.command, c.args).ok_json(), c.result);
    }
}

// Every failure is a rejection carrying one JSON string. Argument errors read "invalid args `key`
// for command `name`: reason", where the reason names the wrong JSON type or value. A folder that
// the fixed environment leaves undefined gives "unknown path" whether or not a path is appended. A
// "path" that climbs out of its base with ".." or is absolute is refused as an invalid argument. A
// bytes payload is refused because the command needs keyed values.
TEST_F(PathPluginTest, FailuresAreJsonStrings) {
    struct Case {
        const char* command;
        bridge::InvokeBody args;
        const char* error;
    } cases[] = {
        {"dirname", Json{{"path", "/"}}, "path does not have a parent"},
        {"extname", Json{{"path", ".bashrc"}}, "path does not have an extension"},
        {"basename", Json{{"path", ".."}}, "path does not have a basename"},
        {"resolve_directory", Json{{"directory", "documents"}}, "unknown path"},
        {"resolve_directory", Json{{"directory", "downloads"}, {"path", "x"}}, "unknown path"},
        {"resolve_directory", Json{{"directory", "appCache"}, {"path", "../../.ssh/id_rsa"}},
         "invalid args `path` for command `resolve_directory`: the path must be relative and "
         "stay inside its base directory"},
        {"resolve_directory", Json{{"directory", "home"}, {"path", "/etc/passwd"}},
         "invalid args `path` for command `resolve_directory`: the path must be relative and "
         "stay inside its base directory"},
        {"resolve_directory", Json{{"directory", "Home"}},
         "invalid args `directory` for command `resolve_directory`: invalid value: string "
         "\"Home\", expected a base directory name"},
        {"resolve_directory", Json{{"directory", 1}},
         "invalid args `directory` for command `resolve_directory`: invalid type: integer `1`, "
         "expected a string"},
        {"resolve_directory", Json{{"directory", "home"}, {"path", 3}},
         "invalid args `path` for command `resolve_directory`: invalid type: integer `3`, "
         "expected a string"},
        {"join", Json{{"paths", "a/b"}},
         "invalid args `paths` for command `join`: invalid type: string \"a/b\", expected a "
         "sequence"},
        {"resolve", Json{{"paths", Json::array({"a", 1})}},
         "invalid args `paths` for command `resolve`: invalid type: integer `1`, expected a "
         "string"},
        {"normalize", Json::object(),
         "invalid args `path` for command `normalize`: command normalize missing required key "
         "path"},
        {"basename", Json{{"path", "a"}, {"ext", false}},
         "invalid args `ext` for command `basename`: invalid type: boolean `false`, expected a "
         "string"},
        {"is_absolute", bridge::Bytes{'/'},
         "invalid args `path` for command `is_absolute`: command is_absolute expected a value "
         "for key path but the IPC call used a bytes payload"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        // error() holds the rejection value, which is compared as JSON text.
        EXPECT_EQ(call(c.command, c.args).error(), Json(c.error));
    }
}

// The current folder is read only for relative parts, so its error reaches the page for "a" while
// "/a" still succeeds. Results containing bytes that are not UTF-8 are refused with one fixed
// text, because the reply must be JSON text.
TEST_F(PathPluginTest, CurrentFolderFailuresAndUnreadableBytesAreReported) {
    m_cwd = std::unexpected("failed to read current dir: Permission denied");
    EXPECT_EQ(call("resolve", Json{{"paths", Json::array({"a"})}}).error(),
              Json("failed to read current dir: Permission denied"));
    EXPECT_EQ(call("resolve", Json{{"paths", Json::array({"/a"})}}).ok_json(), Json("/a"));

    // A folder whose name is not UTF-8 cannot travel as JSON text.
    m_cwd = std::string("/srv/caf\xE9");
    EXPECT_EQ(call("resolve", Json{{"paths", Json::array({"x"})}}).error(),
              Json("the path is not valid UTF-8"));
    m_env["HOME"] = "/home/\xFF";
    // The plugin keeps the environment copy made at start, so it must be rebuilt to see the new
    // HOME.
    start();
    EXPECT_EQ(call("resolve_directory", Json{{"directory", "home"}}).error(),
              Json("the path is not valid UTF-8"));
}

// The script runs only in the top frame. It gives pages the same separator and delimiter texts
// that path_text.h defines for this host.
TEST_F(PathPluginTest, ItsPageScriptGivesPagesThisHostsSeparators) {
    auto script = m_plugin->page_script();
    ASSERT_TRUE(script.has_value());
    EXPECT_TRUE(script->top_frame_only);
    EXPECT_NE(script->source.find("window.__TRELLIS_BRIDGE__.plugins.path = {"), std::string::npos);
    EXPECT_NE(script->source.find("sep: \"/\""), std::string::npos) << script->source;
    EXPECT_NE(script->source.find("delimiter: \":\""), std::string::npos) << script->source;
}

// An unknown command returns false and gets no answer, which leaves it free for another plugin to
// handle.
TEST_F(PathPluginTest, LeavesUnknownCommandsUnanswered) {
    RecordedCall c("canonicalize", Json{{"path", "/"}});
    EXPECT_FALSE(m_plugin->handle(c.call));
    EXPECT_FALSE(c.call.responder.answered());
}

} // namespace
} // namespace corvane::builtins
