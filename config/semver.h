// A semantic version: major.minor.patch with optional "-" pre-release and "+" build
// metadata, parsed from and printed back to its text form.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace corvane::config {

struct SemVer {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::string pre_release; // empty when absent
    std::string build;       // empty when absent

    bool operator==(const SemVer&) const = default;

    // Parses "1.2.3", "1.2.3-rc.1", "1.2.3+build.5" and "1.2.3-rc.1+build.5". Numeric parts
    // have no leading zeros; identifiers are non-empty runs of [0-9A-Za-z-] split by dots.
    static std::expected<SemVer, std::string> parse(std::string_view text);

    // The text form: major.minor.patch, then "-" pre-release and "+" build when present.
    std::string to_string() const;
};

} // namespace corvane::config
