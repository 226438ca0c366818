// What a page's bridge scripts send, built as they build it, for tests that drive the
// bridge from the page's side: a POST to the bridge endpoint and a posted call.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "config/json.h"
#include "host/http.h"

namespace corvane::testing {

inline constexpr std::string_view kAppOrigin = "https://app.corvane.com";

// A POST to the bridge endpoint `encoded_key` (already percent-encoded) from a page of
// `origin`, with every header a page sends: callback id 1, error id 2 and `invoke_key`.
host::HttpRequest page_post(std::string_view encoded_key, std::string_view invoke_key,
                            std::string_view body = "{}", std::string_view origin = kAppOrigin,
                            std::string_view content_type = "application/json");

// The text of a page's posted call of `cmd` carrying `invoke_key`.
std::string posted_call(std::string_view cmd, const Json& payload, std::string_view invoke_key,
                        std::uint32_t callback = 1, std::uint32_t error = 2,
                        const Json& options = nullptr);

} // namespace corvane::testing
