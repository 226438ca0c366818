/*
 * Escapes native text into JavaScript string literals and JSON into script expressions.
 * js_string_literal walks the text one UTF-8 sequence at a time. It uses utf8_sequence_length to
 * copy valid multibyte sequences whole and to replace each invalid byte with U+FFFD; single bytes
 * get the quote, backslash and control escapes. json_script_value dumps the JSON compactly and
 * wraps it in a JSON.parse call on such a literal when a __proto__ key may be present.
 */
#include "bridge/scripts/js_literal.h"

#include <cstdint>
#include <cstdio>

namespace corvane::page_scripts {

namespace {

// Length of the valid UTF-8 sequence at the start of `text`, or 0 when it is not one
// (overlong forms, surrogates and code points above U+10FFFF are not).
std::size_t utf8_sequence_length(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const auto continuation = [&](std::size_t i) {
        return i < text.size() && (byte(i) & 0xC0) == 0x80;
    };
    // The caller passes text with at least one byte, since byte(0) is read without a bounds check.
    const std::uint8_t lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    // 0xC0 and 0xC1 are left out because they can only start overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        return continuation(1) ? 2 : 0;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!continuation(1) || !continuation(2)) {
            return 0;
        }
        // E0 followed by a byte below A0 is an overlong form, and ED followed by A0 or above
        // encodes a surrogate in U+D800 to U+DFFF.
        if ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) >= 0xA0)) {
            return 0;
        }
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (!continuation(1) || !continuation(2) || !continuation(3)) {
            return 0;
        }
        // F0 followed by a byte below 90 is overlong, and F4 followed by 90 or above lies past
        // U+10FFFF.
        if ((lead == 0xF0 && byte(1) < 0x90) || (lead == 0xF4 && byte(1) >= 0x90)) {
            return 0;
        }
        return 4;
    }
    return 0;
}

} // namespace

std::string js_string_literal(std::string_view text, char quote) {
    std::string out;
    out.reserve(text.size() + 2);
    out += quote;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        const auto length = utf8_sequence_length(text.substr(i));
        // Each invalid byte becomes one U+FFFD and scanning resumes at the next byte, so the bytes
        // FF C0 AF give three replacement characters.
        if (length == 0) {
            out += "\\uFFFD";
            ++i;
            continue;
        }
        if (length > 1) {
            const auto sequence = text.substr(i, length);
            // U+2028 and U+2029 end a line in older engines' string literals.
            if (sequence == "\xE2\x80\xA8") {
                out += "\\u2028";
            } else if (sequence == "\xE2\x80\xA9") {
                out += "\\u2029";
            } else {
                out += sequence;
            }
            i += length;
            continue;
        }
        // Only the chosen quote is escaped; the other quote falls through to the default case and
        // is copied as it is.
        if (c == quote) {
            out += '\\';
            out += c;
            ++i;
            continue;
        }
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\v':
            out += "\\v";
            break;
        default:
            // Other control characters and DEL use the two-digit hex escape, so NUL becomes \x00;
            // the five-byte buffer holds those four characters and the terminator.
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                char escaped[5];
                std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
        ++i;
    }
    out += quote;
    return out;
}

std::string json_script_value(const Json& value) {
    // Produces compact output with non-ASCII text kept as UTF-8, and replaces invalid UTF-8 in
    // strings instead of throwing.
    std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    // The search also matches "__proto__" as a string value, which only adds the wrapper, since
    // JSON.parse gives the same value.
    if (text.find("\"__proto__\"") != std::string::npos) {
        return "JSON.parse(" + js_string_literal(text, '\'') + ")";
    }
    return text;
}

} // namespace corvane::page_scripts
