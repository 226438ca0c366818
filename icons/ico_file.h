// The Windows icon container (.ico): a directory of images, here each a complete PNG file.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace corvane::icons {

// One directory entry with its image bytes. Sides run from 1 to 256; a side of 256 is
// stored as 0 in the file.
struct IcoEntry {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t colour_count = 0;
    std::uint16_t planes = 1;
    std::uint16_t bit_count = 32;
    std::vector<std::uint8_t> image;

    friend bool operator==(const IcoEntry&, const IcoEntry&) = default;
};

// Writes the header, the directory in the given order and then the images in the same
// order. Fails for no entries, more than 65535, sides outside 1..256 or empty images.
std::expected<std::vector<std::uint8_t>, std::string> encode_ico(std::span<const IcoEntry> entries);

// Reads an icon file (type 1). Fails with a text when the header is wrong, the file has no
// images, or an entry's image lies outside the file or is empty.
std::expected<std::vector<IcoEntry>, std::string> parse_ico(std::span<const std::uint8_t> bytes);

} // namespace corvane::icons
