// The five icon files the packaging settings name, drawn from the letter-mark.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::icons {

// Sides of the images in "icon.ico", in file order. The first is the default window icon
// and the first image of the executable's icon group.
inline constexpr std::array<std::uint32_t, 6> kIcoSides{32, 16, 24, 48, 64, 256};

struct IcnsImage {
    std::string_view type;
    std::uint32_t side;
};

// Images of "icon.icns", in file order: each standard PNG type with its pixel side.
inline constexpr std::array<IcnsImage, 10> kIcnsImages{{{"icp4", 16},
                                                        {"ic11", 32},
                                                        {"icp5", 32},
                                                        {"ic12", 64},
                                                        {"ic07", 128},
                                                        {"ic13", 256},
                                                        {"ic08", 256},
                                                        {"ic14", 512},
                                                        {"ic09", 512},
                                                        {"ic10", 1024}}};

struct IconFile {
    std::string name; // file name inside icons/
    std::vector<std::uint8_t> bytes;
};

// Draws every size once and builds, in this order, "32x32.png", "128x128.png",
// "128x128@2x.png" (256 x 256), "icon.icns" and "icon.ico". The result is the same bytes
// on every run.
std::expected<std::vector<IconFile>, std::string> render_icon_files();

} // namespace corvane::icons
