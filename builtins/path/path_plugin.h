// The `path` plugin: path arithmetic on text and the named base folders, for pages.
// Commands: resolve_directory, resolve, normalize, join, dirname, extname, basename,
// is_absolute (docs/path.md).
#pragma once

#include <memory>

#include "bridge/plugin.h"
#include "builtins/path/base_directories.h"
#include "builtins/path/path_text.h"

namespace corvane::builtins {

// Where the plugin reads the environment and the current folder.
struct PathSources {
    paths::EnvLookup environment = paths::process_environment();
    paths::CurrentDir current_dir = paths::read_current_dir;
};

// The application's own folders take their name from the identifier in the application
// context, given at initialisation.
std::unique_ptr<bridge::Plugin> make_path_plugin(PathSources sources = {});

} // namespace corvane::builtins
