// Decoding PNG files and ICO icons (PNG or BMP images inside) to RGBA pixels.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "bridge/command_call.h"

namespace corvane::builtins {

struct DecodedImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bridge::Bytes rgba; // straight alpha, rows from the top
};

// The most pixels a decoded image may have (256 MiB of RGBA). A few bytes of compressed
// data can announce a huge image; this keeps such data from exhausting memory.
inline constexpr std::uint64_t kMaxDecodedPixels = std::uint64_t{1} << 26;

// True when `data` starts like a PNG file or an ICO icon.
bool looks_like_image(std::span<const std::uint8_t> data);

// A PNG of any colour type and depth, converted to 8-bit RGBA without colour management:
// palettes and grey are expanded, 16-bit samples keep their high byte, a missing alpha
// channel becomes opaque (or follows the transparency chunk). The whole file must be
// intact up to its end chunk. Errors describe what is wrong with the data.
std::expected<DecodedImage, std::string> decode_png(std::span<const std::uint8_t> data);

// The largest image of an ICO icon (most pixels, then most bits per pixel; the first on
// a tie), stored as PNG or as an uncompressed BMP of 1, 4, 8, 24 or 32 bits per pixel
// with its transparency mask.
std::expected<DecodedImage, std::string> decode_ico(std::span<const std::uint8_t> data);

// PNG or ICO, told apart by their first bytes. Errors read "invalid icon: {reason}".
std::expected<DecodedImage, std::string> decode_image(std::span<const std::uint8_t> data);

} // namespace corvane::builtins
