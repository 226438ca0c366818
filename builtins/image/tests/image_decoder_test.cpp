/*
 * Checks the PNG and ICO decoders against images built in the test: PNG layouts of every colour
 * type and depth, ICO files wrapping PNG or hand-assembled BMP images, the project's own icon
 * files, and broken or cut-off data whose errors are compared word for word. bmp_image assembles
 * the BMP form an icon stores, and expect_image compares a decoding result with an expected size
 * and pixel bytes. Each table test runs its cases under SCOPED_TRACE so that a failure names its
 * case.
 */
#include "builtins/image/image_decoder.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <zlib.h>

#include <gtest/gtest.h>

#include "builtins/image/tests/png_writer.h"

namespace corvane::builtins {
namespace {

using bridge::Bytes;
using namespace test_support;

// A BMP image as an icon stores it: header, palette (B, G, R, 0 per entry), pixel rows
// from the bottom up and the 1-bit mask, each row padded to 4 bytes. Rows are given from
// the top.
Bytes bmp_image(std::int32_t width, std::int32_t height, std::uint16_t bpp,
                const std::vector<Bytes>& rows, const std::vector<Bytes>& mask_rows,
                const Bytes& palette = {}, std::uint32_t compression = 0) {
    Bytes out;
    // Writes low byte first, the little-endian order of the BMP header fields.
    auto u16 = [&](std::uint32_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto u32 = [&](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    // The 40-byte info header: its own size, width, doubled height, one plane, depth, compression,
    // then image size and resolutions left at 0, the palette entry count, and 0 important colours.
    u32(40);
    u32(static_cast<std::uint32_t>(width));
    // An icon BMP counts its image and its mask together, so the height field is twice the image
    // height: an image 2 rows high writes 4.
    u32(static_cast<std::uint32_t>(height * 2));
    u16(1);
    u16(bpp);
    u32(compression);
    u32(0);
    u32(0);
    u32(0);
    // Each palette entry is 4 bytes, so 12 bytes of palette give a count of 3.
    u32(static_cast<std::uint32_t>(palette.size() / 4));
    u32(0);
    out.insert(out.end(), palette.begin(), palette.end());
    auto put_rows = [&](const std::vector<Bytes>& list) {
        // Walking the list backwards writes the bottom row first, as BMP stores rows.
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            Bytes row = *it;
            // Rows are padded to a multiple of 4 bytes: a 9-byte row of three 24-bit pixels
            // becomes 12 bytes, and a 1-byte mask row becomes 4.
            row.resize((row.size() + 3) / 4 * 4, 0);
            out.insert(out.end(), row.begin(), row.end());
        }
    };
    put_rows(rows);
    // The mask follows the pixel rows, bottom-up and padded the same way.
    put_rows(mask_rows);
    return out;
}

void expect_image(const std::expected<DecodedImage, std::string>& got, std::uint32_t width,
                  std::uint32_t height, const Bytes& rgba) {
    // ASSERT ends this helper on failure, so the field checks never touch an error result and the
    // decoder's message is printed instead.
    ASSERT_TRUE(got.has_value()) << got.error();
    EXPECT_EQ(got->width, width);
    EXPECT_EQ(got->height, height);
    EXPECT_EQ(got->rgba, rgba);
}

// Colour types follow the PNG standard: 0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGBA.
TEST(PngDecoding, EveryColourTypeBecomesRgba) {
    struct Case {
        const char* name;
        PngLayout layout;
        Bytes rgba;
    } cases[] = {
        {"rgba 8", {3, 2, 6, 8, false, pattern_rgba(3, 2), {}, {}}, pattern_rgba(3, 2)},
        {"rgb 8",
         {2, 1, 2, 8, false, {10, 20, 30, 40, 50, 60}, {}, {}},
         {10, 20, 30, 255, 40, 50, 60, 255}},
        {"rgb 8 with a transparent colour",
         {2, 1, 2, 8, false, {10, 20, 30, 40, 50, 60}, {}, {0, 40, 0, 50, 0, 60}},
         {10, 20, 30, 255, 40, 50, 60, 0}},
        {"palette with transparency",
         {3, 1, 3, 8, false, {0, 1, 1}, {1, 2, 3, 4, 5, 6}, {128}},
         {1, 2, 3, 128, 4, 5, 6, 255, 4, 5, 6, 255}},
        {"palette 2-bit",
         {4, 1, 3, 2, false, {0b00011011}, {9, 9, 9, 1, 1, 1, 2, 2, 2, 3, 3, 3}, {}},
         {9, 9, 9, 255, 1, 1, 1, 255, 2, 2, 2, 255, 3, 3, 3, 255}},
        {"grey 1-bit",
         {3, 1, 0, 1, false, {0b10100000}, {}, {}},
         {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255}},
        {"grey 8 with a transparent value",
         {2, 1, 0, 8, false, {7, 8}, {}, {0, 8}},
         {7, 7, 7, 255, 8, 8, 8, 0}},
        {"grey and alpha 16",
         {1, 1, 4, 16, false, {0x12, 0x34, 0xAB, 0xCD}, {}, {}},
         {0x12, 0x12, 0x12, 0xAB}},
        {"rgba 16",
         {1, 1, 6, 16, false, {1, 0xFF, 2, 0xFE, 3, 0xFD, 4, 0xFC}, {}, {}},
         {1, 2, 3, 4}},
        {"rgba 8 interlaced", {9, 7, 6, 8, true, pattern_rgba(9, 7), {}, {}}, pattern_rgba(9, 7)},
    };
    // Worked cases: the 2-bit palette byte 0b00011011 yields indices 0, 1, 2, 3; a transparency
    // chunk of {128} covers only palette entry 0, so later entries stay opaque; the 16-bit
    // transparent colour (40, 50, 60) clears only the second pixel's alpha; the 9 x 7 interlaced
    // image leaves partial blocks at its right and bottom edges.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto png = write_png(c.layout);
        // The PNG decoder and the detecting entry point must give the same result.
        expect_image(decode_png(png), c.layout.width, c.layout.height, c.rgba);
        expect_image(decode_image(png), c.layout.width, c.layout.height, c.rgba);
    }
}

// Reads icon files from the source tree found through CORVANE_SOURCE_DIR.
TEST(ImageDecoding, TheProjectIconsDecodeToTheirSizes) {
    struct Case {
        const char* file;
        std::uint32_t side;
    } cases[] = {
        {"32x32.png", 32},
        {"128x128.png", 128},
        {"128x128@2x.png", 256},
        {"icon.ico", 256}, // the largest of its six images
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::ifstream in(std::filesystem::path(CORVANE_SOURCE_DIR) / "icons" / c.file,
                         std::ios::binary);
        ASSERT_TRUE(in) << "missing icon file";
        const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        auto got = decode_image(bytes);
        ASSERT_TRUE(got.has_value()) << got.error();
        EXPECT_EQ(got->width, c.side);
        EXPECT_EQ(got->height, c.side);
        // ASSERT rather than EXPECT, because the corner check below reads the first four bytes.
        ASSERT_EQ(got->rgba.size(), std::size_t{c.side} * c.side * 4);
        // The artwork is a letter-mark on an opaque green square: the corner is green.
        EXPECT_EQ(Bytes(got->rgba.begin(), got->rgba.begin() + 4), (Bytes{0x16, 0xA3, 0x4A, 0xFF}));
    }
}

TEST(PngDecoding, EveryTruncationAndEveryFlippedByteFailsCleanly) {
    const Bytes png = write_rgba_png(8, 8, pattern_rgba(8, 8));
    // Every proper prefix, from empty up to one byte short of the whole file, must fail, and
    // always with decode_image's "invalid icon: " prefix.
    for (std::size_t cut = 0; cut < png.size(); ++cut) {
        SCOPED_TRACE(cut);
        auto got = decode_image(std::span(png).first(cut));
        ASSERT_FALSE(got.has_value());
        EXPECT_TRUE(got.error().starts_with("invalid icon: ")) << got.error();
    }
    // Every chunk of this file is critical and carries a checksum, so any changed byte is
    // found.
    for (std::size_t at = 0; at < png.size(); ++at) {
        SCOPED_TRACE(at);
        Bytes broken = png;
        // XOR with 0x5A never leaves a byte as it was, so each position really changes, whether it
        // falls in the signature, a length, a type, data or a checksum.
        broken[at] ^= 0x5A;
        EXPECT_FALSE(decode_png(broken).has_value());
    }
}

TEST(PngDecoding, RefusesImagesTooLargeToHoldBeforeAllocating) {
    // The 1x1 file is valid, and only its announced size is raised.
    Bytes png = write_rgba_png(1, 1, {1, 2, 3, 4});
    // IHDR's width and height sit at bytes 16..23, its checksum at 29..32.
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        png[at] = static_cast<std::uint8_t>(v >> 24);
        png[at + 1] = static_cast<std::uint8_t>(v >> 16);
        png[at + 2] = static_cast<std::uint8_t>(v >> 8);
        png[at + 3] = static_cast<std::uint8_t>(v);
    };
    // 20000 x 20000 is 400,000,000 pixels, about six times the limit of 67,108,864.
    put32(16, 20000);
    put32(20, 20000);
    // The IHDR checksum covers its 4-byte type and 13 data bytes, 17 bytes from offset 12;
    // recomputing it makes the size limit, not a bad checksum, the reason for failure.
    put32(29, static_cast<std::uint32_t>(crc32(0, png.data() + 12, 17)));
    auto got = decode_image(png);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error(),
              "invalid icon: the image is 20000x20000 pixels, more than the 67108864 an image "
              "may have");
}

TEST(IcoDecoding, TakesTheLargestImageInPngOrBmpForm) {
    const Bytes big = pattern_rgba(32, 32);
    // Pixel count decides: the 32x32 entry wins although it is neither the first nor the last
    // entry.
    auto ico = write_ico({{16, 16, 32, write_rgba_png(16, 16, pattern_rgba(16, 16))},
                          {32, 32, 32, write_rgba_png(32, 32, big)},
                          {24, 24, 32, write_rgba_png(24, 24, pattern_rgba(24, 24))}});
    expect_image(decode_image(ico), 32, 32, big);

    // Same size: the deeper image wins; the directory says 0 for 256.
    auto deeper = write_ico({{2, 1, 24, bmp_image(2, 1, 24, {{1, 2, 3, 4, 5, 6}}, {{0}})},
                             {2, 1, 32, bmp_image(2, 1, 32, {{1, 2, 3, 9, 4, 5, 6, 8}}, {{0}})}});
    // BMP stores blue, green, red, so {1, 2, 3} reads back as red 3, green 2, blue 1, and the
    // 32-bit entry's alpha values 9 and 8 are kept.
    expect_image(decode_ico(deeper), 2, 1, {3, 2, 1, 9, 6, 5, 4, 8});
    auto huge = write_ico({{48, 48, 32, write_rgba_png(48, 48, pattern_rgba(48, 48))},
                           {256, 256, 32, write_rgba_png(256, 256, pattern_rgba(256, 256))}});
    // Unless the directory's 0 is read as 256, this entry would rank below the 48x48 one.
    expect_image(decode_ico(huge), 256, 256, pattern_rgba(256, 256));
}

// In the second case every alpha byte is 0 and the mask decides instead: mask bits 0 then 1 give
// alpha 255 then 0.
TEST(IcoDecoding, BmpImagesOfEveryDepthWithTheirMask) {
    // Three entries of blue, green, red and a zero byte: entry 0 reads back as red 30, green 20,
    // blue 10.
    const Bytes palette = {10, 20, 30, 0, 40, 50, 60, 0, 70, 80, 90, 0};
    struct Case {
        const char* name;
        Bytes image;
        std::uint32_t width;
        std::uint32_t height;
        Bytes rgba;
    } cases[] = {
        {"32-bit alpha, mask ignored",
         bmp_image(2, 2, 32, {{1, 2, 3, 4, 5, 6, 7, 8}, {9, 10, 11, 12, 13, 14, 15, 16}},
                   {{0b11000000}, {0b11000000}}),
         2,
         2,
         {3, 2, 1, 4, 7, 6, 5, 8, 11, 10, 9, 12, 15, 14, 13, 16}},
        {"32-bit without alpha takes the mask",
         bmp_image(2, 1, 32, {{1, 2, 3, 0, 4, 5, 6, 0}}, {{0b01000000}}),
         2,
         1,
         {3, 2, 1, 255, 6, 5, 4, 0}},
        {"24-bit, padded rows",
         bmp_image(3, 2, 24, {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {11, 12, 13, 14, 15, 16, 17, 18, 19}},
                   {{0b00100000}, {0b10000000}}),
         3,
         2,
         {3, 2, 1, 255, 6, 5, 4, 255, 9, 8, 7, 0, 13, 12, 11, 0, 16, 15, 14, 255, 19, 18, 17, 255}},
        {"8-bit palette",
         bmp_image(3, 1, 8, {{2, 0, 1}}, {{0b01000000}}, palette),
         3,
         1,
         {90, 80, 70, 255, 30, 20, 10, 0, 60, 50, 40, 255}},
        {"4-bit palette",
         bmp_image(3, 1, 4, {{0x21, 0x00}}, {{0}}, palette),
         3,
         1,
         {90, 80, 70, 255, 60, 50, 40, 255, 30, 20, 10, 255}},
        {"1-bit palette across a byte",
         bmp_image(9, 1, 1, {{0b10000001, 0b10000000}}, {{0, 0b10000000}}, palette),
         9,
         1,
         {60, 50,  40, 255, 30, 20,  10, 255, 30, 20,  10, 255, 30, 20,  10, 255, 30, 20,
          10, 255, 30, 20,  10, 255, 30, 20,  10, 255, 60, 50,  40, 255, 60, 50,  40, 0}},
    };
    // In the 4-bit case 0x21 gives index 2 to the first pixel (high nibble) and 1 to the second;
    // in the 24-bit case the mask rows 0b001 (top) and 0b100 (bottom) clear the third pixel of the
    // top row and the first of the bottom row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is the sole entry of an icon whose directory says 32 bits per pixel, yet the
        // decoded depth follows the BMP header.
        auto ico = write_ico({{c.width, c.height, 32, c.image}});
        expect_image(decode_image(ico), c.width, c.height, c.rgba);
    }
}

TEST(IcoDecoding, BrokenIconsGiveTheirReason) {
    // A 1x1 24-bit image: 3 pixel bytes padded to 4, then one 4-byte mask row.
    const Bytes good_bmp = bmp_image(1, 1, 24, {{1, 2, 3}}, {{0}});
    Bytes outside = write_ico({{1, 1, 24, good_bmp}});
    // The ICO header is 6 bytes, and an entry's 4-byte offset starts 12 bytes into its 16-byte
    // entry.
    outside[6 + 12] = 0xF0; // the entry's offset, far past the end
    // The palette has one entry, while the second pixel uses index 5.
    Bytes bad_index = bmp_image(2, 1, 8, {{0, 5}}, {{0}}, {1, 2, 3, 0});
    struct Case {
        const char* name;
        Bytes data;
        const char* error;
    } cases[] = {
        {"empty", {}, "invalid icon: the data is neither a PNG image nor an ICO icon"},
        {"text",
         {'G', 'I', 'F', '8', '9', 'a'},
         "invalid icon: the data is neither a PNG image nor an ICO icon"},
        {"header only", {0, 0, 1, 0}, "invalid icon: the data is not an ICO icon"},
        {"no images", {0, 0, 1, 0, 0, 0}, "invalid icon: the icon holds no images"},
        {"short directory",
         {0, 0, 1, 0, 2, 0, 16, 16, 0, 0, 1, 0, 32, 0},
         "invalid icon: the icon directory is truncated"},
        {"entry outside", outside, "invalid icon: an icon image lies outside the icon data"},
        {"short BMP header", write_ico({{1, 1, 24, {40, 0, 0, 0, 1}}}),
         "invalid icon: the BMP header of an icon image is truncated"},
        {"16-bit BMP", write_ico({{1, 1, 16, bmp_image(1, 1, 16, {{1, 2}}, {{0}})}}),
         "invalid icon: BMP icon images of 16 bits per pixel are not supported"},
        {"compressed BMP",
         write_ico({{1, 1, 8, bmp_image(1, 1, 8, {{0}}, {{0}}, {1, 2, 3, 0}, 1)}}),
         "invalid icon: compressed BMP icon images are not supported"},
        {"missing mask", write_ico({{1, 1, 24, Bytes(good_bmp.begin(), good_bmp.end() - 4)}}),
         "invalid icon: the BMP mask of an icon image is truncated"},
        {"palette index", write_ico({{2, 1, 8, bad_index}}),
         "invalid icon: a BMP pixel of an icon image is outside its palette"},
        {"zero width", write_ico({{1, 1, 24, bmp_image(0, 1, 24, {{}}, {{}})}}),
         "invalid icon: the BMP size of an icon image is invalid"},
        {"broken PNG inside",
         write_ico({{1, 1, 32, Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0}}}),
         "invalid icon: the PNG data ends early"},
    };
    // "header only" has the reserved and type words but no image count; "short directory"
    // announces 2 entries yet holds 8 bytes of one; "missing mask" drops the last 4 bytes, which
    // are exactly the padded mask row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto got = decode_image(c.data);
        ASSERT_FALSE(got.has_value());
        EXPECT_EQ(got.error(), c.error);
    }

    // Every byte of this 4x4 image is 7, and it must decode whole, so each proper prefix failing
    // below is due to the cut alone.
    const Bytes ico = write_ico({{4, 4, 32,
                                  bmp_image(4, 4, 32, std::vector<Bytes>(4, Bytes(16, 7)),
                                            std::vector<Bytes>(4, Bytes{0}))}});
    ASSERT_TRUE(decode_image(ico).has_value());
    for (std::size_t cut = 0; cut < ico.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(decode_image(std::span(ico).first(cut)).has_value());
    }
}

} // namespace
} // namespace corvane::builtins
