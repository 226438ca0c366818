/*
 * Renders the start-up scripts a web view receives. The constructor fills the IPC and core
 * templates once, since their values are fixed for the process. for_webview renders the metadata
 * template on each call with the window and web view labels, then assembles the list in the
 * required order, appending each plugin's script wrapped in its own function. Every string value
 * goes through js_string_literal; only the IPC message handler and the freeze flag are inserted as
 * script text.
 */
#include "bridge/scripts/page_scripts.h"

#include "bridge/scripts/embedded_scripts.h"
#include "bridge/scripts/js_literal.h"
#include "bridge/scripts/script_template.h"
#include "bridge/wire_names.h"

namespace corvane::page_scripts {

namespace {

std::string fetch_channel_data_command() {
    // Gives plugin:, the channel plugin name, a bar and the fetch command name, which is handed to
    // the IPC script as FETCH_CHANNEL_DATA_COMMAND.
    std::string key = "plugin:";
    key.append(bridge::kChannelPluginName);
    key.append("|");
    key.append(bridge::kFetchCommandName);
    return key;
}

} // namespace

HostFacts gtk_host_facts() {
    return HostFacts{
        .os_name = "linux",
        .path_separator = "/",
        .path_delimiter = ":",
        .protocol_address_before = "",
        .protocol_address_after = "://localhost/",
    };
}

std::string wrap_plugin_script(std::string_view script) {
    // The line break keeps the closing part out of a line comment that ends the script.
    std::string out = "(function () { ";
    out.append(script);
    out.append("\n})();");
    return out;
}

// If a placeholder is left unfilled, or a value has no placeholder, construction aborts through
// render_embedded.
PageScripts::PageScripts(std::string_view invoke_key, PageScriptOptions options)
    : m_ipc_script(render_embedded(
          "ipc.js", embedded::ipc_js(),
          {
              {"INVOKE_KEY", js_string_literal(invoke_key)},
              {"OS_NAME", js_string_literal(options.host.os_name)},
              {"FETCH_CHANNEL_DATA_COMMAND", js_string_literal(fetch_channel_data_command())},
              {"PROCESS_IPC_MESSAGE", std::string(embedded::process_ipc_message_js())},
          })),
      m_core_bundle(render_embedded(
          "core.js", embedded::core_js(),
          {
              {"FREEZE_PROTOTYPE", options.freeze_prototype ? "true" : "false"},
              {"PROTOCOL_ADDRESS_BEFORE", js_string_literal(options.host.protocol_address_before)},
              {"PROTOCOL_ADDRESS_AFTER", js_string_literal(options.host.protocol_address_after)},
          })) {}

std::vector<host::StartupScript>
PageScripts::for_webview(std::string_view window_label, std::string_view webview_label,
                         std::span<const bridge::PluginScript> plugin_scripts) const {
    std::vector<host::StartupScript> scripts;
    // Room for the four fixed scripts plus one per plugin.
    scripts.reserve(4 + plugin_scripts.size());
    scripts.push_back({std::string(embedded::bootstrap_js()), true});
    scripts.push_back({m_ipc_script, true});
    // Metadata is the only script rendered per web view, since it carries the two labels.
    scripts.push_back({render_embedded("metadata.js", embedded::metadata_js(),
                                       {
                                           {"WINDOW_LABEL", js_string_literal(window_label)},
                                           {"WEBVIEW_LABEL", js_string_literal(webview_label)},
                                       }),
                       true});
    scripts.push_back({m_core_bundle, true});
    for (const auto& plugin : plugin_scripts) {
        // Each plugin script keeps its own flag, while the four scripts before it always pass
        // true.
        scripts.push_back({wrap_plugin_script(plugin.source), plugin.top_frame_only});
    }
    return scripts;
}

} // namespace corvane::page_scripts
