// Positions, sizes and monitors as the host reports them, in physical pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace corvane::host {

// Signed coordinates let positions be negative, e.g. x = -20.
struct PhysicalPosition {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const PhysicalPosition&) const = default;
};

// Sizes are unsigned, so a width or height is never negative.
struct PhysicalSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const PhysicalSize&) const = default;
};

// Cursor coordinates are doubles, so they can be fractional, unlike PhysicalPosition.
struct CursorPosition {
    double x = 0;
    double y = 0;
    bool operator==(const CursorPosition&) const = default;
};

// The work area is held separately from the full monitor bounds. The name may be absent, and the
// defaulted == compares every field, the name included.
struct Monitor {
    std::optional<std::string> name;
    PhysicalSize size;
    PhysicalPosition position;
    PhysicalPosition work_area_position;
    PhysicalSize work_area_size;
    double scale_factor = 1.0;
    bool operator==(const Monitor&) const = default;
};

enum class SystemTheme { Light, Dark };

} // namespace corvane::host
