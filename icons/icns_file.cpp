/*
 * Writes and reads the Apple icon container. The file is an 8-byte header (magic plus big-endian
 * total length) followed by entries. Each entry is a four-character type, a big-endian length that
 * counts its own 8-byte header, then the data.
 */
#include "icons/icns_file.h"

#include <algorithm>
#include <limits>

#include "icons/byte_order.h"

namespace corvane::icons {
namespace {

constexpr std::size_t kHeaderSize = 8; // four-character type + big-endian length
constexpr std::array<char, 4> kMagic{'i', 'c', 'n', 's'};

void put_type(std::vector<std::uint8_t>& out, const std::array<char, 4>& type) {
    for (char c : type) {
        out.push_back(static_cast<std::uint8_t>(c));
    }
}

std::array<char, 4> type_at(std::span<const std::uint8_t> bytes, std::size_t at) {
    std::array<char, 4> type{};
    std::transform(bytes.begin() + at, bytes.begin() + at + 4, type.begin(),
                   [](std::uint8_t b) { return static_cast<char>(b); });
    return type;
}

} // namespace

std::expected<std::vector<std::uint8_t>, std::string>
encode_icns(std::span<const IcnsEntry> entries) {
    // The total includes the file header and each entry's header. For example, one 100-byte entry
    // gives 8 + 8 + 100 = 116. It is checked on every step, so the loop stops as soon as the sum
    // would not fit the 32-bit length field.
    std::size_t total = kHeaderSize;
    for (const IcnsEntry& e : entries) {
        total += kHeaderSize + e.data.size();
        if (total > std::numeric_limits<std::uint32_t>::max()) {
            return std::unexpected("icon container would pass 4 GiB");
        }
    }
    std::vector<std::uint8_t> out;
    out.reserve(total);
    put_type(out, kMagic);
    put_be32(out, static_cast<std::uint32_t>(total));
    for (const IcnsEntry& e : entries) {
        put_type(out, e.type);
        // The stored entry length includes its own 8-byte header, not only the data.
        put_be32(out, static_cast<std::uint32_t>(kHeaderSize + e.data.size()));
        out.insert(out.end(), e.data.begin(), e.data.end());
    }
    return out;
}

std::expected<std::vector<IcnsEntry>, std::string> parse_icns(std::span<const std::uint8_t> bytes) {
    // The size test comes first so that type_at never reads past a span shorter than four bytes.
    if (bytes.size() < kHeaderSize || type_at(bytes, 0) != kMagic) {
        return std::unexpected("not an icon container");
    }
    // The stated length must equal the span exactly, so trailing or missing bytes both fail.
    if (get_be32(bytes, 4) != bytes.size()) {
        return std::unexpected("icon container's stated length differs from its size");
    }
    std::vector<IcnsEntry> entries;
    std::size_t at = kHeaderSize;
    while (at < bytes.size()) {
        // The check counts the bytes left rather than adding to at, which keeps the comparison
        // from overflowing.
        if (bytes.size() - at < kHeaderSize) {
            return std::unexpected("icon container entry header runs past the end");
        }
        const std::size_t length = get_be32(bytes, at + 4);
        // A length below 8 would give a negative data size and stop the loop from advancing. With
        // at least 8, at always moves forward and the loop ends.
        if (length < kHeaderSize || length > bytes.size() - at) {
            return std::unexpected("icon container entry runs past the end");
        }
        const auto data = bytes.subspan(at + kHeaderSize, length - kHeaderSize);
        entries.push_back(
            IcnsEntry{type_at(bytes, at), std::vector<std::uint8_t>(data.begin(), data.end())});
        at += length;
    }
    return entries;
}

} // namespace corvane::icons
