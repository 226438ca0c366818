// Channels: a command argument through which one command sends a sequence of messages to
// a page function, and the reply channel that carries one posted call's result. Small
// data is evaluated in the page directly; larger data is staged and the page fetches it
// over the custom protocol. Both may be used from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/args.h"
#include "bridge/command_call.h"

namespace corvane::bridge {

// JSON texts up to this size, and byte strings shorter than kInlineBytesBelow, go into the
// evaluated script; anything larger is staged.
inline constexpr std::size_t kInlineJsonMax = 8191;
inline constexpr std::size_t kInlineBytesBelow = 1024;

// The prefix of a channel argument: "__CHANNEL__:" followed by the page function's id.
inline constexpr std::string_view kChannelPrefix = "__CHANNEL__:";

// Delivers `data` to page function `id` in `webview`, inline or staged in `staging`. With
// an `index` the page function receives {message, index}, otherwise the data itself.
// `json_text` may carry the JSON data's text when the caller already wrote it. Fails when
// the JSON cannot be written.
std::expected<void, std::string> deliver_through_channel(host::Webview& webview,
                                                         StagedReplyTable& staging,
                                                         std::uint32_t id, InvokeBody data,
                                                         std::optional<std::uint64_t> index,
                                                         std::optional<std::string> json_text = {});

// The page function id named by a channel value; the error is the inner decoding message.
std::expected<std::uint32_t, std::string> parse_channel_id(const Json& value);

class Channel {
public:
    Channel(std::shared_ptr<host::Webview> webview, std::shared_ptr<StagedReplyTable> staging,
            std::uint32_t id);

    // Decodes the channel argument `key` of a call from a page; the error is the text the
    // call is rejected with.
    static ArgResult<Channel> from_arg(const CommandCall& call, std::string_view key);

    std::uint32_t id() const;

    // Sends the next message. Fails only when the JSON cannot be written.
    std::expected<void, std::string> send(Json message) const;
    std::expected<void, std::string> send_bytes(Bytes bytes) const;

    // Copies share one channel: when the last copy goes away the page function receives
    // {end: true, index: <messages sent>}.

private:
    struct State;

    std::shared_ptr<State> m_state;
};

} // namespace corvane::bridge
