/*
 * Wraps libpng to encode an RGBA image to PNG bytes in memory and to decode PNG bytes back.
 * Decoding accepts only 8-bit, non-interlaced RGBA. Memory callbacks (Writer, Reader) carry the
 * data. On a libpng error, on_error copies the text into an ErrorSink and long-jumps to the setjmp
 * in write_png or read_png, which free libpng's structures and return false. The public functions
 * then turn that into an error string. Decoding reads the header first, and pixels are sized and
 * read only when the format is accepted.
 */
#include "icons/png_codec.h"

#include <csetjmp>
#include <cstring>

#include <png.h>

namespace corvane::icons {
namespace {

// libpng reports errors by long-jumping back to the caller's setjmp. The functions that
// call setjmp below hold only plain values in their own frame, so the jump skips no
// destructor; the vectors they fill belong to their callers.
// Icons are at most 1024 pixels wide; larger sides are refused before any memory is sized.
constexpr png_uint_32 kMaxSide = 4096;

// A fixed char array rather than a std::string, so the long jump has nothing to destroy. It starts
// zeroed, and strncpy copies at most 255 bytes, so the message always ends in a null.
struct ErrorSink {
    char message[256] = {};
};

// This must not return: libpng expects its error handler to leave by the jump back to setjmp.
[[noreturn]] void on_error(png_structp png, png_const_charp message) {
    auto* sink = static_cast<ErrorSink*>(png_get_error_ptr(png));
    std::strncpy(sink->message, message, sizeof sink->message - 1);
    png_longjmp(png, 1);
}

// Warnings are dropped, so they neither fail the call nor appear in the message.
void on_warning(png_structp, png_const_charp) {}

struct Writer {
    std::vector<std::uint8_t>* out;
};

// Each chunk libpng produces is appended to the caller's vector in order.
void write_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto* writer = static_cast<Writer*>(png_get_io_ptr(png));
    writer->out->insert(writer->out->end(), data, data + length);
}

// Nothing to flush, because the output is already in memory.
void flush_nothing(png_structp) {}

struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t offset;
};

void read_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
    // offset never passes size, so this subtraction cannot wrap. A short file fails through
    // png_error instead of reading out of bounds.
    if (length > reader->size - reader->offset) {
        png_error(png, "the file ends early");
    }
    std::memcpy(data, reader->data + reader->offset, length);
    reader->offset += length;
}

bool write_png(const RgbaImage& image, png_bytep* rows, Writer* writer, ErrorSink* sink) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, sink, on_error, on_warning);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // setjmp returns nonzero only after a jump from on_error. Both that path and a missing info
    // struct free what was created.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, writer, write_bytes, flush_nothing);
    png_set_compression_level(png, 9);
    // Always 8-bit, non-interlaced RGBA, the one format decode_png accepts, so encoded icons
    // round-trip.
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

struct Header {
    png_uint_32 width;
    png_uint_32 height;
    int bit_depth;
    int colour_type;
    int interlace;
};

struct Target {
    RgbaImage* image;
    std::vector<png_bytep>* rows;
};

png_bytep* rows_for_rgba(Target* target, const Header& header);

// Reads the header, and the pixels when the header shows the accepted format.
bool read_png(Reader* reader, Header* header, Target* target, ErrorSink* sink) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, sink, on_error, on_warning);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, reader, read_bytes);
    // A header with a side over 4096 fails in png_read_info, before any pixel memory is sized from
    // it.
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_read_info(png, info);
    header->width = png_get_image_width(png, info);
    header->height = png_get_image_height(png, info);
    header->bit_depth = png_get_bit_depth(png, info);
    header->colour_type = png_get_color_type(png, info);
    header->interlace = png_get_interlace_type(png, info);
    // For any other format rows is null, so only the header is read. read_png still returns true,
    // and decode_png reports the format from the header.
    png_bytep* rows = rows_for_rgba(target, *header);
    if (rows != nullptr) {
        png_read_image(png, rows);
        png_read_end(png, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// Sizes the image for a header of the accepted format; returns no rows for any other.
png_bytep* rows_for_rgba(Target* target, const Header& header) {
    if (header.bit_depth != 8 || header.colour_type != PNG_COLOR_TYPE_RGB_ALPHA ||
        header.interlace != PNG_INTERLACE_NONE) {
        return nullptr;
    }
    target->image->width = header.width;
    target->image->height = header.height;
    // Four bytes per pixel. For example, a 1024 × 1024 image needs 4 194 304 bytes.
    target->image->pixels.resize(std::size_t{header.width} * header.height * 4);
    target->rows->resize(header.height);
    for (png_uint_32 y = 0; y < header.height; ++y) {
        (*target->rows)[y] = target->image->pixels.data() + std::size_t{y} * header.width * 4;
    }
    return target->rows->data();
}

} // namespace

std::expected<std::vector<std::uint8_t>, std::string> encode_png(const RgbaImage& image) {
    // The pixel count must match exactly: a 32 × 32 image needs 4096 bytes.
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide ||
        image.height > kMaxSide ||
        image.pixels.size() != std::size_t{image.width} * image.height * 4) {
        return std::unexpected("the image's size does not match its pixels");
    }
    std::vector<png_bytep> rows(image.height);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        // libpng takes non-const row pointers for writing but does not change them.
        rows[y] = const_cast<png_bytep>(image.pixels.data() + std::size_t{y} * image.width * 4);
    }
    std::vector<std::uint8_t> out;
    Writer writer{&out};
    ErrorSink sink;
    if (!write_png(image, rows.data(), &writer, &sink)) {
        return std::unexpected(std::string("PNG encoding failed: ") + sink.message);
    }
    return out;
}

std::expected<RgbaImage, std::string> decode_png(std::span<const std::uint8_t> bytes) {
    // The 8-byte signature is checked before libpng starts, so non-PNG input gets its own message.
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
        return std::unexpected("not a PNG file");
    }
    RgbaImage image;
    std::vector<png_bytep> rows;
    Target target{&image, &rows};
    Reader reader{bytes.data(), bytes.size(), 0};
    Header header{};
    ErrorSink sink;
    if (!read_png(&reader, &header, &target, &sink)) {
        return std::unexpected(std::string("damaged PNG file: ") + sink.message);
    }
    // These checks run after a successful read because read_png returns true even when it skipped
    // the pixels for an unaccepted format.
    if (header.bit_depth != 8 || header.colour_type != PNG_COLOR_TYPE_RGB_ALPHA) {
        return std::unexpected("not an 8-bit RGBA PNG");
    }
    if (header.interlace != PNG_INTERLACE_NONE) {
        return std::unexpected("interlaced PNG");
    }
    return image;
}

} // namespace corvane::icons
