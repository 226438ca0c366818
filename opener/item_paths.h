// Paths of the items to show in the file manager: their absolute form, their grouping by
// parent folder, and the `file://` URIs the file manager is given.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::opener {

// One folder and the items in it, in the order they were asked for.
struct FolderItems {
    std::string folder;
    std::vector<std::string> items;
    bool operator==(const FolderItems&) const = default;
};

// The POSIX absolute form of `path`: a relative path is joined to the current directory;
// repeated separators and `.` components are dropped; `..` and a trailing separator are
// kept (symbolic links are not resolved). The error is the text the page receives.
std::expected<std::string, std::string> absolute_form(std::string_view path);

// The folder that contains `absolute` (an absolute form), or nothing for the root.
std::expected<std::string, std::string> parent_folder(std::string_view absolute);

// Forms every path's absolute form in list order (the first failure wins), checks that it
// exists, and groups the paths by parent folder: groups in order of first appearance,
// items in list order.
std::expected<std::vector<FolderItems>, std::string>
group_by_folder(const std::vector<std::string>& paths);

// The `file://` URI of an absolute path, every byte outside the unreserved characters
// and `/` percent-encoded.
std::string file_uri(std::string_view absolute);

} // namespace corvane::opener
