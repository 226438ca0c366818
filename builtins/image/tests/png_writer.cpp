/*
 * Builds test image files in memory. write_png drives libpng through a write callback that appends
 * to a byte vector, and keeps every libpng call that can fail inside write_all so its setjmp
 * catches the error. write_rgba_png and pattern_rgba supply an RGBA layout and its pixels, and
 * write_ico packs already-encoded images behind an ICO header and directory. A failed write is
 * reported as a std::runtime_error, thrown only after libpng's structures are destroyed.
 */
#include "builtins/image/tests/png_writer.h"

#include <csetjmp>
#include <stdexcept>

#include <png.h>

namespace corvane::builtins::test_support {
namespace {

// libpng's write callback: the io pointer is the Bytes that write_png registered, so each chunk
// libpng emits is appended in order.
void append(png_structp png, png_bytep data, std::size_t length) {
    auto* out = static_cast<bridge::Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flush(png_structp) {}

// libpng leaves by longjmp on failure; this frame holds no object with a destructor.
bool write_all(png_structp png, png_infop info, const PngLayout* layout, png_bytepp rows) {
    // setjmp returns nonzero when libpng reports an error from any later call in this function,
    // which turns its longjmp into a false result.
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_IHDR(png, info, layout->width, layout->height, layout->bit_depth, layout->color_type,
                 layout->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!layout->palette.empty()) {
        // Each palette entry is three bytes, so a 6-byte palette gives 2 entries.
        png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(layout->palette.data()),
                     static_cast<int>(layout->palette.size() / 3));
    }
    if (!layout->transparency.empty()) {
        if (layout->color_type == PNG_COLOR_TYPE_PALETTE) {
            // For palette images the bytes are one alpha value per palette entry, in order.
            png_set_tRNS(png, info, layout->transparency.data(),
                         static_cast<int>(layout->transparency.size()), nullptr);
        } else {
            png_color_16 color{};
            const auto& t = layout->transparency;
            // Grey images take one big-endian 16-bit value from the first two bytes. With six or
            // more bytes, the same bytes also fill the RGB colour, two bytes per channel.
            color.gray = static_cast<png_uint_16>((t[0] << 8) | t[1]);
            if (t.size() >= 6) {
                color.red = static_cast<png_uint_16>((t[0] << 8) | t[1]);
                color.green = static_cast<png_uint_16>((t[2] << 8) | t[3]);
                color.blue = static_cast<png_uint_16>((t[4] << 8) | t[5]);
            }
            png_set_tRNS(png, info, nullptr, 0, &color);
        }
    }
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

} // namespace

bridge::Bytes write_png(const PngLayout& layout) {
    bridge::Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, append, flush);
    // Row length comes from the buffer: 4 pixels of 8-bit RGBA over 2 rows is 32 bytes, so 16
    // bytes per row.
    const std::size_t row_bytes = layout.rows.size() / layout.height;
    std::vector<png_bytep> rows(layout.height);
    // libpng takes mutable row pointers while layout is const, so the rows are copied. data must
    // outlive the write_all call that reads through these pointers.
    auto data = layout.rows;
    for (std::uint32_t y = 0; y < layout.height; ++y) {
        rows[y] = data.data() + y * row_bytes;
    }
    bool ok = write_all(png, info, &layout, rows.data());
    // Destroyed on both paths before any throw, so a failed write leaks neither struct.
    png_destroy_write_struct(&png, &info);
    if (!ok) {
        throw std::runtime_error("the test PNG could not be written");
    }
    return out;
}

bridge::Bytes write_rgba_png(std::uint32_t width, std::uint32_t height, const bridge::Bytes& rgba) {
    PngLayout layout;
    layout.width = width;
    layout.height = height;
    layout.rows = rgba;
    return write_png(layout);
}

bridge::Bytes pattern_rgba(std::uint32_t width, std::uint32_t height) {
    bridge::Bytes rgba;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            // Each channel wraps modulo 256. For x = 1 and y = 2 the pixel is 39, 25, 15, 252, so
            // alpha falls across the image.
            rgba.push_back(static_cast<std::uint8_t>(x * 37 + y));
            rgba.push_back(static_cast<std::uint8_t>(y * 11 + 3));
            rgba.push_back(static_cast<std::uint8_t>((x ^ y) * 5));
            rgba.push_back(static_cast<std::uint8_t>(255 - x - y));
        }
    }
    return rgba;
}

bridge::Bytes write_ico(const std::vector<IcoEntry>& entries) {
    // ICO header: reserved 0, type 1 for icons, then the entry count as a little-endian 16-bit
    // value.
    bridge::Bytes out = {0,
                         0,
                         1,
                         0,
                         static_cast<std::uint8_t>(entries.size()),
                         static_cast<std::uint8_t>(entries.size() >> 8)};
    auto u16 = [&](std::uint32_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto u32 = [&](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    // Image data starts after the 6-byte header and one 16-byte directory entry per image. With
    // images of 100 and 200 bytes, the offsets are 38 and 138.
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * entries.size());
    for (const auto& e : entries) {
        // A byte holds at most 255, so 256 is stored as 0. The next two bytes are the colour count
        // and a reserved byte, followed by 1 colour plane.
        out.push_back(static_cast<std::uint8_t>(e.width == 256 ? 0 : e.width));
        out.push_back(static_cast<std::uint8_t>(e.height == 256 ? 0 : e.height));
        out.push_back(0);
        out.push_back(0);
        u16(1);
        u16(e.bits_per_pixel);
        u32(static_cast<std::uint32_t>(e.data.size()));
        u32(offset);
        offset += static_cast<std::uint32_t>(e.data.size());
    }
    for (const auto& e : entries) {
        out.insert(out.end(), e.data.begin(), e.data.end());
    }
    return out;
}

} // namespace corvane::builtins::test_support
