// The compiled-in default window icon against the icon file it is built from.
#include "icons/window_icon.h"

#include <gtest/gtest.h>

#include "icons/tests/icon_test_support.h"

namespace corvane::icons {
namespace {

TEST(DefaultWindowIcon, IsTheFirstImageOfTheIcoPixelForPixel) {
    const config::WindowIcon icon = default_window_icon();
    EXPECT_EQ(icon.width, 32u);
    EXPECT_EQ(icon.height, 32u);
    ASSERT_EQ(icon.rgba.size(), 4096u);

    // The first directory entry of icon.ico, decoded here with libpng's own reader.
    const auto ico = testing::read_file(testing::kIconsDir / "icon.ico");
    ASSERT_GE(ico.size(), 22u);
    auto le32 = [&](std::size_t at) {
        return std::uint32_t{ico[at]} | std::uint32_t{ico[at + 1]} << 8 |
               std::uint32_t{ico[at + 2]} << 16 | std::uint32_t{ico[at + 3]} << 24;
    };
    const std::size_t size = le32(14);
    const std::size_t offset = le32(18);
    ASSERT_LE(offset + size, ico.size());
    const auto first = testing::decode_independently(std::span(ico).subspan(offset, size));
    ASSERT_TRUE(first.has_value());
    ASSERT_EQ(first->width, 32u);
    ASSERT_EQ(first->height, 32u);
    EXPECT_TRUE(
        std::equal(icon.rgba.begin(), icon.rgba.end(), first->pixels.begin(), first->pixels.end()));

    testing::expect_letter_mark(
        RgbaImage{icon.width, icon.height, {icon.rgba.begin(), icon.rgba.end()}});
}

} // namespace
} // namespace corvane::icons
