/*
 * Decodes PNG images and ICO icons held in memory into 8-bit RGBA pixels, rows from the top.
 * decode_image picks a decoder by signature and prefixes any error, and decode_ico chooses one
 * directory entry and hands its bytes to decode_png or decode_bmp_entry. PNG goes through libpng
 * with a memory read callback and an error callback that stores the message and longjmps, into one
 * of two setjmp-guarded helpers. PngReader owns libpng's structures. Both paths reject images with
 * no pixels or with more than kMaxDecodedPixels.
 */
#include "builtins/image/image_decoder.h"

#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include <png.h>

namespace corvane::builtins {
namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::array<std::uint8_t, 4> kIcoSignature = {0, 0, 1, 0};

bool starts_with(std::span<const std::uint8_t> data, std::span<const std::uint8_t> prefix) {
    return data.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), data.begin());
}

// Width and height are each below 2^32, so their product cannot overflow 64 bits before the
// comparison.
std::expected<void, std::string> check_pixel_count(std::uint64_t width, std::uint64_t height) {
    if (width == 0 || height == 0) {
        return std::unexpected("the image has no pixels");
    }
    if (width * height > kMaxDecodedPixels) {
        return std::unexpected("the image is " + std::to_string(width) + "x" +
                               std::to_string(height) + " pixels, more than the " +
                               std::to_string(kMaxDecodedPixels) + " an image may have");
    }
    return {};
}

// ---- PNG through libpng ----
//
// libpng reports errors by longjmp to the last setjmp. Every setjmp below sits in a small
// function whose frame holds no C++ object with a destructor, and the functions libpng
// calls back hold none either, so the jump never skips a destructor. The objects that
// own memory live in decode_png's frame, which the jump never leaves.

struct PngInput {
    const std::uint8_t* data;
    std::size_t size;
    // offset never exceeds size, because png_read_from_memory advances it only after checking the
    // remaining length.
    std::size_t offset;
};

struct PngFailure {
    // Fixed-size buffer, so storing a message in the error callback constructs no C++ object that
    // a longjmp could skip.
    char message[160];
};

void png_read_from_memory(png_structp png, png_bytep out, std::size_t length) {
    auto* input = static_cast<PngInput*>(png_get_io_ptr(png));
    // png_error does not return: it calls png_keep_error, which longjmps, so the copy below runs
    // only when enough bytes remain.
    if (length > input->size - input->offset) {
        png_error(png, "the PNG data ends early");
    }
    std::memcpy(out, input->data + input->offset, length);
    input->offset += length;
}

void png_keep_error(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    // Messages longer than 159 characters are cut; snprintf always terminates the buffer.
    std::snprintf(failure->message, sizeof failure->message, "%s", message);
    png_longjmp(png, 1);
}

void png_ignore_warning(png_structp, png_const_charp) {}

struct PngLayout {
    png_uint_32 width;
    png_uint_32 height;
    std::size_t row_bytes;
    int channels;
    int bit_depth;
};

// Reads the header and asks for 8-bit RGBA output. False when libpng failed.
bool png_read_layout(png_structp png, png_infop info, PngLayout* layout) {
    // Control comes back here with a nonzero value when libpng reports an error during the calls
    // below.
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_read_info(png, info);
    const int color = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    const bool has_trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // Each transform moves toward 8-bit RGBA: palettes become RGB, low-depth gray becomes 8-bit, a
    // tRNS chunk becomes an alpha channel, 16-bit samples are cut to 8 and gray becomes RGB.
    if (color == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    if (color == PNG_COLOR_TYPE_GRAY && depth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    if (has_trns) {
        png_set_tRNS_to_alpha(png);
    }
    if (depth == 16) {
        png_set_strip_16(png);
    }
    if (color == PNG_COLOR_TYPE_GRAY || color == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    // Only images with neither an alpha channel nor tRNS transparency get an opaque 0xFF alpha
    // appended after RGB, so every path ends with four channels.
    if ((color & PNG_COLOR_MASK_ALPHA) == 0 && !has_trns) {
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    }
    // Lets png_read_image assemble interlaced images into full rows.
    png_set_interlace_handling(png);
    // Applies the requested transforms to info, so the getters below report the output layout
    // rather than the file's.
    png_read_update_info(png, info);
    layout->width = png_get_image_width(png, info);
    layout->height = png_get_image_height(png, info);
    layout->row_bytes = png_get_rowbytes(png, info);
    layout->channels = png_get_channels(png, info);
    layout->bit_depth = png_get_bit_depth(png, info);
    return true;
}

// Reads every row and the chunks up to the end chunk. False when libpng failed.
bool png_read_pixels(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}

class PngReader {
public:
    PngReader() {
        // m_failure is the error pointer, so png_keep_error writes into this object; as a member
        // it outlives the destructor body that frees the read struct.
        m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &m_failure, png_keep_error,
                                       png_ignore_warning);
        if (m_png != nullptr) {
            m_info = png_create_info_struct(m_png);
        }
    }
    ~PngReader() { png_destroy_read_struct(&m_png, m_info ? &m_info : nullptr, nullptr); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    // Both structures are needed, and decode_png reports a false here as out of memory.
    bool ready() const { return m_png != nullptr && m_info != nullptr; }
    png_structp png() const { return m_png; }
    png_infop info() const { return m_info; }
    // Empty when libpng stored no message, since m_failure starts zeroed.
    std::string failure() const { return m_failure.message; }

private:
    PngFailure m_failure{};
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
};

// ---- BMP images inside an ICO icon ----

std::uint16_t u16le(std::span<const std::uint8_t> d, std::size_t at) {
    // The caller must keep at + 1 in range; nothing is checked here.
    return static_cast<std::uint16_t>(d[at] | (d[at + 1] << 8));
}

std::uint32_t u32le(std::span<const std::uint8_t> d, std::size_t at) {
    return static_cast<std::uint32_t>(d[at]) | (static_cast<std::uint32_t>(d[at + 1]) << 8) |
           (static_cast<std::uint32_t>(d[at + 2]) << 16) |
           (static_cast<std::uint32_t>(d[at + 3]) << 24);
}

std::expected<DecodedImage, std::string> decode_bmp_entry(std::span<const std::uint8_t> d) {
    // d starts at the BMP info header, whose fields are read at fixed little-endian offsets; the
    // 40-byte minimum covers all of them, up to colors_used at offset 32.
    if (d.size() < 40) {
        return std::unexpected("the BMP header of an icon image is truncated");
    }
    const std::uint32_t header_size = u32le(d, 0);
    const auto width = static_cast<std::int32_t>(u32le(d, 4));
    const auto doubled_height = static_cast<std::int32_t>(u32le(d, 8));
    const std::uint16_t bpp = u16le(d, 14);
    const std::uint32_t compression = u32le(d, 16);
    const std::uint32_t colors_used = u32le(d, 32);
    if (header_size < 40 || header_size > d.size()) {
        return std::unexpected("the BMP header of an icon image is invalid");
    }
    // The stored height covers the colour rows and the mask rows and is halved, so a value of 1 or
    // less would leave no rows.
    if (width <= 0 || doubled_height <= 1) {
        return std::unexpected("the BMP size of an icon image is invalid");
    }
    if (compression != 0) {
        return std::unexpected("compressed BMP icon images are not supported");
    }
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) {
        return std::unexpected("BMP icon images of " + std::to_string(bpp) +
                               " bits per pixel are not supported");
    }
    const std::uint64_t w = static_cast<std::uint64_t>(width);
    const std::uint64_t h = static_cast<std::uint64_t>(doubled_height) / 2;
    if (auto ok = check_pixel_count(w, h); !ok) {
        return std::unexpected(ok.error());
    }

    std::uint64_t palette_size = 0;
    if (bpp <= 8) {
        // A zero colour count means the full 2^bpp entries. Each entry takes 4 bytes, read below
        // in blue, green, red order.
        palette_size = colors_used != 0 ? colors_used : (std::uint64_t{1} << bpp);
        if (palette_size > 256) {
            return std::unexpected("the BMP palette of an icon image is invalid");
        }
    }
    const std::uint64_t palette_at = header_size;
    // Rows are padded to multiples of 4 bytes: a 16-pixel row at 4 bits needs (64 + 31) / 32 * 4 =
    // 8 bytes, and its 1-bit mask row needs (16 + 31) / 32 * 4 = 4 bytes.
    const std::uint64_t xor_stride = (w * bpp + 31) / 32 * 4;
    const std::uint64_t and_stride = (w + 31) / 32 * 4;
    const std::uint64_t xor_at = palette_at + palette_size * 4;
    const std::uint64_t and_at = xor_at + xor_stride * h;
    // The palette and colour rows all lie before and_at, so this one check keeps every read of
    // them in range.
    if (and_at > d.size()) {
        return std::unexpected("the BMP pixels of an icon image are truncated");
    }
    // A 32-bit image may omit the mask, since its own alpha can carry transparency; the other
    // depths need it.
    const bool has_mask = and_at + and_stride * h <= d.size();
    if (!has_mask && bpp != 32) {
        return std::unexpected("the BMP mask of an icon image is truncated");
    }

    DecodedImage image{static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), {}};
    image.rgba.resize(w * h * 4);
    bool any_alpha = false;
    for (std::uint64_t y = 0; y < h; ++y) {
        // Rows are stored from the bottom up.
        const std::uint64_t row = xor_at + (h - 1 - y) * xor_stride;
        for (std::uint64_t x = 0; x < w; ++x) {
            std::uint8_t* out = &image.rgba[(y * w + x) * 4];
            std::uint8_t b = 0, g = 0, r = 0, a = 0xFF;
            if (bpp == 32 || bpp == 24) {
                const std::uint64_t at = row + x * (bpp / 8);
                b = d[at];
                g = d[at + 1];
                r = d[at + 2];
                if (bpp == 32) {
                    a = d[at + 3];
                    any_alpha = any_alpha || a != 0;
                }
            } else {
                const std::uint64_t bit = x * bpp;
                const std::uint8_t byte = d[row + bit / 8];
                // Pixels are packed from the high bits down. At 4 bits, x = 0 takes shift 4 (high
                // nibble) and x = 1 takes shift 0; at 1 bit, x = 3 takes shift 4.
                const unsigned shift = 8 - bpp - static_cast<unsigned>(bit % 8);
                const unsigned index = (byte >> shift) & ((1u << bpp) - 1);
                // A colour count below 2^bpp leaves indices with no entry, and these are rejected
                // rather than read.
                if (index >= palette_size) {
                    return std::unexpected("a BMP pixel of an icon image is outside its palette");
                }
                const std::uint64_t entry = palette_at + index * 4;
                b = d[entry];
                g = d[entry + 1];
                r = d[entry + 2];
            }
            out[0] = r;
            out[1] = g;
            out[2] = b;
            out[3] = a;
        }
    }
    // The mask gives transparency to images without an alpha channel, and to 32-bit
    // images whose alpha channel is left empty.
    if (has_mask && (bpp != 32 || !any_alpha)) {
        for (std::uint64_t y = 0; y < h; ++y) {
            const std::uint64_t row = and_at + (h - 1 - y) * and_stride;
            for (std::uint64_t x = 0; x < w; ++x) {
                // Mask bits run from the most significant bit. A set bit makes the pixel fully
                // transparent, a clear one fully opaque.
                const bool transparent = (d[row + x / 8] >> (7 - x % 8)) & 1;
                image.rgba[(y * w + x) * 4 + 3] = transparent ? 0 : 0xFF;
            }
        }
    }
    return image;
}

} // namespace

bool looks_like_image(std::span<const std::uint8_t> data) {
    return starts_with(data, kPngSignature) || starts_with(data, kIcoSignature);
}

std::expected<DecodedImage, std::string> decode_png(std::span<const std::uint8_t> data) {
    if (!starts_with(data, kPngSignature)) {
        return std::unexpected("the data is not a PNG image");
    }
    PngReader reader;
    if (!reader.ready()) {
        return std::unexpected("out of memory");
    }
    // input lives in this frame and stays valid for every read callback; a libpng error jumps back
    // into a helper, never past this function.
    PngInput input{data.data(), data.size(), 0};
    png_set_read_fn(reader.png(), &input, png_read_from_memory);

    PngLayout layout{};
    if (!png_read_layout(reader.png(), reader.info(), &layout)) {
        return std::unexpected(reader.failure());
    }
    // Checked before any allocation, so oversized headers fail without reserving memory.
    if (auto ok = check_pixel_count(layout.width, layout.height); !ok) {
        return std::unexpected(ok.error());
    }
    // Confirms the transforms produced tightly packed 8-bit RGBA, which the row pointers below
    // depend on.
    if (layout.channels != 4 || layout.bit_depth != 8 ||
        layout.row_bytes != std::size_t{layout.width} * 4) {
        return std::unexpected("the PNG layout could not be converted to RGBA");
    }
    DecodedImage image{layout.width, layout.height, {}};
    std::vector<png_bytep> rows;
    // Allocation happens here, outside the setjmp helpers, so a thrown bad_alloc never passes
    // through libpng frames.
    try {
        image.rgba.resize(layout.row_bytes * layout.height);
        rows.resize(layout.height);
    } catch (const std::bad_alloc&) {
        return std::unexpected("out of memory");
    }
    for (png_uint_32 y = 0; y < layout.height; ++y) {
        // Each row pointer aims into image.rgba, so the buffer must not be resized between here
        // and the pixel read.
        rows[y] = image.rgba.data() + std::size_t{y} * layout.row_bytes;
    }
    if (!png_read_pixels(reader.png(), rows.data())) {
        return std::unexpected(reader.failure());
    }
    return image;
}

std::expected<DecodedImage, std::string> decode_ico(std::span<const std::uint8_t> data) {
    if (!starts_with(data, kIcoSignature) || data.size() < 6) {
        return std::unexpected("the data is not an ICO icon");
    }
    // Directory entries of 16 bytes follow the 6-byte header; the size check below keeps every
    // entry read in range.
    const std::uint16_t count = u16le(data, 4);
    if (count == 0) {
        return std::unexpected("the icon holds no images");
    }
    if (6 + std::size_t{count} * 16 > data.size()) {
        return std::unexpected("the icon directory is truncated");
    }
    std::size_t best = 0;
    std::uint64_t best_pixels = 0;
    std::uint16_t best_bpp = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = 6 + i * 16;
        // A size byte of 0 stands for 256.
        const std::uint64_t w = data[at] == 0 ? 256 : data[at];
        const std::uint64_t h = data[at + 1] == 0 ? 256 : data[at + 1];
        const std::uint16_t bpp = u16le(data, at + 6);
        // The first entry seeds the choice, and later ones win with more pixels, or with equal
        // pixels and more bits per pixel, so exact ties keep the earlier entry. Directory sizes
        // only drive this choice; the decoded size comes from the entry's own data.
        if (i == 0 || w * h > best_pixels || (w * h == best_pixels && bpp > best_bpp)) {
            best = i;
            best_pixels = w * h;
            best_bpp = bpp;
        }
    }
    const std::size_t at = 6 + best * 16;
    const std::uint64_t length = u32le(data, at + 8);
    const std::uint64_t offset = u32le(data, at + 12);
    // Written as length > size - offset, so offset + length is never computed and cannot overflow.
    if (offset > data.size() || length > data.size() - offset) {
        return std::unexpected("an icon image lies outside the icon data");
    }
    auto entry = data.subspan(offset, length);
    // An entry may hold a whole PNG; anything else is read as BMP data starting at its info
    // header.
    if (starts_with(entry, kPngSignature)) {
        return decode_png(entry);
    }
    // decode_bmp_entry allocates the pixel buffer, so a bad_alloc from it becomes an error here.
    try {
        return decode_bmp_entry(entry);
    } catch (const std::bad_alloc&) {
        return std::unexpected("out of memory");
    }
}

std::expected<DecodedImage, std::string> decode_image(std::span<const std::uint8_t> data) {
    std::expected<DecodedImage, std::string> decoded;
    if (starts_with(data, kPngSignature)) {
        decoded = decode_png(data);
    } else if (starts_with(data, kIcoSignature)) {
        decoded = decode_ico(data);
    } else {
        decoded = std::unexpected("the data is neither a PNG image nor an ICO icon");
    }
    // Every failure, including those from the nested decoders, gets the "invalid icon: " prefix.
    if (!decoded) {
        return std::unexpected("invalid icon: " + decoded.error());
    }
    return decoded;
}

} // namespace corvane::builtins
