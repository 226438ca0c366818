/*
 * Hands out the plugins' page scripts as embedded text. Only the path plugin's script is rendered,
 * with the host's separator and delimiter written as string literals.
 */
#include "bridge/scripts/plugin_scripts.h"

#include "bridge/scripts/embedded_scripts.h"
#include "bridge/scripts/js_literal.h"
#include "bridge/scripts/script_template.h"

namespace corvane::page_scripts {

std::string_view opener_link_click_script() {
    return embedded::link_click_js();
}

std::string path_plugin_script(const HostFacts& host) {
    // For the GTK host, the separator / and the delimiter : each become a double-quoted literal in
    // their placeholders.
    return render_embedded("path.js", embedded::path_js(),
                           {
                               {"SEP", js_string_literal(host.path_separator)},
                               {"DELIMITER", js_string_literal(host.path_delimiter)},
                           });
}

std::string_view event_plugin_script() {
    return embedded::event_plugin_js();
}

std::string_view drag_region_script() {
    return embedded::drag_region_js();
}

} // namespace corvane::page_scripts
