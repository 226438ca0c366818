// Build-time tool: decodes the first image of an icon file and writes it as a C++ source
// file that defines the default window icon's pixels:
//     corvane_embed_window_icon <icon.ico> <output.cpp>
// The first image must be a 32 x 32 8-bit RGBA PNG; anything else fails the build.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "icons/ico_file.h"
#include "icons/png_codec.h"
#include "icons/window_icon_pixels.h"

namespace {

using corvane::icons::detail::kWindowIconBytes;
using corvane::icons::detail::kWindowIconSide;

std::string source_for(const std::vector<std::uint8_t>& rgba) {
    std::ostringstream out;
    out << "// Written by corvane_embed_window_icon from icons/icon.ico; do not edit.\n"
           "#include \"icons/window_icon_pixels.h\"\n\n"
           "namespace corvane::icons::detail {\n\n"
           "const std::array<std::uint8_t, kWindowIconBytes> kWindowIconRgba{\n";
    char cell[8];
    for (std::size_t i = 0; i < rgba.size(); ++i) {
        std::snprintf(cell, sizeof cell, "0x%02x,", rgba[i]);
        out << (i % 16 == 0 ? "    " : " ") << cell << (i % 16 == 15 ? "\n" : "");
    }
    out << "};\n\n} // namespace corvane::icons::detail\n";
    return out.str();
}

int fail(const std::string& message) {
    std::fprintf(stderr, "corvane_embed_window_icon: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        return fail("usage: corvane_embed_window_icon <icon.ico> <output.cpp>");
    }
    const std::filesystem::path input = argv[1];
    const std::filesystem::path output = argv[2];

    std::ifstream in(input, std::ios::binary);
    if (!in) {
        return fail("cannot read " + input.string());
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    auto entries = corvane::icons::parse_ico(bytes);
    if (!entries) {
        return fail(input.string() + ": " + entries.error());
    }
    auto image = corvane::icons::decode_png(entries->front().image);
    if (!image) {
        return fail(input.string() + ": first image: " + image.error());
    }
    if (image->width != kWindowIconSide || image->height != kWindowIconSide ||
        image->pixels.size() != kWindowIconBytes) {
        return fail(input.string() + ": the first image must be 32 x 32 pixels");
    }

    // Written beside the target and renamed into place, so a failed run never leaves a
    // half-written source file for the next build to compile.
    std::filesystem::path partial = output;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << source_for(image->pixels);
        out.close();
        if (!out) {
            return fail("cannot write " + partial.string());
        }
    }
    std::error_code ec;
    std::filesystem::rename(partial, output, ec);
    if (ec) {
        return fail("cannot write " + output.string() + ": " + ec.message());
    }
    return 0;
}
