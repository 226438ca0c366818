/*
 * Answers the page's fetch of staged data: only the fetch command is handled, its channel id
 * header picks an entry in the staging table shared with the bridge, and the entry is returned as
 * JSON or as bytes.
 */
#include "bridge/channel_plugin.h"

#include "bridge/wire_names.h"
#include "bridge/wire_text.h"

namespace corvane::bridge {

ChannelPlugin::ChannelPlugin(std::shared_ptr<StagedReplyTable> staging)
    : m_staging(std::move(staging)) {}

std::string_view ChannelPlugin::name() const {
    return kChannelPluginName;
}

bool ChannelPlugin::handle(CommandCall& call) {
    // Returning false makes the bridge reject with "Command ... not found".
    if (call.command != kFetchCommandName) {
        return false;
    }
    auto header = call.headers.get(kChannelIdHeader);
    std::optional<std::uint32_t> id;
    if (header && is_visible_ascii(*header)) {
        id = parse_u32_decimal(*header);
    }
    // A missing, non-ASCII or non-numeric header all give the same rejection, still returning true
    // because the command was handled.
    if (!id) {
        call.responder.reject(Json("missing channel id header"));
        return true;
    }
    auto data = m_staging->take(*id);
    if (!data) {
        call.responder.reject(Json("data not found"));
        return true;
    }
    if (auto* json = std::get_if<Json>(&*data)) {
        call.responder.respond(std::move(*json));
    } else {
        call.responder.respond_bytes(std::move(std::get<Bytes>(*data)));
    }
    return true;
}

} // namespace corvane::bridge
