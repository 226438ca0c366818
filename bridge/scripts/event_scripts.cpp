/*
 * Renders the embedded listen and emit templates with every value already turned into a literal.
 * Event names become single-quoted strings, targets and payloads become JSON script values, and
 * identifiers become decimal numbers. The template step only substitutes text, so all escaping
 * happens here before the values are handed over.
 */
#include "bridge/scripts/event_scripts.h"

#include "bridge/scripts/embedded_scripts.h"
#include "bridge/scripts/js_literal.h"
#include "bridge/scripts/script_template.h"

namespace corvane::page_scripts {

std::string listen_script(std::string_view event, std::uint32_t event_id, const Json& target,
                          std::uint32_t handler_id) {
    return render_embedded("listen.js", embedded::listen_js(),
                           {
                               {"EVENT", js_string_literal(event, '\'')},
                               {"EVENT_ID", std::to_string(event_id)},
                               {"TARGET", json_script_value(target)},
                               {"HANDLER_ID", std::to_string(handler_id)},
                           });
}

std::string emit_script(std::string_view event, const Json& payload,
                        std::span<const std::uint32_t> ids) {
    // Builds the listener ids as a script array literal: ids 8, 99 and 7 give [8,99,7], and no ids
    // give [].
    std::string id_list = "[";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i > 0) {
            id_list += ',';
        }
        id_list += std::to_string(ids[i]);
    }
    id_list += ']';
    return render_embedded("emit.js", embedded::emit_js(),
                           {
                               {"EVENT", js_string_literal(event, '\'')},
                               {"PAYLOAD", json_script_value(payload)},
                               {"IDS", std::move(id_list)},
                           });
}

} // namespace corvane::page_scripts
