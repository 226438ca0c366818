// The `resources` plugin: `plugin:resources|close` lets a page give back a resource it
// holds by id.
#pragma once

#include <memory>

#include "bridge/plugin.h"
#include "builtins/resources/resource_table.h"

namespace corvane::builtins {

// The plugin over `table`, the one table that the image and menu groups also use.
std::unique_ptr<bridge::Plugin> make_resources_plugin(std::shared_ptr<ResourceTable> table);

} // namespace corvane::builtins
