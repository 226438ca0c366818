// The committed icon files: sizes, order, PNG format and the artwork.
#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "icons/icns_file.h"
#include "icons/tests/icon_test_support.h"

namespace corvane::icons {
namespace {

using testing::decode_independently;
using testing::expect_letter_mark;
using testing::kIconsDir;
using testing::read_file;
using testing::read_png_header;

// Reads `width` bytes little-endian, from the last byte down: bytes 0x20, 0x01 at `at` give
// 0x0120.
std::uint32_t le(std::span<const std::uint8_t> b, std::size_t at, int width) {
    std::uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i) {
        v = v << 8 | b[at + i];
    }
    return v;
}

// Checks one PNG image of the given side: 8-bit RGBA, not interlaced, the letter-mark.
void expect_icon_png(std::span<const std::uint8_t> png, std::uint32_t side) {
    // The header comes from the raw bytes and the pixels from libpng's simplified reader, so
    // neither check goes through decode_png.
    const auto header = read_png_header(png);
    ASSERT_TRUE(header.has_value()) << "not a PNG file";
    EXPECT_EQ(header->width, side);
    EXPECT_EQ(header->height, side);
    EXPECT_EQ(header->bit_depth, 8);
    EXPECT_EQ(header->colour_type, 6);
    EXPECT_EQ(header->interlace, 0);
    const auto image = decode_independently(png);
    ASSERT_TRUE(image.has_value());
    expect_letter_mark(*image);
}

TEST(IconFiles, IcoHoldsSixPngSizesOnceEachInOrder) {
    const auto ico = read_file(kIconsDir / "icon.ico");
    // 102 bytes cover the header and six directory entries, so the directory reads below stay
    // inside the file.
    ASSERT_GE(ico.size(), 6u + 6 * 16);
    EXPECT_EQ(le(ico, 0, 2), 0u);
    EXPECT_EQ(le(ico, 2, 2), 1u); // icon, not cursor
    // ASSERT rather than EXPECT, because the loop reads exactly six entries.
    ASSERT_EQ(le(ico, 4, 2), 6u);

    // The order the entries must appear in, which is not sorted by size.
    constexpr std::array<std::uint32_t, 6> kSides{32, 16, 24, 48, 64, 256};
    std::size_t next_offset = 6 + 6 * 16; // images follow the directory back to back
    for (std::size_t i = 0; i < kSides.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i + 1));
        const std::size_t at = 6 + 16 * i;
        // A side byte holds at most 255, so 256 is stored as 0.
        const std::uint32_t side_byte = kSides[i] == 256 ? 0 : kSides[i];
        EXPECT_EQ(ico[at], side_byte);
        EXPECT_EQ(ico[at + 1], side_byte);
        EXPECT_EQ(ico[at + 2], 0); // colour count
        EXPECT_EQ(ico[at + 3], 0); // reserved
        // One colour plane and 32 bits per pixel.
        EXPECT_EQ(le(ico, at + 4, 2), 1u);
        EXPECT_EQ(le(ico, at + 6, 2), 32u);
        const std::size_t size = le(ico, at + 8, 4);
        const std::size_t offset = le(ico, at + 12, 4);
        // Each image must start where the previous one ended, so gaps, overlaps and reordering all
        // fail; its end is bounds-checked before subspan reads it.
        ASSERT_EQ(offset, next_offset);
        ASSERT_LE(offset + size, ico.size());
        next_offset = offset + size;
        expect_icon_png(std::span(ico).subspan(offset, size), kSides[i]);
    }
    EXPECT_EQ(next_offset, ico.size()) << "bytes after the last image";
}

TEST(IconFiles, PngFilesHaveTheirSizesAndTheSameArtworkAsTheIco) {
    const auto ico = read_file(kIconsDir / "icon.ico");
    ASSERT_GE(ico.size(), 6u + 6 * 16);
    // Decodes ICO entry `index` from the size at +8 and offset at +12 of its directory entry.
    auto ico_image = [&](std::size_t index) {
        const std::size_t at = 6 + 16 * index;
        return decode_independently(
            std::span(ico).subspan(le(ico, at + 12, 4), le(ico, at + 8, 4)));
    };
    struct Case {
        const char* name;
        std::uint32_t side;
        std::optional<std::size_t> same_as_ico_entry;
    };
    // Entry 0 of the ICO is 32 pixels and entry 5 is 256, per the side order checked above; the
    // 128 file has no ICO counterpart.
    const Case cases[] = {
        {"32x32.png", 32, 0},
        {"128x128.png", 128, std::nullopt},
        {"128x128@2x.png", 256, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto png = read_file(kIconsDir / c.name);
        expect_icon_png(png, c.side);
        if (c.same_as_ico_entry) {
            EXPECT_EQ(decode_independently(png), ico_image(*c.same_as_ico_entry));
        }
    }
}

TEST(IconFiles, IcnsIsAValidContainerOfPngImages) {
    const auto icns = read_file(kIconsDir / "icon.icns");
    ASSERT_GE(icns.size(), 8u);
    EXPECT_EQ(std::string(icns.begin(), icns.begin() + 4), "icns");
    const auto entries = parse_icns(icns);
    ASSERT_TRUE(entries.has_value()) << entries.error();

    // Pixel side of each PNG-carrying type of the container format.
    const std::map<std::string, std::uint32_t> sides{
        {"icp4", 16},   {"icp5", 32}, {"icp6", 64}, {"ic07", 128}, {"ic08", 256}, {"ic09", 512},
        {"ic10", 1024}, {"ic11", 32}, {"ic12", 64}, {"ic13", 256}, {"ic14", 512}};
    std::set<std::string> types;
    for (const IcnsEntry& e : *entries) {
        const std::string type(e.type.begin(), e.type.end());
        SCOPED_TRACE(type);
        // A type missing from the map is refused, and `insert` returns false for a type seen
        // before.
        ASSERT_TRUE(sides.contains(type)) << "not a PNG image type";
        EXPECT_TRUE(types.insert(type).second) << "type present twice";
        // Each PNG's side must match the one its type maps to.
        expect_icon_png(e.data, sides.at(type));
    }
    // The standard set of an icon made for every display density.
    EXPECT_EQ(types, (std::set<std::string>{"icp4", "icp5", "ic07", "ic08", "ic09", "ic10", "ic11",
                                            "ic12", "ic13", "ic14"}));
}

} // namespace
} // namespace corvane::icons
