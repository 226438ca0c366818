/*
 * Encodes bytes as Z85: each four-byte group, read big-endian, is written as five base-85 digits
 * from the alphabet below. n bytes therefore give n/4*5 characters, and empty input gives an empty
 * string.
 */
#include "bridge/z85.h"

#include <string_view>

namespace corvane::bridge {
namespace {

constexpr std::string_view kAlphabet = "0123456789abcdefghijklmnopqrstuvwxyz"
                                       "ABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
static_assert(kAlphabet.size() == 85);

} // namespace

std::expected<std::string, std::string> z85_encode(std::span<const std::uint8_t> bytes) {
    if (bytes.size() % 4 != 0) {
        return std::unexpected("Z85 input length " + std::to_string(bytes.size()) +
                               " is not a multiple of 4");
    }
    std::string out;
    out.reserve(bytes.size() / 4 * 5);
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        std::uint32_t value = (std::uint32_t{bytes[i]} << 24) |
                              (std::uint32_t{bytes[i + 1]} << 16) |
                              (std::uint32_t{bytes[i + 2]} << 8) | std::uint32_t{bytes[i + 3]};
        char group[5];
        // Digits are produced least significant first and stored from the end. For {0,0,0,85}, the
        // value 85 writes '0' and then '1', giving "00010".
        for (int digit = 4; digit >= 0; --digit) {
            group[digit] = kAlphabet[value % 85];
            value /= 85;
        }
        out.append(group, 5);
    }
    return out;
}

} // namespace corvane::bridge
