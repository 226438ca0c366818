// The default window icon's pixels. The definition is a source file that the build writes
// from the first image of "icons/icon.ico" (tools/embed_window_icon.cpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace corvane::icons::detail {

inline constexpr std::uint32_t kWindowIconSide = 32;
inline constexpr std::size_t kWindowIconBytes = std::size_t{kWindowIconSide} * kWindowIconSide * 4;

extern const std::array<std::uint8_t, kWindowIconBytes> kWindowIconRgba;

} // namespace corvane::icons::detail
