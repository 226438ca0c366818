/*
 * Path arithmetic on '/'-separated text, with no look at the file system except getcwd in
 * read_current_dir. split() breaks a path into non-empty parts and normalize() folds away "." and
 * ".." on top of it; join, resolve and join_inside build on normalize, while dirname, extname and
 * basename work on the last part. Failures come back as error text in TextResult, such as a path
 * that has no parent or no extension.
 */
#include "builtins/path/path_text.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace corvane::builtins::paths {
namespace {

// Empty parts are dropped, so "//a///b/" gives ["a","b"]; callers record absoluteness and the
// trailing slash separately.
std::vector<std::string_view> split(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        if (end > start) {
            parts.push_back(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return parts;
}

// The path without trailing separators; the root stays "/".
std::string_view trim_trailing(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    return path;
}

// The last part, or nothing for an empty path and the root.
std::optional<std::string_view> last_part(std::string_view path) {
    // Trimming first makes "a/b/" answer "b".
    std::string_view trimmed = trim_trailing(path);
    if (trimmed.empty() || trimmed == "/") {
        return std::nullopt;
    }
    auto slash = trimmed.rfind('/');
    return slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1);
}

} // namespace

// The buffer doubles on ERANGE (256, 512, 1024, ...) until getcwd fits, and is then cut at the
// terminating null.
TextResult read_current_dir() {
    std::string buffer(256, '\0');
    while (true) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
            buffer.resize(std::strlen(buffer.c_str()));
            return buffer;
        }
        // Any other error ends the loop with errno's message.
        if (errno != ERANGE) {
            return std::unexpected(std::string("failed to read current dir: ") +
                                   std::strerror(errno));
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Checks well-formed UTF-8: C0, C1 and F5 to FF never start a sequence, E0 and F0 refuse overlong
// forms, ED refuses surrogates, and F4 refuses code points above U+10FFFF; "é" as C3 A9 passes,
// and ED A0 80 fails.
bool is_valid_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        // A lead byte whose sequence would run past the end fails.
        if (extra > text.size() - i - 1) {
            return false;
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            auto b = static_cast<unsigned char>(text[i + k]);
            // Only the first continuation byte has the narrowed range; the rest take 80 to BF.
            if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) {
                return false;
            }
        }
        i += extra + 1;
    }
    return true;
}

bool is_absolute(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

// "" gives ".", "a/../.." gives "..", "/../a" gives "/a" and "a/b/" keeps its trailing slash; "./"
// gives "./".
std::string normalize(std::string_view path) {
    if (path.empty()) {
        return ".";
    }
    const bool absolute = is_absolute(path);
    const bool trailing = path.back() == '/';
    std::vector<std::string_view> kept;
    for (std::string_view part : split(path)) {
        if (part == ".") {
            continue;
        }
        if (part == "..") {
            // A ".." cancels the previous name but not an earlier ".."; at the root of an absolute
            // path it is dropped.
            if (!kept.empty() && kept.back() != "..") {
                kept.pop_back();
            } else if (!absolute) {
                kept.push_back(part);
            }
            continue;
        }
        kept.push_back(part);
    }
    std::string out = absolute ? "/" : "";
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0) {
            out += '/';
        }
        out += kept[i];
    }
    if (out.empty()) {
        out = ".";
    }
    if (trailing && out != "/") {
        out += '/';
    }
    return out;
}

// Empty parts are skipped and an absolute later part does not restart the path: ["a","","/b"]
// gives "a//b", which normalises to "a/b".
std::string join(const std::vector<std::string>& parts) {
    std::string joined;
    for (const auto& part : parts) {
        if (part.empty()) {
            continue;
        }
        if (!joined.empty()) {
            joined += '/';
        }
        joined += part;
    }
    return normalize(joined);
}

// Walks from the right and stops at the first absolute part, so ["/a","b","/c","d"] gives "/c/d";
// otherwise the current folder is put in front, and the trailing slash is removed except on the
// root.
TextResult resolve(const std::vector<std::string>& parts, const CurrentDir& current_dir) {
    std::string resolved;
    bool absolute = false;
    for (auto it = parts.rbegin(); it != parts.rend() && !absolute; ++it) {
        if (it->empty()) {
            continue;
        }
        resolved = resolved.empty() ? *it : *it + "/" + resolved;
        absolute = is_absolute(*it);
    }
    if (!absolute) {
        auto cwd = current_dir();
        if (!cwd) {
            return std::unexpected(cwd.error());
        }
        resolved = resolved.empty() ? *cwd : *cwd + "/" + resolved;
    }
    std::string out = normalize(resolved);
    if (out.size() > 1 && out.back() == '/') {
        out.pop_back();
    }
    return out;
}

// "/a/b/" gives "/a", "/a" gives "/", "a" gives "." and "a//b" gives "a"; "" and "/" fail.
TextResult dirname(std::string_view path) {
    std::string_view trimmed = trim_trailing(path);
    if (trimmed.empty() || trimmed == "/") {
        return std::unexpected("path does not have a parent");
    }
    auto slash = trimmed.rfind('/');
    if (slash == std::string_view::npos) {
        return std::string(".");
    }
    std::string_view parent = trim_trailing(trimmed.substr(0, slash + 1));
    return std::string(parent);
}

// Returns the text after the last dot, without the dot: "x.tar.gz" gives "gz", while ".bashrc" and
// "a." fail.
TextResult extname(std::string_view path) {
    auto name = last_part(path);
    if (!name || *name == "." || *name == "..") {
        return std::unexpected("path does not have an extension");
    }
    auto dot = name->rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name->size()) {
        return std::unexpected("path does not have an extension");
    }
    return std::string(name->substr(dot + 1));
}

TextResult basename(std::string_view path, const std::optional<std::string>& suffix) {
    auto name = last_part(path);
    if (!name || *name == "." || *name == "..") {
        return std::unexpected("path does not have a basename");
    }
    // The suffix is removed only when the name is longer than it: ("x.txt", ".txt") gives "x", but
    // ".txt" stays ".txt".
    if (suffix && !suffix->empty() && name->size() > suffix->size() && name->ends_with(*suffix)) {
        name->remove_suffix(suffix->size());
    }
    return std::string(*name);
}

// Counts depth part by part, so "a/.." is accepted and gives the base, while "a/../../b" reaches
// -1 and is refused even though it would end one level down.
std::optional<std::string> join_inside(std::string_view base, std::string_view relative) {
    if (is_absolute(relative)) {
        return std::nullopt;
    }
    long depth = 0;
    for (std::string_view part : split(relative)) {
        if (part == "..") {
            if (--depth < 0) {
                return std::nullopt;
            }
        } else if (part != ".") {
            ++depth;
        }
    }
    if (relative.empty()) {
        return normalize(base);
    }
    return normalize(std::string(base) + "/" + std::string(relative));
}

} // namespace corvane::builtins::paths
