// The scripts the event service evaluates in a page: recording a listener, and delivering
// an emitted event. Every value is written as a literal that no event name or payload can
// break out of.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "config/json.h"

namespace corvane::page_scripts {

// Records listener `event_id` for `event` in the page's listener table, with its target
// (the addressee's JSON form) and the callback identifier of its handler.
std::string listen_script(std::string_view event, std::uint32_t event_id, const Json& target,
                          std::uint32_t handler_id);

// Calls the page's event dispatcher, when it exists, with { event, payload } and the ids of
// the listeners the event is for.
std::string emit_script(std::string_view event, const Json& payload,
                        std::span<const std::uint32_t> ids);

} // namespace corvane::page_scripts
