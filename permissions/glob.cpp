/*
 * Matches glob patterns against labels and URLs by code point rather than by byte: the pattern and
 * the text pass through the same UTF-8 decoder, so a multi-byte character is one unit for `?` and
 * for classes. compile turns a pattern into tokens once: literals, `?`, collapsed `*` runs, and
 * `[...]` classes with ranges and `!` negation, with no escape character. It fails on an unclosed
 * class or a reversed range. matches walks a text against those tokens, and glob_matches does both
 * in one call.
 */
#include "permissions/glob.h"

#include <algorithm>

namespace corvane::permissions {
namespace {

// Bytes that are not valid UTF-8 decode to a value no valid code point takes (the
// surrogate block), so they only ever match themselves, `?` or `*`.
constexpr char32_t kStrayByteBase = 0xDC00;

// Emits one code point per valid sequence. A lead byte of 0x80–0xBF or 0xF8–0xFF, a cut-off
// sequence, a bad continuation byte, an overlong form such as C0 80, a value above 0x10FFFF or a
// surrogate each emit only the lead byte as 0xDC00 plus its value, then resume at the next byte.
// Example: E2 82 AC gives 0x20AC, while a lone FF gives 0xDCFF.
std::vector<char32_t> decode_utf8(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = byte(i);
        std::size_t length = 0;
        char32_t value = 0;
        char32_t minimum = 0;
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, value = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, value = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, value = lead & 0x07, minimum = 0x10000;
        }
        bool valid = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const unsigned char next = byte(i + k);
            valid = (next & 0xC0) == 0x80;
            value = (value << 6) | (next & 0x3F);
        }
        valid =
            valid && value >= minimum && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
        if (valid) {
            out.push_back(value);
            i += length;
        } else {
            out.push_back(kStrayByteBase + lead);
            ++i;
        }
    }
    return out;
}

} // namespace

std::expected<GlobPattern, GlobError> GlobPattern::compile(std::string_view pattern) {
    const auto fail = [&](std::string reason) {
        return std::unexpected(GlobError{std::string(pattern), std::move(reason)});
    };
    const std::vector<char32_t> chars = decode_utf8(pattern);
    GlobPattern out;
    out.m_text = std::string(pattern);
    std::size_t i = 0;
    while (i < chars.size()) {
        const char32_t c = chars[i];
        Token token;
        if (c == U'*') {
            ++i;
            // A run of stars matches what one star matches.
            if (!out.m_tokens.empty() && out.m_tokens.back().kind == Token::Kind::AnyRun) {
                continue;
            }
            token.kind = Token::Kind::AnyRun;
        } else if (c == U'?') {
            ++i;
            token.kind = Token::Kind::AnyOne;
        } else if (c == U'[') {
            // A `]` right after `[` or `[!` is a member, not the end, so `[]a]` holds `]` and `a`.
            // A `-` just before `]` is a literal, as in `[a-]`. Error positions count code points
            // from 1 at the `[`, not bytes.
            const std::size_t open = i;
            std::size_t k = i + 1;
            token.kind = Token::Kind::Class;
            if (k < chars.size() && chars[k] == U'!') {
                token.negated = true;
                ++k;
            }
            bool closed = false;
            bool first = true;
            while (k < chars.size()) {
                if (chars[k] == U']' && !first) {
                    closed = true;
                    ++k;
                    break;
                }
                first = false;
                const char32_t low = chars[k];
                if (k + 2 < chars.size() && chars[k + 1] == U'-' && chars[k + 2] != U']') {
                    const char32_t high = chars[k + 2];
                    if (high < low) {
                        return fail("reversed range in class at character " +
                                    std::to_string(open + 1));
                    }
                    token.ranges.push_back({low, high});
                    k += 3;
                } else {
                    token.ranges.push_back({low, low});
                    ++k;
                }
            }
            if (!closed) {
                return fail("unclosed class at character " + std::to_string(open + 1));
            }
            i = k;
        } else {
            ++i;
            token.literal = c;
        }
        out.m_tokens.push_back(std::move(token));
    }
    return out;
}

bool GlobPattern::token_matches(const Token& token, char32_t c) const {
    switch (token.kind) {
    case Token::Kind::Literal:
        return token.literal == c;
    case Token::Kind::AnyOne:
        return true;
    case Token::Kind::Class: {
        const bool in = std::any_of(token.ranges.begin(), token.ranges.end(),
                                    [c](const Range& r) { return r.first <= c && c <= r.last; });
        return in != token.negated;
    }
    // Star tokens never reach this function; matches handles them before calling it.
    case Token::Kind::AnyRun:
        break;
    }
    return false;
}

bool GlobPattern::matches(std::string_view text) const {
    const std::vector<char32_t> chars = decode_utf8(text);
    // Greedy matching with one resume point: when a later token fails, the most recent
    // star takes one more character. Earlier stars never need to be revisited, so the
    // cost stays at most the product of the two lengths.
    std::size_t t = 0;
    std::size_t c = 0;
    // npos means no star has been seen yet, so the first mismatch fails at once. Example: for
    // `a*b` on `acb`, `a` matches, the star records c=1, `b` fails on `c`, so the star takes `c`
    // and `b` then matches at c=2.
    std::size_t star_token = std::string::npos;
    std::size_t star_char = 0;
    while (c < chars.size()) {
        if (t < m_tokens.size() && m_tokens[t].kind == Token::Kind::AnyRun) {
            star_token = t++;
            star_char = c;
        } else if (t < m_tokens.size() && token_matches(m_tokens[t], chars[c])) {
            ++t;
            ++c;
        } else if (star_token != std::string::npos) {
            t = star_token + 1;
            c = ++star_char;
        } else {
            return false;
        }
    }
    // The text is used up; stars left at the end match the empty rest, so an empty text matches
    // only an empty pattern or one made of stars.
    while (t < m_tokens.size() && m_tokens[t].kind == Token::Kind::AnyRun) {
        ++t;
    }
    return t == m_tokens.size();
}

// Compiles on every call; to match one pattern many times, keep the GlobPattern returned by
// compile instead.
std::expected<bool, GlobError> glob_matches(std::string_view pattern, std::string_view text) {
    auto compiled = GlobPattern::compile(pattern);
    if (!compiled) {
        return std::unexpected(std::move(compiled.error()));
    }
    return compiled->matches(text);
}

} // namespace corvane::permissions
