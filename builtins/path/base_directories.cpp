/*
 * Finds the user's and the application's base folders on a Unix-like desktop, using an injected
 * environment lookup, the XDG variables, the desktop's user-dirs file and, for HOME, the password
 * database. locate() maps each enumeration value either to an XDG home (an absolute variable, else
 * the home folder plus a fallback), to a user folder read from user-dirs.dirs in the config folder
 * on every call, or to a base folder with the application identifier appended. Every answer passes
 * through clean(), so a result is absolute and has no trailing separator. The names table links
 * the names that pages use to the enumeration by position.
 */
#include "builtins/path/base_directories.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <unistd.h>
#include <vector>

#include "builtins/path/path_text.h"

namespace corvane::builtins::paths {
namespace {

// The order must match the enumeration, because parse_base_directory casts the index; the
// static_assert catches a wrong count but not a reordering.
constexpr std::array<std::string_view, 21> kNames = {
    "home",     "config", "data",      "localData", "cache",        "documents", "downloads",
    "pictures", "music",  "videos",    "desktop",   "public",       "templates", "temporary",
    "runtime",  "fonts",  "appConfig", "appData",   "appLocalData", "appCache",  "appLog",
};
static_assert(kNames.size() == static_cast<std::size_t>(BaseDirectory::AppLog) + 1);

// A folder as a result: absolute, normalised, without a trailing separator.
std::optional<std::string> clean(std::string_view path) {
    // A relative input gives nothing rather than being made absolute; "/home/u/./x/../y/"
    // normalises to "/home/u/y/" and is trimmed to "/home/u/y", while "/" keeps its only slash.
    if (!is_absolute(path)) {
        return std::nullopt;
    }
    std::string out = normalize(path);
    if (out.size() > 1 && out.back() == '/') {
        out.pop_back();
    }
    return out;
}

// Looks up the real user ID with the reentrant getpwuid_r; sysconf may return -1 when there is no
// limit, so the buffer falls back to 16384 bytes, and an error, a missing entry or a null pw_dir
// gives nothing.
std::optional<std::string> account_home() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_dir == nullptr) {
        return std::nullopt;
    }
    return std::string(found->pw_dir);
}

// The value of `key` in a user-dirs file: `KEY="$HOME/Folder"` or `KEY="/abs/folder"`,
// with shell escapes inside the quotes. Later lines win, as when the shell reads it.
std::optional<std::string> read_user_dirs_value(std::istream& in, std::string_view key,
                                                std::string_view home) {
    std::optional<std::string> found;
    std::string line;
    // Every valid matching line overwrites found, so the last one wins; an invalid later line
    // leaves the earlier value in place.
    while (std::getline(in, line)) {
        std::string_view rest(line);
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) {
            rest.remove_prefix(1);
        }
        // The key must be followed at once by `="`, so a line with spaces around "=" is skipped.
        if (!rest.starts_with(key)) {
            continue;
        }
        rest.remove_prefix(key.size());
        if (!rest.starts_with("=\"")) {
            continue;
        }
        rest.remove_prefix(2);
        std::string value;
        bool closed = false;
        for (std::size_t i = 0; i < rest.size(); ++i) {
            char c = rest[i];
            // A backslash takes the next character literally; a backslash at the very end is kept,
            // and the line is then dropped because no closing quote follows.
            if (c == '\\' && i + 1 < rest.size()) {
                value += rest[++i];
            } else if (c == '"') {
                closed = true;
                break;
            } else {
                value += c;
            }
        }
        if (!closed) {
            continue;
        }
        // With home "/home/u", "$HOME/Music" becomes "/home/u/Music" and a bare "$HOME" becomes
        // "/home/u"; "$HOMEx" is skipped, and relative values are ignored.
        if (value.starts_with("$HOME")) {
            std::string_view tail = std::string_view(value).substr(5);
            if (!tail.empty() && tail.front() != '/') {
                continue;
            }
            found = std::string(home) + std::string(tail);
        } else if (is_absolute(value)) {
            found = value;
        }
    }
    return found;
}

} // namespace

std::span<const std::string_view> base_directory_names() {
    return kNames;
}

// Linear, exact and case-sensitive, so "Home" or "app_log" gives nothing.
std::optional<BaseDirectory> parse_base_directory(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name) {
            return static_cast<BaseDirectory>(i);
        }
    }
    return std::nullopt;
}

EnvLookup process_environment() {
    return [](std::string_view name) -> std::optional<std::string> {
        const char* value = std::getenv(std::string(name).c_str());
        // Only HOME treats an empty value like an unset one and falls back to the account; any
        // other variable set to "" comes back as an empty string.
        if (value != nullptr && (*value != '\0' || name != "HOME")) {
            return std::string(value);
        }
        if (name == "HOME") {
            return account_home();
        }
        return std::nullopt;
    };
}

BaseDirectories::BaseDirectories(EnvLookup env, std::string app_identifier)
    : m_env(std::move(env)), m_app_identifier(std::move(app_identifier)) {}

// A relative HOME gives nothing, because clean() refuses it.
std::optional<std::string> BaseDirectories::home() const {
    auto value = m_env("HOME");
    return value ? clean(*value) : std::nullopt;
}

std::optional<std::string> BaseDirectories::xdg_home(std::string_view variable,
                                                     std::string_view fallback) const {
    // A relative XDG value is ignored like an unset one; with HOME "/home/u" and no
    // XDG_CACHE_HOME, the cache folder is "/home/u/.cache".
    if (auto value = m_env(variable); value && is_absolute(*value)) {
        return clean(*value);
    }
    auto base = home();
    if (!base) {
        return std::nullopt;
    }
    return clean(*base + "/" + std::string(fallback));
}

// Needs both the home and the config folder; the file is opened again on each call, and a missing
// file or key gives nothing.
std::optional<std::string> BaseDirectories::user_dir(std::string_view key) const {
    auto base = home();
    auto config = locate(BaseDirectory::Config);
    if (!base || !config) {
        return std::nullopt;
    }
    std::ifstream file(*config + "/user-dirs.dirs");
    if (!file) {
        return std::nullopt;
    }
    auto value = read_user_dirs_value(file, key, *base);
    if (!value) {
        return std::nullopt;
    }
    auto folder = clean(*value);
    // Naming the home folder itself is how the desktop turns a user folder off.
    if (!folder || *folder == *base) {
        return std::nullopt;
    }
    return folder;
}

// An empty identifier turns off every application folder.
std::optional<std::string> BaseDirectories::app_dir(std::optional<std::string> base) const {
    if (!base || m_app_identifier.empty()) {
        return std::nullopt;
    }
    return clean(*base + "/" + m_app_identifier);
}

std::optional<std::string> BaseDirectories::locate(BaseDirectory directory) const {
    switch (directory) {
    case BaseDirectory::Home:
        return home();
    case BaseDirectory::Config:
        return xdg_home("XDG_CONFIG_HOME", ".config");
    // Data and LocalData resolve to the same folder.
    case BaseDirectory::Data:
    case BaseDirectory::LocalData:
        return xdg_home("XDG_DATA_HOME", ".local/share");
    case BaseDirectory::Cache:
        return xdg_home("XDG_CACHE_HOME", ".cache");
    case BaseDirectory::Documents:
        return user_dir("XDG_DOCUMENTS_DIR");
    case BaseDirectory::Downloads:
        return user_dir("XDG_DOWNLOAD_DIR");
    case BaseDirectory::Pictures:
        return user_dir("XDG_PICTURES_DIR");
    case BaseDirectory::Music:
        return user_dir("XDG_MUSIC_DIR");
    case BaseDirectory::Videos:
        return user_dir("XDG_VIDEOS_DIR");
    case BaseDirectory::Desktop:
        return user_dir("XDG_DESKTOP_DIR");
    case BaseDirectory::Public:
        return user_dir("XDG_PUBLICSHARE_DIR");
    case BaseDirectory::Templates:
        return user_dir("XDG_TEMPLATES_DIR");
    case BaseDirectory::Temporary:
        if (auto value = m_env("TMPDIR"); value && is_absolute(*value)) {
            return clean(*value);
        }
        // "/tmp" when TMPDIR is unset or relative.
        return std::string("/tmp");
    case BaseDirectory::Runtime:
        if (auto value = m_env("XDG_RUNTIME_DIR"); value && is_absolute(*value)) {
            return clean(*value);
        }
        // The runtime folder has no fallback.
        return std::nullopt;
    case BaseDirectory::Fonts:
        if (auto data = locate(BaseDirectory::Data)) {
            return clean(*data + "/fonts");
        }
        return std::nullopt;
    case BaseDirectory::AppConfig:
        return app_dir(locate(BaseDirectory::Config));
    case BaseDirectory::AppData:
        return app_dir(locate(BaseDirectory::Data));
    case BaseDirectory::AppLocalData:
        return app_dir(locate(BaseDirectory::LocalData));
    case BaseDirectory::AppCache:
        return app_dir(locate(BaseDirectory::Cache));
    case BaseDirectory::AppLog:
        // AppLog is the application's local-data folder plus "logs", e.g.
        // "/home/u/.local/share/<identifier>/logs".
        if (auto dir = app_dir(locate(BaseDirectory::LocalData))) {
            return clean(*dir + "/logs");
        }
        return std::nullopt;
    }
    // Reached only for a value outside the enumeration.
    return std::nullopt;
}

} // namespace corvane::builtins::paths
