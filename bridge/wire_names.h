// The names the bridge and the page scripts agree on: request and reply headers, the
// invoke-key field of a posted call, the bridge object and the channel plugin.
#pragma once

#include <string_view>

namespace corvane::bridge {

inline constexpr std::string_view kCallbackHeader = "Trellis-Callback";
inline constexpr std::string_view kErrorHeader = "Trellis-Error";
inline constexpr std::string_view kInvokeKeyHeader = "Trellis-Invoke-Key";
inline constexpr std::string_view kResponseHeader = "Trellis-Response";
inline constexpr std::string_view kChannelIdHeader = "Trellis-Channel-Id";

// The field of a posted call that carries the invoke key.
inline constexpr std::string_view kInvokeKeyField = "__TRELLIS_INVOKE_KEY__";

// The global object the start-up scripts define in every document; replies call its
// `runCallback` and staged data is fetched through its `invoke`.
inline constexpr std::string_view kBridgeObject = "window.__TRELLIS_BRIDGE__";

// The plugin the bridge registers for fetching staged data, and its one command.
inline constexpr std::string_view kChannelPluginName = "__TRELLIS_CHANNEL__";
inline constexpr std::string_view kFetchCommandName = "fetch";

// The line written to standard error when a call carries the wrong invoke key. It never
// contains a key.
inline constexpr std::string_view kInvokeKeyMismatchLine =
    "bridge: dropped a call whose invoke key did not match\n";

} // namespace corvane::bridge
