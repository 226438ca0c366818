// The package format an installed client came from, as the packaging step records it in
// the executable's packaging marker, and the reading of that marker.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane::appinfo {

// Every format the client knows; `App` and `Dmg` are never selected by a marker code.
enum class PackageFormat { App, Dmg, Deb, Rpm, AppImage, Msi, Nsis };

// The lower-case name pages receive: "app", "dmg", "deb", "rpm", "appimage", "msi", "nsis".
std::string_view package_format_name(PackageFormat format);

// The format a marker names: the marker must be exactly 27 bytes and equal, whole, the
// fixed prefix followed by "_VAR_" and one known code. Anything else names none.
std::optional<PackageFormat> package_format_from_marker(std::string_view marker);

// The marker as this executable carries it now, up to its first NUL byte. The bytes are
// read from the executable's image at run time, so a packaging step that rewrote them in
// place is seen.
std::string embedded_package_marker();

// The format recorded in this executable's marker, or none.
std::optional<PackageFormat> embedded_package_format();

} // namespace corvane::appinfo
