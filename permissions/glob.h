// Glob patterns over whole texts: window and web view labels in the permission table and
// the opener's URL scope.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane::permissions {

// Why a pattern was rejected; `pattern` is the text as given.
struct GlobError {
    std::string pattern;
    std::string reason;
    bool operator==(const GlobError&) const = default;
};

// A compiled pattern. It matches the whole text, case-sensitively. `*` matches any run of
// characters, separators such as `/` and `\` included; `?` matches exactly one character;
// `[abc]`, `[a-z]` and `[!x]` are classes as in shell patterns (a `]` or `-` first in the
// class, or a `-` last, stands for itself). A backslash is an ordinary character, so that
// Windows paths can be written as they are; `[*]`, `[?]` and `[[]` match the
// metacharacters literally. Texts and patterns are UTF-8; a character is one code point,
// and a byte that is not valid UTF-8 counts as a character of its own.
class GlobPattern {
public:
    // Fails for a class that is never closed or a range whose ends are reversed.
    static std::expected<GlobPattern, GlobError> compile(std::string_view pattern);

    bool matches(std::string_view text) const;
    const std::string& text() const { return m_text; }

private:
    struct Range {
        char32_t first;
        char32_t last;
    };
    struct Token {
        enum class Kind : std::uint8_t { Literal, AnyOne, AnyRun, Class };
        Kind kind = Kind::Literal;
        char32_t literal = 0;
        bool negated = false;
        std::vector<Range> ranges;
    };

    bool token_matches(const Token& token, char32_t c) const;

    std::string m_text;
    std::vector<Token> m_tokens;
};

// Compiles `pattern` and matches it against `text` in one step.
std::expected<bool, GlobError> glob_matches(std::string_view pattern, std::string_view text);

} // namespace corvane::permissions
