#include "icons/letter_mark.h"

#include <cstdint>

namespace corvane::icons {
namespace {

// Each pixel is split into kSamples x kSamples sample points; the share of points inside
// the letter decides how much white the pixel gets.
constexpr std::int64_t kSamples = 8;

// Geometry as fractions (in hundredths) of the square's side: a ring centred in the
// square, opened on the right by a wedge of 90 degrees.
constexpr std::int64_t kOuterRadius = 34;
constexpr std::int64_t kInnerRadius = 20;

std::uint8_t blend(std::uint8_t background, std::uint8_t foreground, std::int64_t covered,
                   std::int64_t total) {
    return static_cast<std::uint8_t>(
        (background * (total - covered) + foreground * covered + total / 2) / total);
}

} // namespace

RgbaImage draw_letter_mark(std::uint32_t size) {
    RgbaImage image{size, size, std::vector<std::uint8_t>(std::size_t{size} * size * 4)};
    // Sample coordinates are measured in half sample steps so that every sample point (the
    // centre of its sub-square) lies on an integer: sample i sits at 2i + 1, the side is
    // `side` units long and the centre is at side / 2.
    const std::int64_t side = 2 * kSamples * size;
    const std::int64_t centre = side / 2;
    const std::int64_t outer = kOuterRadius * side; // radius x 100
    const std::int64_t inner = kInnerRadius * side;
    const std::int64_t total = kSamples * kSamples;

    for (std::uint32_t y = 0; y < size; ++y) {
        for (std::uint32_t x = 0; x < size; ++x) {
            std::int64_t covered = 0;
            for (std::int64_t sy = 0; sy < kSamples; ++sy) {
                const std::int64_t dy = 2 * (y * kSamples + sy) + 1 - centre;
                for (std::int64_t sx = 0; sx < kSamples; ++sx) {
                    const std::int64_t dx = 2 * (x * kSamples + sx) + 1 - centre;
                    const std::int64_t distance = 10000 * (dx * dx + dy * dy);
                    const bool in_ring = distance < outer * outer && distance >= inner * inner;
                    const bool in_opening = dx > 0 && (dy < 0 ? -dy : dy) < dx;
                    covered += in_ring && !in_opening ? 1 : 0;
                }
            }
            std::uint8_t* px = &image.pixels[(std::size_t{y} * size + x) * 4];
            px[0] = blend(kMarkBackground.r, kMarkForeground.r, covered, total);
            px[1] = blend(kMarkBackground.g, kMarkForeground.g, covered, total);
            px[2] = blend(kMarkBackground.b, kMarkForeground.b, covered, total);
            px[3] = 0xFF;
        }
    }
    return image;
}

} // namespace corvane::icons
