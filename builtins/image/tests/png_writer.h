// Test helper: writes PNG files of any colour type with libpng, and wraps images into
// ICO icons, so that decoder tests can build their inputs.
#pragma once

#include <cstdint>
#include <vector>

#include "bridge/command_call.h"

namespace corvane::builtins::test_support {

struct PngLayout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int color_type = 6; // PNG colour type: 0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA
    int bit_depth = 8;
    bool interlaced = false;
    // Packed rows as the PNG stores them (16-bit samples big-endian), top row first.
    bridge::Bytes rows;
    // For colour type 3: RGB triples.
    bridge::Bytes palette;
    // The transparency chunk's raw contents, when non-empty.
    bridge::Bytes transparency;
};

bridge::Bytes write_png(const PngLayout& layout);
bridge::Bytes write_rgba_png(std::uint32_t width, std::uint32_t height, const bridge::Bytes& rgba);

// A deterministic RGBA pattern with varied alpha.
bridge::Bytes pattern_rgba(std::uint32_t width, std::uint32_t height);

struct IcoEntry {
    std::uint32_t width; // 256 is written as 0
    std::uint32_t height;
    std::uint16_t bits_per_pixel;
    bridge::Bytes data; // a PNG file or a BMP image (header, palette, pixels, mask)
};
bridge::Bytes write_ico(const std::vector<IcoEntry>& entries);

} // namespace corvane::builtins::test_support
