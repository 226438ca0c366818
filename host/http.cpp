/*
 * Stores HTTP headers as an ordered list of name/value pairs and matches names without regard to
 * ASCII case. set replaces every earlier entry of a name, append adds another one, and get returns
 * the first match.
 */
#include "host/http.h"

#include <algorithm>

namespace corvane::host {
namespace {

// Only A–Z are folded, so other bytes must match exactly. Names of different lengths never match.
bool iequals(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) {
        return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
    });
}

} // namespace

void HeaderMap::set(std::string name, std::string value) {
    // Every matching entry is removed first, so the new pair goes to the end of the order.
    std::erase_if(m_entries, [&](const auto& e) { return iequals(e.first, name); });
    m_entries.emplace_back(std::move(name), std::move(value));
}

void HeaderMap::append(std::string name, std::string value) {
    m_entries.emplace_back(std::move(name), std::move(value));
}

std::optional<std::string_view> HeaderMap::get(std::string_view name) const {
    for (const auto& [n, v] : m_entries) {
        if (iequals(n, name)) {
            // The view points into the stored string and is valid only until the map next changes.
            return std::string_view(v);
        }
    }
    return std::nullopt;
}

} // namespace corvane::host
