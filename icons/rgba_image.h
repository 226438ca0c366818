// An RGBA picture in memory: the common currency of the icon drawing, encoding and
// decoding code.
#pragma once

#include <cstdint>
#include <vector>

namespace corvane::icons {

// Straight-alpha RGBA, 8 bits per channel, row by row from the top.
struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels; // width * height * 4 bytes

    friend bool operator==(const RgbaImage&, const RgbaImage&) = default;
};

} // namespace corvane::icons
