/*
 * Sends data to a page function, either inlined in an evaluated script or staged for the page to
 * fetch. deliver_through_channel picks the path by size and is shared by Channel sends and other
 * callers. Copies of a Channel share one State holding the web view, staging table, function id
 * and an atomic count of messages sent. Destroying the last copy evaluates the end script with
 * that count.
 */
#include "bridge/channel.h"

#include <atomic>

#include "bridge/json_text.h"
#include "bridge/reply_script.h"
#include "bridge/staged_reply_table.h"
#include "bridge/wire_text.h"
#include "host/host.h"

namespace corvane::bridge {
namespace {

// The kind of a JSON value as the channel decoding message names it.
std::string_view kind_of(const Json& value) {
    // Null and discarded values fall through to "unit value".
    switch (value.type()) {
    case Json::value_t::boolean:
        return "boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return "integer";
    case Json::value_t::number_float:
        return "floating point";
    case Json::value_t::string:
        return "string";
    case Json::value_t::array:
        return "sequence";
    case Json::value_t::object:
        return "map";
    case Json::value_t::binary:
        return "byte array";
    case Json::value_t::null:
    case Json::value_t::discarded:
        break;
    }
    return "unit value";
}

} // namespace

std::expected<void, std::string> deliver_through_channel(host::Webview& webview,
                                                         StagedReplyTable& staging,
                                                         std::uint32_t id, InvokeBody data,
                                                         std::optional<std::uint64_t> index,
                                                         std::optional<std::string> json_text) {
    // With an index the value is wrapped as a channel message carrying that index; without one the
    // page function gets the bare value.
    auto inline_script = [&](std::string_view value) {
        return run_callback_script(id, index ? channel_message_value(value, *index)
                                             : std::string(value));
    };
    if (auto* json = std::get_if<Json>(&data)) {
        // Callers that already wrote the text skip a second dump; a dump failure returns before
        // anything is evaluated or staged.
        if (!json_text) {
            auto text = dump_json_text(*json);
            if (!text) {
                return std::unexpected(text.error());
            }
            json_text = std::move(*text);
        }
        // The boundaries differ: JSON text of 8191 bytes is inlined and 8192 is staged, while 1023
        // bytes are inlined and 1024 are staged.
        if (json_text->size() <= kInlineJsonMax) {
            webview.eval(inline_script(*json_text));
            return {};
        }
    } else {
        const auto& bytes = std::get<Bytes>(data);
        if (bytes.size() < kInlineBytesBelow) {
            webview.eval(inline_script(bytes_buffer_value(bytes)));
            return {};
        }
    }
    // The data moves into the table under a staged id, and the script asks the page to fetch that
    // id, which the channel plugin's fetch command answers.
    std::uint32_t staged = staging.stage(std::move(data));
    webview.eval(fetch_staged_script(staged, id, index));
    return {};
}

// "__CHANNEL__:42" gives 42; the number 42 gives "invalid channel value `integer`, ...";
// "__CHANNEL__:x" gives "invalid channel ID".
std::expected<std::uint32_t, std::string> parse_channel_id(const Json& value) {
    if (!value.is_string()) {
        return std::unexpected("invalid channel value `" + std::string(kind_of(value)) +
                               "`, expected a string in the `__CHANNEL__:ID` format");
    }
    std::string_view text = value.get_ref<const std::string&>();
    if (!text.starts_with(kChannelPrefix)) {
        return std::unexpected(std::string("invalid channel string"));
    }
    auto id = parse_u32_decimal(text.substr(kChannelPrefix.size()));
    if (!id) {
        return std::unexpected(std::string("invalid channel ID"));
    }
    return *id;
}

struct Channel::State {
    State(std::shared_ptr<host::Webview> w, std::shared_ptr<StagedReplyTable> s, std::uint32_t i)
        : webview(std::move(w)), staging(std::move(s)), id(i) {}
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    // Runs when the last copy is dropped, on whatever thread drops it, and reports how many
    // indices were handed out.
    ~State() { webview->eval(channel_end_script(id, sent.load())); }

    const std::shared_ptr<host::Webview> webview;
    const std::shared_ptr<StagedReplyTable> staging;
    const std::uint32_t id;
    std::atomic<std::uint64_t> sent{0};
};

Channel::Channel(std::shared_ptr<host::Webview> webview, std::shared_ptr<StagedReplyTable> staging,
                 std::uint32_t id)
    : m_state(std::make_shared<State>(std::move(webview), std::move(staging), id)) {}

ArgResult<Channel> Channel::from_arg(const CommandCall& call, std::string_view key) {
    auto value = require_value(call, key);
    if (!value) {
        return std::unexpected(value.error());
    }
    auto id = parse_channel_id(**value);
    if (!id) {
        return std::unexpected(invalid_args(key, call.command, id.error()));
    }
    // Channels need the call's web view and staging table; a call without them is rejected with
    // the argument's key and command.
    if (!call.webview || !call.staging) {
        return std::unexpected(
            invalid_args(key, call.command, "the call does not come from a web view"));
    }
    return Channel(call.webview, call.staging, *id);
}

std::uint32_t Channel::id() const {
    return m_state->id;
}

std::expected<void, std::string> Channel::send(Json message) const {
    auto text = dump_json_text(message);
    if (!text) {
        return std::unexpected(text.error());
    }
    // fetch_add returns the previous count, so the first message has index 0 and the end after
    // three sends reports 3; the JSON is written first, so a failed write takes no index.
    std::uint64_t index = m_state->sent.fetch_add(1);
    return deliver_through_channel(*m_state->webview, *m_state->staging, m_state->id,
                                   std::move(message), index, std::move(*text));
}

std::expected<void, std::string> Channel::send_bytes(Bytes bytes) const {
    std::uint64_t index = m_state->sent.fetch_add(1);
    return deliver_through_channel(*m_state->webview, *m_state->staging, m_state->id,
                                   std::move(bytes), index);
}

} // namespace corvane::bridge
