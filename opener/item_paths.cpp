/*
 * Turns paths into absolute forms by joining the working folder and dropping empty and "."
 * components, without resolving links or "..". group_by_folder runs every path through
 * absolute_form and a stat check before grouping any, then files them under parent_folder in
 * first-seen order; the first failure ends the call. System failures become text through
 * os_error_text, and file_uri percent-encodes an absolute path.
 */
#include "opener/item_paths.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::opener {
namespace {

// strerror_r comes in two shapes (GNU returns the text, XSI fills the buffer); these
// overloads take whichever this C library has.
[[maybe_unused]] const char* error_message(int /*xsi_result*/, const char* buffer) {
    // Overload resolution on strerror_r's return type picks one: an int (XSI) means the text is in
    // the buffer, a pointer (GNU) is the text itself, which need not be the buffer.
    return buffer;
}
[[maybe_unused]] const char* error_message(const char* gnu_result, const char* /*buffer*/) {
    return gnu_result;
}

// "<system message> (os error N)", the form every system failure reaches pages in.
std::string os_error_text(int code) {
    char buffer[256] = {};
    std::string text = error_message(::strerror_r(code, buffer, sizeof buffer), buffer);
    return text + " (os error " + std::to_string(code) + ")";
}

std::expected<std::string, std::string> current_directory() {
    std::string buffer(256, '\0');
    // Starts at 256 bytes and doubles only on ERANGE: a 300-byte folder path fails at 256 and fits
    // at 512; any other errno is reported.
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) {
            return std::unexpected(os_error_text(errno));
        }
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

// Appends the components of `path` to `out` (which ends in '/'), dropping empty and `.`
// components.
void append_components(std::string& out, std::string_view path) {
    std::size_t pos = 0;
    // Using `<=` lets the last component, after the final '/', be read; e.g. "a//./b" appended to
    // "/" gives "/a/b". Precondition: `out` is not empty.
    while (pos <= path.size()) {
        std::size_t end = path.find('/', pos);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        std::string_view part = path.substr(pos, end - pos);
        if (!part.empty() && part != ".") {
            if (out.back() != '/') {
                out += '/';
            }
            out += part;
        }
        pos = end + 1;
    }
}

bool exists(const std::string& path) {
    struct stat info {};
    // stat follows symbolic links, so a link whose target is missing counts as not existing.
    return ::stat(path.c_str(), &info) == 0;
}

std::string_view without_trailing_separators(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    return path;
}

} // namespace

std::expected<std::string, std::string> absolute_form(std::string_view path) {
    if (path.empty()) {
        return std::unexpected("cannot make an empty path absolute");
    }
    if (path.find('\0') != std::string_view::npos) {
        return std::unexpected("strings passed to WinAPI cannot contain NULs");
    }
    std::string out;
    // "//x" keeps "//", while "/x" and "///x" both become "/x".
    if (path.front() == '/') {
        // POSIX leaves the meaning of exactly two leading separators to the system: keep them.
        out = (path.size() >= 2 && path[1] == '/' && (path.size() == 2 || path[2] != '/')) ? "//"
                                                                                           : "/";
    } else {
        auto cwd = current_directory();
        if (!cwd) {
            return std::unexpected(cwd.error());
        }
        out = "/";
        // A relative path is joined to the normalised working folder: cwd "/home/u" with
        // "docs/./a" gives "/home/u/docs/a".
        append_components(out, *cwd);
    }
    append_components(out, path);
    if (path.back() == '/' && out.back() != '/') {
        out += '/';
    }
    return out;
}

std::expected<std::string, std::string> parent_folder(std::string_view absolute) {
    std::string_view path = without_trailing_separators(absolute);
    // "/a/b/" gives "/a"; "/a" gives "/" and "//a" gives "//", the root kept whole; "/" and paths
    // with no slash have no parent.
    std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos || path.find_first_not_of('/') == std::string_view::npos) {
        return std::unexpected("Path doesn't have a parent: " + std::string(absolute));
    }
    std::string_view parent = path.substr(0, slash);
    return parent.find_first_not_of('/') == std::string_view::npos
               ? std::string(path.substr(0, slash + 1))
               : std::string(parent);
}

std::expected<std::vector<FolderItems>, std::string>
group_by_folder(const std::vector<std::string>& paths) {
    // All paths are resolved and checked first, so a bad path anywhere returns before any group is
    // built.
    std::vector<std::string> absolutes;
    absolutes.reserve(paths.size());
    for (const auto& path : paths) {
        auto absolute = absolute_form(path);
        if (!absolute) {
            return std::unexpected(absolute.error());
        }
        if (!exists(*absolute)) {
            return std::unexpected("path doesn't exist");
        }
        absolutes.push_back(std::move(*absolute));
    }
    std::vector<FolderItems> groups;
    for (const auto& absolute : absolutes) {
        auto folder = parent_folder(absolute);
        if (!folder) {
            return std::unexpected(folder.error());
        }
        // Items are stored without trailing separators, so "dir/" and "dir" give the same item
        // text; a path given twice appears twice.
        std::string item(without_trailing_separators(absolute));
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const FolderItems& g) { return g.folder == *folder; });
        if (group == groups.end()) {
            groups.push_back(FolderItems{std::move(*folder), {std::move(item)}});
        } else {
            group->items.push_back(std::move(item));
        }
    }
    return groups;
}

std::string file_uri(std::string_view absolute) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    // Unreserved characters and '/' pass through; every other byte becomes %XX in upper-case hex,
    // a space giving %20 and a UTF-8 "é" %C3%A9; reading bytes as unsigned char keeps those above
    // 0x7F indexing kHex correctly.
    for (unsigned char c : absolute) {
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (keep) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0xF];
        }
    }
    return uri;
}

} // namespace corvane::opener
