// PNG encoding and decoding of icon images (8-bit RGBA, not interlaced), through libpng.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "icons/rgba_image.h"

namespace corvane::icons {

// Encodes the image as an 8-bit RGBA, non-interlaced PNG holding only the image chunks
// (no time stamp or text), so equal images always give equal files. Sides of more than
// 4096 pixels, or pixels that do not match the size, give an error text.
std::expected<std::vector<std::uint8_t>, std::string> encode_png(const RgbaImage& image);

// Decodes a complete PNG file. Only the format the icons use is accepted: 8-bit RGBA
// (colour type 6), not interlaced, sides of at most 4096 pixels. Anything else, or a damaged
// file, gives an error text.
std::expected<RgbaImage, std::string> decode_png(std::span<const std::uint8_t> bytes);

} // namespace corvane::icons
