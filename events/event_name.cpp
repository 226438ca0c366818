/*
 * Checks event names: the text is decoded as UTF-8 one code point at a time, and each code point
 * must be '-', '/', ':', '_' or alphanumeric by the range table. Any undecodable byte makes the
 * whole name invalid.
 */
#include "events/event_name.h"

#include <algorithm>
#include <optional>

namespace corvane::events {
namespace {

struct Range {
    char32_t first;
    char32_t last;
};

// upper_bound only works on this table if the ranges are sorted by first and do not overlap.
constexpr Range kAlphanumeric[] = {
#include "events/unicode_alnum_table.inc"
};

// Reads one UTF-8 sequence at `pos`, advancing it; nothing for malformed, overlong or
// surrogate sequences.
std::optional<char32_t> next_code_point(std::string_view text, std::size_t& pos) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // The caller keeps pos below size, so this read stays inside the text.
    unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    // A sequence cut short at the end of the text is rejected before its continuation bytes are
    // read.
    if (pos + length > text.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        value = (value << 6) | (next & 0x3F);
    }
    // This rejects overlong forms: C0 80 decodes to 0, which is below the two-byte minimum of
    // 0x80. Surrogates and values above 0x10FFFF are rejected too.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return std::nullopt;
    }
    pos += length;
    return value;
}

} // namespace

bool is_unicode_alphanumeric(char32_t code_point) {
    auto it = std::upper_bound(std::begin(kAlphanumeric), std::end(kAlphanumeric), code_point,
                               [](char32_t c, const Range& r) { return c < r.first; });
    return it != std::begin(kAlphanumeric) && code_point <= std::prev(it)->last;
}

bool is_valid_event_name(std::string_view name) {
    std::size_t pos = 0;
    // An empty name passes the loop and counts as valid.
    while (pos < name.size()) {
        auto c = next_code_point(name, pos);
        if (!c) {
            return false;
        }
        if (*c == U'-' || *c == U'/' || *c == U':' || *c == U'_') {
            continue;
        }
        if (!is_unicode_alphanumeric(*c)) {
            return false;
        }
    }
    return true;
}

std::string invalid_event_name_error(std::string_view name) {
    std::string out = "only alphanumeric, '-', '/', ':', '_' permitted for event names: ";
    out += name;
    return out;
}

} // namespace corvane::events
