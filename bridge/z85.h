// Z85, the Base-85 text encoding of binary data: each group of four bytes, read as a
// big-endian number, becomes five characters, most significant digit first.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace corvane::bridge {

// Encodes `bytes`, whose length must be a multiple of four.
std::expected<std::string, std::string> z85_encode(std::span<const std::uint8_t> bytes);

} // namespace corvane::bridge
