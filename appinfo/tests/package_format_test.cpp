/*
 * Checks the marker parser against every known code and many near misses, the name of each format,
 * and the marker this build carries when no packaging step has rewritten it.
 */
#include "appinfo/package_format.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace corvane::appinfo {
namespace {

using namespace std::string_literals;

// Only an exact 27-byte match selects a format. A DMG code, a lower-case code, a changed prefix or
// separator, one byte more or less, and a trailing NUL (kept in the string by the s suffix) all
// give none.
TEST(PackageMarker, SelectsTheFormatOfAKnownCodeAndNothingElse) {
    struct Case {
        std::string marker;
        std::optional<std::string_view> format;
    } cases[] = {
        {"__TRELLIS_PKGFORMAT_VAR_DEB", "deb"},
        {"__TRELLIS_PKGFORMAT_VAR_RPM", "rpm"},
        {"__TRELLIS_PKGFORMAT_VAR_APP", "appimage"},
        {"__TRELLIS_PKGFORMAT_VAR_MSI", "msi"},
        {"__TRELLIS_PKGFORMAT_VAR_NSS", "nsis"},
        // Unknown codes, including the formats no code selects and a lower-case code.
        {"__TRELLIS_PKGFORMAT_VAR_DMG", std::nullopt},
        {"__TRELLIS_PKGFORMAT_VAR_XYZ", std::nullopt},
        {"__TRELLIS_PKGFORMAT_VAR_nss", std::nullopt},
        // Wrong prefix or separator at the right length.
        {"__CORVANE_PKGFORMAT_VAR_NSS", std::nullopt},
        {"__trellis_PKGFORMAT_VAR_NSS", std::nullopt},
        {"__TRELLIS_PKGFORMAT-VAR-NSS", std::nullopt},
        {"X_TRELLIS_PKGFORMAT_VAR_NSS", std::nullopt},
        // Wrong lengths around a known marker.
        {"__TRELLIS_PKGFORMAT_VAR_NS", std::nullopt},
        {"__TRELLIS_PKGFORMAT_VAR_NSSS", std::nullopt},
        {"__TRELLIS_PKGFORMAT_VAR_NSS\0"s, std::nullopt},
        {" __TRELLIS_PKGFORMAT_VAR_NSS", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marker);
        auto format = package_format_from_marker(c.marker);
        // Asserting presence first keeps the dereference below valid and ends the case on a
        // mismatch.
        ASSERT_EQ(format.has_value(), c.format.has_value());
        if (format) {
            EXPECT_EQ(package_format_name(*format), *c.format);
        }
    }
}

// App and Dmg are checked here because no marker code can select them.
TEST(PackageMarker, EveryFormatHasItsLowerCaseName) {
    struct Case {
        PackageFormat format;
        std::string_view name;
    } cases[] = {
        {PackageFormat::App, "app"},           {PackageFormat::Dmg, "dmg"},
        {PackageFormat::Deb, "deb"},           {PackageFormat::Rpm, "rpm"},
        {PackageFormat::AppImage, "appimage"}, {PackageFormat::Msi, "msi"},
        {PackageFormat::Nsis, "nsis"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(package_format_name(c.format), c.name);
    }
}

// With no packaging rewrite the image holds the compiled literal, whose NSS code maps to Nsis.
TEST(PackageMarker, ThisBuildCarriesTheInstallerMarker) {
    EXPECT_EQ(embedded_package_marker(), "__TRELLIS_PKGFORMAT_VAR_NSS");
    EXPECT_EQ(embedded_package_format(), PackageFormat::Nsis);
}

} // namespace
} // namespace corvane::appinfo
