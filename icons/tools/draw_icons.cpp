// Draws the letter-mark and writes the five icon files into a folder:
//     corvane_draw_icons <folder>
// The committed files in icons/ are this program's output; a test keeps them in step.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "icons/icon_set.h"

namespace {

bool write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argc > 0 ? argv[0] : "corvane_draw_icons");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    auto files = corvane::icons::render_icon_files();
    if (!files) {
        std::fprintf(stderr, "drawing the icons failed: %s\n", files.error().c_str());
        return 1;
    }
    for (const auto& file : *files) {
        if (!write_file(folder / file.name, file.bytes)) {
            std::fprintf(stderr, "cannot write %s\n", (folder / file.name).c_str());
            return 1;
        }
    }
    return 0;
}
