// The named base folders that `resolve_directory` knows: the user's folders as the
// desktop (XDG base directories and user directories) defines them on this host, and the
// application's own folders named by its identifier.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace corvane::builtins::paths {

enum class BaseDirectory {
    Home,
    Config,
    Data,
    LocalData,
    Cache,
    Documents,
    Downloads,
    Pictures,
    Music,
    Videos,
    Desktop,
    Public,
    Templates,
    Temporary,
    Runtime,
    Fonts,
    AppConfig,
    AppData,
    AppLocalData,
    AppCache,
    AppLog,
};

// The name pages use for each folder ("home", "localData", "appLog", ...), in the order
// of the enumeration.
std::span<const std::string_view> base_directory_names();
std::optional<BaseDirectory> parse_base_directory(std::string_view name);

// Reads one environment variable; nothing when it is unset.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The process environment; an unset HOME falls back to the account's home folder.
EnvLookup process_environment();

// Locates the base folders from the environment and the desktop's user-dirs file
// (`user-dirs.dirs` in the config folder), read on every lookup so that a change made by
// the desktop is seen. Nothing is created.
class BaseDirectories {
public:
    BaseDirectories(EnvLookup env, std::string app_identifier);

    // The folder's absolute path without a trailing separator, or nothing when this
    // desktop does not define it (no home folder, no runtime folder, a user folder that
    // the user-dirs file does not name or that it turns off by naming the home folder).
    std::optional<std::string> locate(BaseDirectory directory) const;

private:
    std::optional<std::string> home() const;
    // An XDG variable holding an absolute path, else the home folder plus `fallback`.
    std::optional<std::string> xdg_home(std::string_view variable, std::string_view fallback) const;
    std::optional<std::string> user_dir(std::string_view key) const;
    std::optional<std::string> app_dir(std::optional<std::string> base) const;

    EnvLookup m_env;
    std::string m_app_identifier;
};

} // namespace corvane::builtins::paths
