// Window address resolution and the own-origin test: which address a window loads, and
// whether a calling page counts as the application's own.
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <boost/url/url.hpp>

#include "config/app_settings.h"
#include "config/call_origin.h"
#include "config/window_settings.h"

namespace corvane::config {

// Host of the internal application origin that the client reserves for its own endpoints.
inline constexpr std::string_view kInternalOriginHost = "trellis.localhost";

// `http://trellis.localhost/`, or https when asked.
boost::urls::url internal_origin(bool https);

// The absolute URL a window loads. The application path "index.html" (exactly) is the
// base unchanged; any other path is resolved against the base as a relative reference.
std::expected<boost::urls::url, std::string>
resolve_window_url(const WindowUrl& url, const std::optional<FrontendDist>& frontend,
                   bool use_https_scheme);

// Judges the calling page's address. `custom_schemes` is the application's table of
// custom URL schemes (empty in this client). A text that is no absolute URL is remote.
CallOrigin call_origin_of(std::string_view page_url, const std::optional<FrontendDist>& frontend,
                          std::span<const std::string> custom_schemes = {});

} // namespace corvane::config
