// The icon containers and the PNG codec on hand-made input: round trips and refusals.
#include <zlib.h>

#include <gtest/gtest.h>

#include "icons/icns_file.h"
#include "icons/ico_file.h"
#include "icons/letter_mark.h"
#include "icons/png_codec.h"
#include "icons/tests/icon_test_support.h"

namespace corvane::icons {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes a 16-bit value little-endian, low byte first: 0x1234 becomes 0x34, 0x12, the byte order
// of every icon file field below.
void put16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(Bytes& b, std::uint32_t v) {
    put16(b, static_cast<std::uint16_t>(v));
    put16(b, static_cast<std::uint16_t>(v >> 16));
}

// An icon file with one 16 x 16 entry whose image bytes lie at `offset`, `size` long.
Bytes one_entry_ico(std::uint32_t offset, std::uint32_t size, std::size_t file_size) {
    // The 6-byte header plus one 16-byte directory entry end at byte 22, so the base case (22, 4,
    // 26) puts a 4-byte image right after the directory; resize pads or cuts the file to
    // `file_size`.
    Bytes b;
    put16(b, 0);
    put16(b, 1);
    put16(b, 1);
    // Width, height, colour count and reserved byte take one byte each, so a side byte tops out at
    // 255.
    b.insert(b.end(), {16, 16, 0, 0});
    put16(b, 1);
    put16(b, 32);
    put32(b, size);
    put32(b, offset);
    b.resize(file_size, 0xAB);
    return b;
}

TEST(IcoFile, RoundTripKeepsOrderFieldsAndImages) {
    const std::vector<IcoEntry> entries{
        {32, 32, 0, 1, 32, {1, 2, 3}},
        {256, 256, 0, 1, 32, {4, 5}},
        {16, 24, 7, 2, 8, {6}},
    };
    const auto file = encode_ico(entries);
    ASSERT_TRUE(file.has_value()) << file.error();
    // Header, three 16-byte entries, then the 3 + 2 + 1 image bytes back to back, with nothing
    // else in the file.
    ASSERT_EQ(file->size(), 6u + 3 * 16 + 6);
    EXPECT_EQ((*file)[6 + 16], 0) << "a side of 256 is written as 0";
    const auto parsed = parse_ico(*file);
    ASSERT_TRUE(parsed.has_value()) << parsed.error();
    EXPECT_EQ(*parsed, entries);
}

TEST(IcoFile, EncodingRefusesWhatTheFormatCannotHold) {
    struct Case {
        const char* name;
        std::vector<IcoEntry> entries;
    };
    // A side byte cannot hold 257, and a side of 0 given by the caller must be refused too.
    const Case cases[] = {
        {"no images", {}},
        {"side 0", {{0, 16, 0, 1, 32, {1}}}},
        {"side 257", {{16, 257, 0, 1, 32, {1}}}},
        {"empty image", {{16, 16, 0, 1, 32, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(encode_ico(c.entries).has_value());
    }
}

TEST(IcoFile, ParsingRefusesDamagedFiles) {
    // Each file is the well-formed base with one change: byte 2 is the low byte of the type field,
    // byte 4 the low byte of the image count.
    Bytes cursor = one_entry_ico(22, 4, 26);
    cursor[2] = 2;
    Bytes no_images = one_entry_ico(22, 4, 26);
    no_images[4] = 0;
    Bytes short_directory = one_entry_ico(22, 4, 26);
    // Two entries need 6 + 2 * 16 = 38 bytes of directory, but the file has 26.
    short_directory[4] = 2; // a second entry would run past the end
    struct Case {
        const char* name;
        Bytes file;
    };
    // Against the 26-byte file, 40 starts past the end, 22 + 5 = 27 ends past it, and 0xFFFFFFF0 +
    // 0x20 wraps to 0x10 in 32-bit arithmetic, which would pass a bounds check done in that width.
    const Case cases[] = {
        {"empty file", {}},
        {"header cut short", {0, 0, 1, 0}},
        {"cursor file", cursor},
        {"no images", no_images},
        {"directory runs past the end", short_directory},
        {"image starts past the end", one_entry_ico(40, 4, 26)},
        {"image runs past the end", one_entry_ico(22, 5, 26)},
        {"image of no bytes", one_entry_ico(22, 0, 26)},
        {"offset and size overflow", one_entry_ico(0xFFFFFFF0u, 0x20, 26)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(parse_ico(c.file).has_value());
    }
    EXPECT_TRUE(parse_ico(one_entry_ico(22, 4, 26)).has_value()) << "the well-formed base";
}

TEST(IcnsFile, RoundTripKeepsTypesOrderAndData) {
    const std::vector<IcnsEntry> entries{{{'i', 'c', '0', '7'}, {1, 2, 3}},
                                         {{'i', 'c', 'p', '4'}, {}}};
    const auto file = encode_icns(entries);
    ASSERT_TRUE(file.has_value()) << file.error();
    // Big-endian lengths that count their own 8-byte headers: 27 = 8 + (8 + 3) + 8 for the whole
    // file, 11 for the first entry, 8 for the empty one.
    EXPECT_EQ(*file, (Bytes{'i', 'c', 'n', 's', 0, 0,   0,   27,  'i', 'c', '0', '7', 0, 0,
                            0,   11,  1,   2,   3, 'i', 'c', 'p', '4', 0,   0,   0,   8}));
    const auto parsed = parse_icns(*file);
    ASSERT_TRUE(parsed.has_value()) << parsed.error();
    EXPECT_EQ(*parsed, entries);
}

TEST(IcnsFile, ParsingRefusesDamagedFiles) {
    // Total length 17 = 8-byte file header + 9-byte entry, whose length counts its own 8-byte
    // header and the one data byte 0xEE.
    const Bytes good{'i', 'c', 'n', 's', 0, 0, 0, 17, 'i', 'c', '0', '7', 0, 0, 0, 9, 0xEE};
    ASSERT_TRUE(parse_icns(good).has_value());
    // Copies `good` with one byte replaced; byte 7 is the low byte of the total length, byte 15
    // that of the entry length.
    auto with = [&](std::size_t at, std::uint8_t value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    Bytes partial_header = good;
    partial_header.insert(partial_header.end(), {'i', 'c', '0'});
    // Stated length 20 matches the new file size, leaving 3 bytes, too few for an 8-byte entry
    // header.
    partial_header[7] = 20;
    struct Case {
        const char* name;
        Bytes file;
    };
    // Against 17 real bytes, a total of 18 or 16 disagrees with the file, an entry of 7 is smaller
    // than its own header, and an entry of 10 would end at 8 + 10 = 18.
    const Case cases[] = {
        {"empty file", {}},
        {"wrong magic", with(0, 'x')},
        {"stated length too long", with(7, 18)},
        {"stated length too short", with(7, 16)},
        {"entry shorter than its header", with(15, 7)},
        {"entry runs past the end", with(15, 10)},
        {"entry header cut short", partial_header},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(parse_icns(c.file).has_value());
    }
}

TEST(PngCodec, RoundTripKeepsEveryPixelIncludingAlpha) {
    RgbaImage image{3, 2, {}};
    // 24 bytes for 3 x 2 pixels; i * 11 reaches at most 253, so no value wraps and all 24 differ.
    for (std::uint8_t i = 0; i < 24; ++i) {
        image.pixels.push_back(static_cast<std::uint8_t>(i * 11)); // alpha varies too
    }
    const auto png = encode_png(image);
    ASSERT_TRUE(png.has_value()) << png.error();
    // The header is read from the raw bytes, not through decode_png, so the format is checked
    // apart from the codec.
    const auto header = testing::read_png_header(*png);
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->colour_type, 6);
    EXPECT_EQ(header->bit_depth, 8);
    EXPECT_EQ(header->interlace, 0);
    EXPECT_EQ(testing::decode_independently(*png), image) << "straight alpha, rows from the top";
    const auto decoded = decode_png(*png);
    ASSERT_TRUE(decoded.has_value()) << decoded.error();
    EXPECT_EQ(*decoded, image);
}

TEST(PngCodec, EncodingRefusesPixelsThatDoNotMatchTheSize) {
    // A 2 x 2 image needs 16 bytes, not 15; an image with no pixels at all must be refused too.
    EXPECT_FALSE(encode_png(RgbaImage{2, 2, Bytes(15)}).has_value());
    EXPECT_FALSE(encode_png(RgbaImage{0, 0, {}}).has_value());
}

// Rewrites the IHDR chunk's field at `at` and its checksum, so libpng reads the header.
Bytes with_header_field(Bytes png, std::size_t at, std::uint8_t value) {
    png[at] = value;
    // The CRC covers the 4 type bytes and 13 data bytes, 17 from byte 12, and is stored big-endian
    // at 29 to 32.
    const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, &png[12], 17));
    for (int i = 0; i < 4; ++i) {
        png[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    }
    return png;
}

TEST(PngCodec, DecodingRefusesOtherFormatsAndDamage) {
    const auto good = encode_png(draw_letter_mark(16));
    ASSERT_TRUE(good.has_value());
    ASSERT_TRUE(decode_png(*good).has_value());

    // An 8-bit RGB file, written by libpng's own simplified writer.
    png_image rgb{};
    // The simplified writer needs the version set; RGB takes 3 bytes per pixel, so 2 x 2 needs the
    // 12 bytes below.
    rgb.version = PNG_IMAGE_VERSION;
    rgb.width = 2;
    rgb.height = 2;
    rgb.format = PNG_FORMAT_RGB;
    const Bytes rgb_pixels(12, 0x80);
    png_alloc_size_t rgb_size = 0;
    ASSERT_TRUE(png_image_write_get_memory_size(rgb, rgb_size, 0, rgb_pixels.data(), 0, nullptr));
    Bytes rgb_file(rgb_size);
    ASSERT_TRUE(png_image_write_to_memory(&rgb, rgb_file.data(), &rgb_size, 0, rgb_pixels.data(), 0,
                                          nullptr));
    rgb_file.resize(rgb_size);

    Bytes bad_checksum = *good;
    bad_checksum[50] ^= 0xFF; // inside the image data
    struct Case {
        const char* name;
        Bytes file;
    };
    // The header cases keep a valid CRC, so only the field value can cause the refusal; byte 18 is
    // the second-lowest byte of the big-endian width, adding 0x20 * 256 = 8192 to a side below
    // 256.
    const Case cases[] = {
        {"empty", {}},
        {"not a PNG", Bytes(64, 'x')},
        {"cut in half", Bytes(good->begin(), good->begin() + good->size() / 2)},
        {"damaged image data", bad_checksum},
        {"8-bit RGB", rgb_file},
        {"16-bit RGBA", with_header_field(*good, 24, 16)},
        {"interlaced", with_header_field(*good, 28, 1)},
        {"side past the limit", with_header_field(*good, 18, 0x20)}, // 8208 pixels wide
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(decode_png(c.file).has_value());
    }
}

} // namespace
} // namespace corvane::icons
