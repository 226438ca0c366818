/*
 * Implements byte-level checks for header text and decimal numbers, and the UTF-8 repair used by
 * percent-decoding. percent_decode_utf8 first turns escapes into raw bytes, then to_valid_utf8
 * walks them with utf8_prefix. utf8_prefix classifies each position by its lead byte and reports
 * how far a well-formed prefix reaches. Complete sequences are copied, and each broken prefix
 * becomes one U+FFFD.
 */
#include "bridge/wire_text.h"

#include <algorithm>
#include <limits>

namespace corvane::bridge {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Returns -1 for non-hex characters, so callers can test both digits before decoding.
int hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Inclusive range test on unsigned bytes, so bytes above 0x7F compare by value.
bool in(unsigned char c, unsigned char low, unsigned char high) {
    return c >= low && c <= high;
}

} // namespace

bool is_visible_ascii(std::string_view value) {
    return std::ranges::all_of(value, [](char c) {
        auto u = static_cast<unsigned char>(c);
        return c == '\t' || (u >= 0x20 && u <= 0x7E);
    });
}

std::optional<std::uint32_t> parse_u32_decimal(std::string_view text) {
    if (text.starts_with('+')) {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        // value never exceeds 4294967295 before the multiply, so value*10+9 fits in 64 bits and
        // the check after each digit catches overflow at once. "4294967296" fails on its last
        // digit, while leading zeros keep value at 0.
        value = value * 10 + std::uint64_t(c - '0');
        if (value > std::numeric_limits<std::uint32_t>::max()) {
            return std::nullopt;
        }
    }
    return static_cast<std::uint32_t>(value);
}

bool is_valid_header_name(std::string_view name) {
    constexpr std::string_view kSymbols = "!#$%&'*+-.^_`|~";
    return !name.empty() && std::ranges::all_of(name, [&](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               kSymbols.find(c) != std::string_view::npos;
    });
}

bool is_valid_header_value(std::string_view value) {
    return std::ranges::all_of(value, [](char c) {
        auto u = static_cast<unsigned char>(c);
        // The unsigned cast lets bytes 0x80 and up pass, while control bytes below 0x20 and DEL
        // fail.
        return c == '\t' || (u >= 0x20 && u != 0x7F);
    });
}

namespace {

// How far the well-formed prefix of the sequence at `at` reaches (at least 1), and whether
// it is the whole sequence.
struct Utf8Prefix {
    std::size_t length;
    bool complete;
};

// at must lie inside bytes. The second-byte ranges follow UTF-8: E0 and F0 raise the low end to
// exclude overlong forms, ED caps at 9F to exclude surrogates, and F4 caps at 8F to exclude values
// above U+10FFFF. Other leads take 80 to BF.
Utf8Prefix utf8_prefix(std::string_view bytes, std::size_t at) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    unsigned char lead = byte(at);
    if (lead < 0x80) {
        return {1, true};
    }
    // Sequence length and the allowed range of the second byte, by lead byte.
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (in(lead, 0xC2, 0xDF)) {
        length = 2;
    } else if (lead == 0xE0) {
        length = 3;
        low = 0xA0;
    } else if (in(lead, 0xE1, 0xEC) || in(lead, 0xEE, 0xEF)) {
        length = 3;
    } else if (lead == 0xED) {
        length = 3;
        high = 0x9F;
    } else if (lead == 0xF0) {
        length = 4;
        low = 0x90;
    } else if (in(lead, 0xF1, 0xF3)) {
        length = 4;
    } else if (lead == 0xF4) {
        length = 4;
        high = 0x8F;
    }
    // Continuation bytes, C0, C1 and F5 and up start no sequence, so one byte is taken as
    // ill-formed.
    if (length == 0) {
        return {1, false};
    }
    std::size_t k = 1;
    for (; k < length && at + k < bytes.size(); ++k) {
        unsigned char c = byte(at + k);
        if (!(k == 1 ? in(c, low, high) : in(c, 0x80, 0xBF))) {
            break;
        }
    }
    // k stops at the first bad continuation byte or the end of input. For E2 82 28 it is 2, so two
    // bytes are replaced together and '(' is read next.
    return {k, k == length};
}

} // namespace

std::size_t utf8_sequence_length(std::string_view bytes, std::size_t at) {
    Utf8Prefix prefix = utf8_prefix(bytes, at);
    return prefix.complete ? prefix.length : 0;
}

std::string to_valid_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        Utf8Prefix prefix = utf8_prefix(bytes, i);
        if (prefix.complete) {
            out.append(bytes.substr(i, prefix.length));
        } else {
            // The well-formed prefix counts as one ill-formed subpart; resume at the byte
            // that broke it.
            out += kReplacement;
        }
        i += prefix.length;
    }
    return out;
}

std::string percent_decode_utf8(std::string_view text) {
    std::string raw;
    raw.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The bound i + 2 < size makes sure both digits exist. A '%' without two hex digits is
        // copied as it is and scanning resumes at the next character, so "%zz%" stays unchanged.
        if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
            hex_value(text[i + 2]) >= 0) {
            raw.push_back(char(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
            i += 2;
        } else {
            raw.push_back(text[i]);
        }
    }
    // Validation runs on the whole decoded buffer, so a character split over several escapes, such
    // as %C3%A9, is judged as one sequence.
    return to_valid_utf8(raw);
}

} // namespace corvane::bridge
