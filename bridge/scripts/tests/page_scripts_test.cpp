/*
 * Checks what PageScripts builds for one webview. There are four fixed scripts, each top-frame
 * only: bootstrap, IPC, metadata and the core bundle. Every plugin script follows in its own
 * wrapper, keeping its own frame flag. Further tests pin that only the IPC script holds the invoke
 * key, that no @@ placeholder is left, and that labels become escaped literals.
 */
#include "bridge/scripts/page_scripts.h"

#include <gtest/gtest.h>

#include "bridge/scripts/embedded_scripts.h"
#include "bridge/scripts/js_literal.h"
#include "bridge/scripts/plugin_scripts.h"

namespace corvane::page_scripts {
namespace {

// A key as the bridge makes them: 20 characters of the Z85 alphabet, with its punctuation.
constexpr std::string_view kKey = "Zx0.-:+=^!/*?&<>()[]";

// Counts overlapping matches too: each search restarts one past the last hit, so "aa" occurs twice
// in "aaa".
std::size_t count(std::string_view text, std::string_view part) {
    std::size_t n = 0;
    for (auto pos = text.find(part); pos != std::string_view::npos;
         pos = text.find(part, pos + 1)) {
        ++n;
    }
    return n;
}

// The last entry is not top-frame only, so the wrapping test sees both values of the flag.
std::vector<bridge::PluginScript> this_programs_plugin_scripts() {
    return {
        {std::string(opener_link_click_script()), true},
        {path_plugin_script(), true},
        {std::string(event_plugin_script()), true},
        {std::string(drag_region_script()), false},
    };
}

TEST(PageScripts, ListsTheScriptsInRegistrationOrder) {
    const PageScripts scripts(kKey);
    const auto plugins = this_programs_plugin_scripts();
    const auto list = scripts.for_webview("main", "main", plugins);

    ASSERT_EQ(list.size(), 8u);
    EXPECT_EQ(list[0].source, embedded::bootstrap_js());
    EXPECT_EQ(list[1].source, scripts.ipc_script());
    EXPECT_NE(list[2].source.find("Object.defineProperty(window.__TRELLIS_BRIDGE__, 'metadata'"),
              std::string::npos);
    EXPECT_EQ(list[3].source, scripts.core_bundle());
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(list[i].top_frame_only);
    }
    for (std::size_t i = 0; i < plugins.size(); ++i) {
        SCOPED_TRACE(i);
        // The newline before the closing brace keeps a trailing line comment in a plugin source
        // from swallowing the end of the wrapper.
        EXPECT_EQ(list[4 + i].source, "(function () { " + plugins[i].source + "\n})();");
        EXPECT_EQ(list[4 + i].top_frame_only, plugins[i].top_frame_only);
    }
}

TEST(PageScripts, OnlyTheIpcScriptHoldsTheInvokeKey) {
    const PageScripts scripts(kKey);
    const auto list = scripts.for_webview("main", "main", this_programs_plugin_scripts());
    // The key appears as the double-quoted literal js_string_literal gives without a quote
    // argument, and its declaration appears exactly once.
    EXPECT_EQ(count(scripts.ipc_script(), "const invokeKey = " + js_string_literal(kKey) + ";"),
              1u);
    // Its other private values.
    EXPECT_EQ(count(scripts.ipc_script(), R"(const osName = "linux";)"), 1u);
    EXPECT_EQ(count(scripts.ipc_script(),
                    R"(const fetchChannelDataCommand = "plugin:__TRELLIS_CHANNEL__|fetch";)"),
              1u);
    for (const auto& script : list) {
        // Every other script, plugin wrappers included, must not contain the raw key text at all.
        if (script.source != scripts.ipc_script()) {
            EXPECT_EQ(script.source.find(kKey), std::string::npos) << script.source;
        }
    }
}

TEST(PageScripts, RendersEveryPlaceholder) {
    const PageScripts scripts(kKey, {.host = gtk_host_facts(), .freeze_prototype = true});
    for (const auto& script : scripts.for_webview("main", "main", this_programs_plugin_scripts())) {
        EXPECT_EQ(script.source.find("@@"), std::string::npos) << script.source;
    }
}

TEST(PageScripts, MetadataWritesTheLabelsAsLiterals) {
    const PageScripts scripts(kKey);
    // With no plugins only the fixed four come back. The webview label holds a quote and a
    // backslash to show they are escaped.
    const auto list = scripts.for_webview("main", "a\"b\\c", {});
    ASSERT_EQ(list.size(), 4u);
    EXPECT_NE(list[2].source.find(R"(currentWindow: { label: "main" })"), std::string::npos);
    EXPECT_NE(list[2].source.find(R"(currentWebview: { label: "a\"b\\c" })"), std::string::npos);
}

} // namespace
} // namespace corvane::page_scripts
