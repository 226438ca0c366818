/*
 * Parses semantic version text into SemVer and prints it back. parse first removes the "+" build
 * metadata, then the "-" pre-release from what remains, checks each with check_identifiers, and
 * splits the rest into exactly three dot-separated numbers read by parse_number. Every error comes
 * back as a message in std::expected.
 */
#include "config/semver.h"

#include <charconv>

namespace corvane::config {
namespace {

bool is_identifier_char(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           c == '-';
}

// Empty text counts as non-numeric, so an empty part such as the middle one in "1..3" fails here.
bool is_numeric(std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

std::expected<std::uint64_t, std::string> parse_number(std::string_view part,
                                                       std::string_view what) {
    if (!is_numeric(part)) {
        return std::unexpected("invalid " + std::string(what) + " version number: \"" +
                               std::string(part) + "\"");
    }
    // A lone "0" passes, but "00" and "01" fail. This keeps the text of each number unique, so
    // to_string gives it back unchanged.
    if (part.size() > 1 && part.front() == '0') {
        return std::unexpected("leading zero in " + std::string(what) + " version number");
    }
    std::uint64_t value = 0;
    // Only digits reach this point, so overflow is the one failure left: "18446744073709551616"
    // exceeds uint64 and gives result_out_of_range.
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (ec != std::errc{} || end != part.data() + part.size()) {
        return std::unexpected(std::string(what) + " version number is too large");
    }
    return value;
}

// Dot-separated identifiers; numeric pre-release identifiers may not have leading zeros.
std::expected<void, std::string> check_identifiers(std::string_view text, std::string_view what,
                                                   bool numeric_no_leading_zero) {
    std::size_t start = 0;
    while (true) {
        std::size_t dot = text.find('.', start);
        // With npos, substr takes the rest of the text, so the last segment needs no special case.
        // A trailing or doubled dot leaves an empty segment.
        std::string_view id = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (id.empty()) {
            return std::unexpected("empty identifier segment in " + std::string(what));
        }
        for (char c : id) {
            if (!is_identifier_char(c)) {
                return std::unexpected("unexpected character in " + std::string(what));
            }
        }
        // The zero rule applies only to all-digit identifiers: pre-release "01" fails, while "0a"
        // passes.
        if (numeric_no_leading_zero && is_numeric(id) && id.size() > 1 && id.front() == '0') {
            return std::unexpected("invalid leading zero in " + std::string(what) +
                                   " identifier");
        }
        if (dot == std::string_view::npos) {
            return {};
        }
        start = dot + 1;
    }
}

} // namespace

std::expected<SemVer, std::string> SemVer::parse(std::string_view text) {
    if (text.empty()) {
        return std::unexpected("empty string, expected a semver version");
    }
    SemVer v;
    std::string_view core = text;
    // Build metadata is split off first, so a "-" inside it, as in "1.0.0+a-b", stays in build.
    if (auto plus = core.find('+'); plus != std::string_view::npos) {
        v.build = std::string(core.substr(plus + 1));
        core = core.substr(0, plus);
        if (auto ok = check_identifiers(v.build, "build metadata", false); !ok) {
            return std::unexpected(ok.error());
        }
    }
    // The first "-" starts the pre-release: "1.2.3-alpha-1.0a" gives pre-release "alpha-1.0a".
    // With "-1.0.0" the core becomes empty and fails below.
    if (auto dash = core.find('-'); dash != std::string_view::npos) {
        v.pre_release = std::string(core.substr(dash + 1));
        core = core.substr(0, dash);
        if (auto ok = check_identifiers(v.pre_release, "pre-release", true); !ok) {
            return std::unexpected(ok.error());
        }
    }
    std::string_view parts[3];
    for (int i = 0; i < 3; ++i) {
        std::size_t dot = core.find('.');
        if (i < 2) {
            if (dot == std::string_view::npos) {
                return std::unexpected("unexpected end of input while parsing version number");
            }
            parts[i] = core.substr(0, dot);
            core = core.substr(dot + 1);
        } else {
            if (dot != std::string_view::npos) {
                return std::unexpected("unexpected character '.' after patch version number");
            }
            parts[i] = core;
        }
    }
    static constexpr std::string_view kNames[3] = {"major", "minor", "patch"};
    std::uint64_t* fields[3] = {&v.major, &v.minor, &v.patch};
    for (int i = 0; i < 3; ++i) {
        auto n = parse_number(parts[i], kNames[i]);
        if (!n) {
            return std::unexpected(n.error());
        }
        *fields[i] = *n;
    }
    return v;
}

std::string SemVer::to_string() const {
    std::string out =
        std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    if (!pre_release.empty()) {
        out += "-" + pre_release;
    }
    if (!build.empty()) {
        out += "+" + build;
    }
    return out;
}

} // namespace corvane::config
