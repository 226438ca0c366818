// The start-up scripts every document of a web view receives, in the order they must run:
// the bootstrap, the IPC script (which alone holds the invoke key), the metadata, the
// core bundle, then the plugins' scripts.
//
// Start-up makes one PageScripts after the invoke key and keeps it for the process; each
// web view is then created with
//
//     setup.scripts = scripts.for_webview(window_label, webview_label, plugins.page_scripts());
//
// The .js sources live in bridge/scripts/, opener/scripts/ and events/scripts/ and are
// embedded at build time (cmake/embed_files.cmake).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/plugin.h"
#include "host/host.h"

namespace corvane::page_scripts {

// What the scripts must know about the host they run on.
struct HostFacts {
    std::string os_name;
    std::string path_separator;
    std::string path_delimiter;
    // A custom protocol's address for a path: protocol_address_before + protocol name +
    // protocol_address_after + the path encoded with encodeURIComponent.
    std::string protocol_address_before;
    std::string protocol_address_after;
};

// The GTK host: "linux", "/" and ":", and addresses `<protocol>://localhost/<path>`.
HostFacts gtk_host_facts();

struct PageScriptOptions {
    HostFacts host = gtk_host_facts();
    // Freezes Object.prototype before the core bundle defines anything.
    bool freeze_prototype = false;
};

// A plugin's page script as the list registers it: "(function () { " + script + " })();".
std::string wrap_plugin_script(std::string_view script);

// The rendered scripts of the process. Made once, after the invoke key; shared by every web
// view and every document.
class PageScripts {
public:
    PageScripts(std::string_view invoke_key, PageScriptOptions options = {});

    // The start-up scripts of one web view, in registration order: bootstrap, IPC script,
    // metadata (the two labels), core bundle, each plugin's script wrapped, in the plugins'
    // registration order. The first four run in the top-level document only; each plugin
    // script keeps its own flag.
    std::vector<host::StartupScript>
    for_webview(std::string_view window_label, std::string_view webview_label,
                std::span<const bridge::PluginScript> plugin_scripts) const;

    const std::string& ipc_script() const { return m_ipc_script; }
    const std::string& core_bundle() const { return m_core_bundle; }

private:
    std::string m_ipc_script;
    std::string m_core_bundle;
};

} // namespace corvane::page_scripts
