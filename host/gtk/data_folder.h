// The folder a web view keeps its website data in between runs.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace corvane::host::gtk {

// `<base>/<identifier>`, created with every missing parent (mode 0700 for new folders).
// Fails with a description naming the folder and the system's error.
std::expected<std::string, std::string> ensure_data_folder(std::string_view base,
                                                           std::string_view identifier);

} // namespace corvane::host::gtk
