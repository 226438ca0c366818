// Path arithmetic on text, by this host's rules (separator "/"): nothing here touches the
// disk. Each fallible function's error is the text a page receives.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::builtins::paths {

// The folder separator and the separator of path lists on this host.
inline constexpr std::string_view kSeparator = "/";
inline constexpr std::string_view kDelimiter = ":";

using TextResult = std::expected<std::string, std::string>;

// Gives the current folder, or the text a page receives when it cannot be read.
using CurrentDir = std::function<TextResult()>;

// The process's current folder; failures read "failed to read current dir: {reason}".
TextResult read_current_dir();

bool is_absolute(std::string_view path);

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF). Folders from the environment or the current folder may be any bytes, while
// a reply must be valid JSON text.
bool is_valid_utf8(std::string_view text);

// Collapses repeated separators and "." parts and folds ".." into the part before it; a
// relative path keeps the ".." parts it cannot fold and the root swallows them. A
// trailing separator is kept. Empty input gives ".".
std::string normalize(std::string_view path);

// The non-empty parts joined by the separator, then normalised; no parts give ".". A
// later absolute part does not restart the path.
std::string join(const std::vector<std::string>& parts);

// Works from the last part back to the first absolute one, then from the current folder
// when none is absolute; normalised, without a trailing separator. Reads the current
// folder only when it is needed.
TextResult resolve(const std::vector<std::string>& parts, const CurrentDir& current_dir);

// The path without its last part and trailing separators: "a" gives ".", "/a" gives "/".
// An empty path and the root have no parent.
TextResult dirname(std::string_view path);

// The text after the last dot of the last part, without the dot. A name without a dot,
// a hidden name with no further dot (".profile"), a name ending in a dot, ".", ".." and
// the root have none.
TextResult extname(std::string_view path);

// The last part. When `suffix` is given and the part ends with it (and is longer), the
// suffix is cut off. An empty path, the root, "." and ".." have no basename.
TextResult basename(std::string_view path, const std::optional<std::string>& suffix);

// `relative` joined to `base`, or nothing when `relative` is absolute or climbs above
// `base` with "..". An empty relative path gives `base` itself.
std::optional<std::string> join_inside(std::string_view base, std::string_view relative);

} // namespace corvane::builtins::paths
