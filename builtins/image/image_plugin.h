// The `image` plugin: pages make images from RGBA bytes, PNG or ICO data or a file, hold
// them by resource id, and read back their pixels and size. Commands: new, from_bytes,
// from_path, rgba, size (docs/image.md).
#pragma once

#include <memory>

#include "bridge/plugin.h"
#include "builtins/resources/resource_table.h"

namespace corvane::builtins {

// Images go into `table`, the table that `plugin:resources|close` closes ids in.
std::unique_ptr<bridge::Plugin> make_image_plugin(std::shared_ptr<ResourceTable> table);

} // namespace corvane::builtins
