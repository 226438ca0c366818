// The Apple icon container (.icns): a typed list of images, here each a complete PNG file.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace corvane::icons {

struct IcnsEntry {
    std::array<char, 4> type{}; // e.g. "ic07" for a 128 x 128 PNG
    std::vector<std::uint8_t> data;

    friend bool operator==(const IcnsEntry&, const IcnsEntry&) = default;
};

// Writes the container header and the entries in the given order. Fails when the file
// would pass the 4 GiB limit of its length fields.
std::expected<std::vector<std::uint8_t>, std::string>
encode_icns(std::span<const IcnsEntry> entries);

// Reads a container. Fails with a text when the magic or the stated length is wrong or an
// entry runs past the end.
std::expected<std::vector<IcnsEntry>, std::string> parse_icns(std::span<const std::uint8_t> bytes);

} // namespace corvane::icons
