/*
 * Produces the packaged icon files from the letter-mark artwork. PngCache draws and PNG-encodes
 * each side once and keeps the bytes keyed by side. The loose PNG files, the icns builder and the
 * ico builder all copy from that cache, so a side used by several files is rendered only once. The
 * first error from drawing or encoding stops the build and is returned as is.
 */
#include "icons/icon_set.h"

#include <algorithm>
#include <map>

#include "icons/icns_file.h"
#include "icons/ico_file.h"
#include "icons/letter_mark.h"
#include "icons/png_codec.h"

namespace corvane::icons {
namespace {

// PNG files of the letter-mark by side, each drawn and encoded once.
class PngCache {
public:
    // Only a success is stored, so a failed side is not cached. The returned pointer stays valid
    // for the cache's lifetime, because std::map does not move its nodes on insert.
    std::expected<const std::vector<std::uint8_t>*, std::string> get(std::uint32_t side) {
        auto it = m_files.find(side);
        if (it == m_files.end()) {
            auto png = encode_png(draw_letter_mark(side));
            if (!png) {
                return std::unexpected(png.error());
            }
            it = m_files.emplace(side, std::move(*png)).first;
        }
        return &it->second;
    }

private:
    std::map<std::uint32_t, std::vector<std::uint8_t>> m_files;
};

std::expected<std::vector<std::uint8_t>, std::string> build_ico(PngCache& cache) {
    std::vector<IcoEntry> entries;
    // Entries follow kIcoSides, so 32 becomes the first directory image. Each one gets a copy of
    // the cached PNG.
    for (std::uint32_t side : kIcoSides) {
        auto png = cache.get(side);
        if (!png) {
            return std::unexpected(png.error());
        }
        entries.push_back(IcoEntry{side, side, 0, 1, 32, **png});
    }
    return encode_ico(entries);
}

std::expected<std::vector<std::uint8_t>, std::string> build_icns(PngCache& cache) {
    std::vector<IcnsEntry> entries;
    for (const IcnsImage& image : kIcnsImages) {
        auto png = cache.get(image.side);
        if (!png) {
            return std::unexpected(png.error());
        }
        IcnsEntry entry{{}, **png};
        // Copies exactly four characters of the type name into the fixed array. Every type in
        // kIcnsImages has four.
        std::copy_n(image.type.begin(), entry.type.size(), entry.type.begin());
        entries.push_back(std::move(entry));
    }
    return encode_icns(entries);
}

} // namespace

std::expected<std::vector<IconFile>, std::string> render_icon_files() {
    PngCache cache;
    std::vector<IconFile> files;
    // The 256-pixel "@2x" file takes its bytes from the same cache entry as the 256-pixel icns and
    // ico images.
    for (auto [name, side] : {std::pair{"32x32.png", 32u}, std::pair{"128x128.png", 128u},
                              std::pair{"128x128@2x.png", 256u}}) {
        auto png = cache.get(side);
        if (!png) {
            return std::unexpected(png.error());
        }
        files.push_back(IconFile{name, **png});
    }
    // The icns file is built before the ico file, matching the file order promised in the header.
    auto icns = build_icns(cache);
    if (!icns) {
        return std::unexpected(icns.error());
    }
    files.push_back(IconFile{"icon.icns", std::move(*icns)});
    auto ico = build_ico(cache);
    if (!ico) {
        return std::unexpected(ico.error());
    }
    files.push_back(IconFile{"icon.ico", std::move(*ico)});
    return files;
}

} // namespace corvane::icons
