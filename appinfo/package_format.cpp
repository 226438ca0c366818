#include "appinfo/package_format.h"

#include <array>
#include <cstddef>
#include <utility>

namespace corvane::appinfo {

// The marker the packaging step searches for and rewrites in place: the prefix, "_VAR_"
// and a three-letter code, 27 bytes plus the terminating NUL. `used` keeps it in the
// image even though it is only read through a volatile pointer. External linkage keeps
// the compiler from copying its value into the debug information, so the bytes occur in
// the executable once and a rewrite cannot miss a second copy.
extern const char kPackageMarker[];
[[gnu::used]] const char kPackageMarker[] = "__TRELLIS_PKGFORMAT_VAR_NSS";
static_assert(sizeof kPackageMarker == 28, "the packaging marker is 27 bytes plus NUL");

namespace {

constexpr std::string_view kMarkerPrefix = "__TRELLIS_PKGFORMAT";
constexpr std::string_view kMarkerSeparator = "_VAR_";
constexpr std::size_t kMarkerLength = 27;
static_assert(kMarkerPrefix.size() == 19);
static_assert(kMarkerPrefix.size() + kMarkerSeparator.size() + 3 == kMarkerLength);

// Codes in the order they are compared.
constexpr std::array<std::pair<std::string_view, PackageFormat>, 5> kMarkerCodes{{
    {"DEB", PackageFormat::Deb},
    {"RPM", PackageFormat::Rpm},
    {"APP", PackageFormat::AppImage},
    {"MSI", PackageFormat::Msi},
    {"NSS", PackageFormat::Nsis},
}};

} // namespace

std::string_view package_format_name(PackageFormat format) {
    switch (format) {
    case PackageFormat::App:
        return "app";
    case PackageFormat::Dmg:
        return "dmg";
    case PackageFormat::Deb:
        return "deb";
    case PackageFormat::Rpm:
        return "rpm";
    case PackageFormat::AppImage:
        return "appimage";
    case PackageFormat::Msi:
        return "msi";
    case PackageFormat::Nsis:
        return "nsis";
    }
    return "app";
}

std::optional<PackageFormat> package_format_from_marker(std::string_view marker) {
    if (marker.size() != kMarkerLength) {
        return std::nullopt;
    }
    for (const auto& [code, format] : kMarkerCodes) {
        std::string expected;
        expected.reserve(kMarkerLength);
        expected += kMarkerPrefix;
        expected += kMarkerSeparator;
        expected += code;
        if (marker == expected) {
            return format;
        }
    }
    return std::nullopt;
}

std::string embedded_package_marker() {
    // A volatile read: the compiler may not assume the bytes still hold the literal, so
    // neither the read nor the comparison after it is folded into a constant answer.
    const volatile char* bytes = kPackageMarker;
    std::string marker;
    for (std::size_t i = 0; i < sizeof kPackageMarker && bytes[i] != '\0'; ++i) {
        marker.push_back(bytes[i]);
    }
    return marker;
}

std::optional<PackageFormat> embedded_package_format() {
    return package_format_from_marker(embedded_package_marker());
}

} // namespace corvane::appinfo
