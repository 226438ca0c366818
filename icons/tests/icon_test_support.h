// Helpers shared by the icon tests: file reading, a PNG header reader and a PNG decoder
// that do not go through the code under test, and the letter-mark's visible properties.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>

#include "icons/rgba_image.h"

namespace corvane::icons::testing {

inline const std::filesystem::path kIconsDir = CORVANE_ICONS_DIR;

inline std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot read " << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct PngHeader {
    std::uint32_t width;
    std::uint32_t height;
    int bit_depth;
    int colour_type;
    int interlace;
};

// The IHDR fields, read straight from the bytes: signature, then the IHDR chunk first.
inline std::optional<PngHeader> read_png_header(std::span<const std::uint8_t> b) {
    static constexpr std::uint8_t kStart[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                              0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    if (b.size() < 33 || !std::equal(std::begin(kStart), std::end(kStart), b.begin())) {
        return std::nullopt;
    }
    auto be32 = [&](std::size_t at) {
        return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 |
               std::uint32_t{b[at + 2]} << 8 | b[at + 3];
    };
    return PngHeader{be32(16), be32(20), b[24], b[25], b[28]};
}

// Decodes with libpng's simplified reader into straight RGBA.
inline std::optional<RgbaImage> decode_independently(std::span<const std::uint8_t> bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGBA;
    RgbaImage out{image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return out;
}

// The letter-mark as anyone sees it: every pixel opaque and a blend of the green
// background and white; green corners and centre (the letter's hollow); white strokes.
inline void expect_letter_mark(const RgbaImage& image) {
    ASSERT_EQ(image.pixels.size(), std::size_t{image.width} * image.height * 4);
    constexpr std::uint8_t kGreen[] = {0x16, 0xA3, 0x4A};
    std::size_t white = 0;
    std::size_t green = 0;
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        const std::uint8_t* px = &image.pixels[i];
        ASSERT_EQ(px[3], 0xFF) << "pixel " << i / 4 << " is not opaque";
        // Share of white in the pixel, read from red; green and blue must agree.
        const double t = (px[0] - kGreen[0]) / double(0xFF - kGreen[0]);
        ASSERT_GE(t, 0.0) << "pixel " << i / 4;
        for (int c = 1; c < 3; ++c) {
            ASSERT_NEAR(px[c], kGreen[c] + t * (0xFF - kGreen[c]), 1.5)
                << "pixel " << i / 4 << " channel " << c;
        }
        white += px[0] == 0xFF && px[1] == 0xFF && px[2] == 0xFF;
        green += px[0] == kGreen[0] && px[1] == kGreen[1] && px[2] == kGreen[2];
    }
    const std::size_t count = image.pixels.size() / 4;
    EXPECT_GT(white, count / 20) << "the letter is missing or too thin";
    EXPECT_GT(green, count / 2) << "the background is not solid green";
    const std::uint32_t w = image.width;
    const std::uint32_t h = image.height;
    for (auto [x, y] : {std::pair{0u, 0u}, std::pair{w - 1, 0u}, std::pair{0u, h - 1},
                        std::pair{w - 1, h - 1}, std::pair{w / 2, h / 2}}) {
        const std::uint8_t* px = &image.pixels[(std::size_t{y} * w + x) * 4];
        EXPECT_TRUE(std::equal(px, px + 3, kGreen)) << "pixel (" << x << ", " << y << ")";
    }
}

} // namespace corvane::icons::testing
