/*
 * Parses a Content-Type value by consuming a string_view from the front: a token, '/', a token,
 * then ';'-separated name=value parameters whose value is a token or a quoted string. Type,
 * subtype and parameter names are lowered, and spaces and tabs are skipped only at the ends and
 * around ';'. to_string writes the result back, quoting any value that is not a token.
 */
#include "bridge/media_type.h"

#include <algorithm>

namespace corvane::bridge {
namespace {

bool is_token_char(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
        return true;
    }
    // Besides letters and digits, these are the other characters a header token may contain.
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool is_token(std::string_view s) {
    return !s.empty() && std::ranges::all_of(s, is_token_char);
}

bool is_space(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && is_space(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

std::string lower(std::string_view s) {
    std::string out(s);
    std::ranges::transform(out, out.begin(),
                           [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; });
    return out;
}

// Reads a token from the front of `s`.
std::string_view take_token(std::string_view& s) {
    std::size_t n = 0;
    while (n < s.size() && is_token_char(s[n])) {
        ++n;
    }
    std::string_view token = s.substr(0, n);
    s.remove_prefix(n);
    return token;
}

// Reads a quoted string (opening quote already at the front); nothing if it is unclosed or
// holds a control character.
std::optional<std::string> take_quoted(std::string_view& s) {
    std::string out;
    // Starts at 1 to skip the opening quote.
    std::size_t i = 1;
    while (i < s.size()) {
        char c = s[i];
        if (c == '"') {
            s.remove_prefix(i + 1);
            return out;
        }
        if (c == '\\') {
            if (i + 1 >= s.size()) {
                return std::nullopt;
            }
            // A backslash makes the next character literal, so the quoted text "a\"b" reads as
            // a"b, and a trailing lone backslash is rejected.
            c = s[++i];
        }
        auto u = static_cast<unsigned char>(c);
        // The check runs after unescaping, so an escaped control character is refused as well, and
        // tab is the only one allowed.
        if ((u < 0x20 && c != '\t') || u == 0x7F) {
            return std::nullopt;
        }
        out.push_back(c);
        ++i;
    }
    return std::nullopt;
}

} // namespace

std::string MediaType::essence() const {
    return type + "/" + subtype;
}

std::string MediaType::to_string() const {
    std::string out = essence();
    for (const auto& [name, value] : parameters) {
        out += ';';
        out += name;
        out += '=';
        // An empty value is not a token, so it is written as "".
        if (is_token(value)) {
            out += value;
            continue;
        }
        out += '"';
        for (char c : value) {
            if (c == '"' || c == '\\') {
                out += '\\';
            }
            out += c;
        }
        out += '"';
    }
    return out;
}

std::optional<MediaType> parse_media_type(std::string_view text) {
    std::string_view s = trim(text);
    MediaType media;
    std::string_view type = take_token(s);
    // "text /plain" fails here, because the token stops at the space and no '/' follows it.
    if (type.empty() || s.empty() || s.front() != '/') {
        return std::nullopt;
    }
    s.remove_prefix(1);
    std::string_view subtype = take_token(s);
    if (subtype.empty()) {
        return std::nullopt;
    }
    media.type = lower(type);
    media.subtype = lower(subtype);

    while (true) {
        s = trim(s);
        if (s.empty()) {
            return media;
        }
        if (s.front() != ';') {
            return std::nullopt;
        }
        s.remove_prefix(1);
        s = trim(s);
        if (s.empty() || s.front() == ';') {
            continue; // an empty parameter, as in "text/plain;"
        }
        std::string_view name = take_token(s);
        // Spaces around '=' are not skipped, so "charset = utf-8" fails the same way.
        if (name.empty() || s.empty() || s.front() != '=') {
            return std::nullopt;
        }
        s.remove_prefix(1);
        std::string value;
        if (!s.empty() && s.front() == '"') {
            auto quoted = take_quoted(s);
            if (!quoted) {
                return std::nullopt;
            }
            value = std::move(*quoted);
        } else {
            std::string_view token = take_token(s);
            if (token.empty()) {
                return std::nullopt;
            }
            value = token;
        }
        // Text/HTML; Charset="UTF-8" yields text, html and the pair (charset, UTF-8). Repeated
        // names are all kept, in order.
        media.parameters.emplace_back(lower(name), std::move(value));
    }
}

} // namespace corvane::bridge
