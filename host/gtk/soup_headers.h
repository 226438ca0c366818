// Conversions between the engine's header lists and the host's HeaderMap.
#pragma once

#include <libsoup/soup.h>

#include "host/http.h"

namespace corvane::host::gtk {

// Every header of the list, in its order.
HeaderMap to_header_map(SoupMessageHeaders* headers);

// A new response header list holding every entry of `headers` (the caller owns it).
SoupMessageHeaders* to_soup_response_headers(const HeaderMap& headers);

} // namespace corvane::host::gtk
