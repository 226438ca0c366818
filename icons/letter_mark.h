// The client's icon artwork: a white "C" letter-mark on a solid green square.
#pragma once

#include <cstdint>

#include "icons/rgba_image.h"

namespace corvane::icons {

struct Rgb {
    std::uint8_t r;
    std::uint8_t g;
    std::uint8_t b;
};

inline constexpr Rgb kMarkBackground{0x16, 0xA3, 0x4A};
inline constexpr Rgb kMarkForeground{0xFF, 0xFF, 0xFF};

// Draws the letter-mark on a square of `size` pixels. Every pixel is fully opaque; edge
// pixels of the letter are blends of the two colours. The drawing uses integer arithmetic
// only, so the same size always gives the same bytes on every build.
RgbaImage draw_letter_mark(std::uint32_t size);

} // namespace corvane::icons
