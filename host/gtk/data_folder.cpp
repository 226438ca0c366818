/*
 * Joins base and identifier with g_build_filename and creates that folder with any missing
 * parents. It returns the joined path, or an error naming the folder and the system's message.
 */
#include "host/gtk/data_folder.h"

#include <cerrno>
#include <cstring>

#include <glib.h>
#include <glib/gstdio.h>

#include "host/gtk/gobject_ptr.h"

namespace corvane::host::gtk {

std::expected<std::string, std::string> ensure_data_folder(std::string_view base,
                                                           std::string_view identifier) {
    std::string base_text(base);
    std::string id_text(identifier);
    // GCharPtr frees the g_malloc'd path on both the success and the failure return.
    GCharPtr path(g_build_filename(base_text.c_str(), id_text.c_str(), nullptr));
    if (g_mkdir_with_parents(path.get(), 0700) != 0) {
        // errno is copied at once, before the string building below can run calls that change it.
        int err = errno;
        return std::unexpected("failed to create the web view data folder " +
                               std::string(path.get()) + ": " + std::strerror(err));
    }
    return std::string(path.get());
}

} // namespace corvane::host::gtk
