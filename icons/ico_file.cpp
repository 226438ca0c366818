/*
 * Writes and reads the Windows icon file. The layout is a 6-byte header (reserved 0, type 1,
 * count), a 16-byte directory entry per image, then the image bytes. Encoding makes two passes
 * over the entries: the first writes the directory with computed offsets, and the second appends
 * the images in the same order, so each offset lands on its image.
 */
#include "icons/ico_file.h"

#include <limits>

#include "icons/byte_order.h"

namespace corvane::icons {
namespace {

constexpr std::size_t kHeaderSize = 6;
constexpr std::size_t kEntrySize = 16;
constexpr std::uint16_t kTypeIcon = 1;

// A side byte can hold only 0–255, so 256 is written as 0. side_of reverses this on reading.
std::uint8_t side_byte(std::uint32_t side) {
    return side == 256 ? 0 : static_cast<std::uint8_t>(side);
}

std::uint32_t side_of(std::uint8_t byte) {
    return byte == 0 ? 256 : byte;
}

} // namespace

std::expected<std::vector<std::uint8_t>, std::string>
encode_ico(std::span<const IcoEntry> entries) {
    if (entries.empty() || entries.size() > std::numeric_limits<std::uint16_t>::max()) {
        return std::unexpected("an icon file holds 1 to 65535 images");
    }
    // The first image starts right after the header and the full directory. For two images that is
    // 6 + 2 × 16 = 38.
    std::size_t offset = kHeaderSize + kEntrySize * entries.size();
    std::vector<std::uint8_t> out;
    put_le16(out, 0);
    put_le16(out, kTypeIcon);
    put_le16(out, static_cast<std::uint16_t>(entries.size()));
    for (const IcoEntry& e : entries) {
        // Checks happen while the directory is being written. A failure returns only the error,
        // and the partly written bytes are dropped.
        if (e.width < 1 || e.width > 256 || e.height < 1 || e.height > 256) {
            return std::unexpected("icon image sides run from 1 to 256 pixels");
        }
        // The second test keeps offset + size within 32 bits, so the stored offset and the running
        // offset stay exact.
        if (e.image.empty() || e.image.size() > std::numeric_limits<std::uint32_t>::max() ||
            offset > std::numeric_limits<std::uint32_t>::max() - e.image.size()) {
            return std::unexpected("icon image is empty or too large");
        }
        out.push_back(side_byte(e.width));
        out.push_back(side_byte(e.height));
        out.push_back(e.colour_count);
        out.push_back(0); // reserved
        put_le16(out, e.planes);
        put_le16(out, e.bit_count);
        put_le32(out, static_cast<std::uint32_t>(e.image.size()));
        put_le32(out, static_cast<std::uint32_t>(offset));
        offset += e.image.size();
    }
    // Images follow in the same order as the directory, which is what the offsets computed above
    // assume.
    for (const IcoEntry& e : entries) {
        out.insert(out.end(), e.image.begin(), e.image.end());
    }
    return out;
}

std::expected<std::vector<IcoEntry>, std::string> parse_ico(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kHeaderSize) {
        return std::unexpected("icon file is shorter than its header");
    }
    if (get_le16(bytes, 0) != 0 || get_le16(bytes, 2) != kTypeIcon) {
        return std::unexpected("not an icon file");
    }
    const std::size_t count = get_le16(bytes, 4);
    if (count == 0) {
        return std::unexpected("icon file holds no images");
    }
    // The whole directory is bounds-checked once here, so each entry read in the loop stays inside
    // the span.
    if (bytes.size() < kHeaderSize + kEntrySize * count) {
        return std::unexpected("icon directory runs past the end of the file");
    }
    std::vector<IcoEntry> entries;
    entries.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = kHeaderSize + kEntrySize * i;
        const std::size_t size = get_le32(bytes, at + 8);
        const std::size_t offset = get_le32(bytes, at + 12);
        // offset is compared to the size first, so bytes.size() - offset cannot wrap when testing
        // size.
        if (size == 0 || offset > bytes.size() || size > bytes.size() - offset) {
            return std::unexpected("icon image " + std::to_string(i + 1) +
                                   " lies outside the file");
        }
        const auto image = bytes.subspan(offset, size);
        // Fields follow the directory layout: width, height, colour count, reserved byte skipped,
        // planes at +4, bit count at +6.
        entries.push_back(IcoEntry{side_of(bytes[at]), side_of(bytes[at + 1]), bytes[at + 2],
                                   get_le16(bytes, at + 4), get_le16(bytes, at + 6),
                                   std::vector<std::uint8_t>(image.begin(), image.end())});
    }
    return entries;
}

} // namespace corvane::icons
