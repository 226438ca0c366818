/*
 * Converts headers both ways between libsoup's header lists and HeaderMap. Reading walks the list
 * with libsoup's foreach and a callback that appends each name and value pair to the map. Writing
 * builds a fresh response list entry by entry.
 */
#include "host/gtk/soup_headers.h"

namespace corvane::host::gtk {
namespace {

void append_entry(const char* name, const char* value, gpointer data) {
    static_cast<HeaderMap*>(data)->append(name, value);
}

} // namespace

HeaderMap to_header_map(SoupMessageHeaders* headers) {
    HeaderMap map;
    // A null list gives an empty map without calling libsoup.
    if (headers != nullptr) {
        soup_message_headers_foreach(headers, append_entry, &map);
    }
    return map;
}

SoupMessageHeaders* to_soup_response_headers(const HeaderMap& headers) {
    SoupMessageHeaders* out = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : headers.entries()) {
        soup_message_headers_append(out, name.c_str(), value.c_str());
    }
    return out;
}

} // namespace corvane::host::gtk
