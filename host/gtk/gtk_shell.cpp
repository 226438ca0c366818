/*
 * Opens a URI with the desktop's default handler through GIO, and shows files in the file manager
 * by calling its ShowItems method on the session D-Bus. Both calls block until they finish. Each
 * returns an empty expected on success and a ShellError otherwise. In that error, no_file_manager
 * is set when the failure means no file manager could be reached, so a caller can tell that case
 * from other errors.
 */
#include "host/gtk/gtk_host.h"

#include <gio/gio.h>

#include "host/gtk/gobject_ptr.h"

namespace corvane::host::gtk {
namespace {

// Upper bound, in milliseconds, on the blocking ShowItems call, so a file manager that never
// answers cannot hold the caller for longer than ten seconds.
constexpr int kFileManagerTimeoutMs = 10000;

// Builds a ShellError from the held GError's message alone. Callers set no_file_manager themselves
// where it applies.
ShellError shell_error(const ErrorHolder& error) {
    return ShellError{
        .message = error.message(), .os_code = std::nullopt, .no_file_manager = false};
}

// No file manager answers: no session bus, or nobody owns the file manager's name.
bool no_file_manager(const GError* error) {
    return g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
           g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER);
}

} // namespace

std::expected<void, ShellError> GtkShell::open_uri(const std::string& uri) {
    // A C string ends at the first NUL, so a URI holding one would be cut short once passed as
    // c_str(). It is refused instead of opening a different target.
    if (uri.find('\0') != std::string::npos) {
        return std::unexpected(ShellError{.message = "the URI holds a NUL character",
                                          .os_code = std::nullopt,
                                          .no_file_manager = false});
    }
    ErrorHolder error;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, error.out())) {
        return std::unexpected(shell_error(error));
    }
    return {};
}

std::expected<void, ShellError> GtkShell::show_items(const std::vector<std::string>& uris) {
    ErrorHolder error;
    auto bus = GObjectPtr<GDBusConnection>::adopt(
        g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
    // With no session bus no file manager can be asked, so this failure is always reported as
    // no_file_manager.
    if (!bus) {
        ShellError failed = shell_error(error);
        failed.no_file_manager = true;
        return std::unexpected(failed);
    }
    GVariantBuilder items;
    g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
    for (const std::string& uri : uris) {
        // D-Bus strings must be valid UTF-8. On the first bad URI the builder is cleared so the
        // partly filled array is released before returning.
        if (!g_utf8_validate(uri.data(), static_cast<gssize>(uri.size()), nullptr)) {
            g_variant_builder_clear(&items);
            return std::unexpected(ShellError{.message = "the URI is not valid UTF-8",
                                              .os_code = std::nullopt,
                                              .no_file_manager = false});
        }
        g_variant_builder_add(&items, "s", uri.c_str());
    }
    // The "(ass)" tuple ends the builder. Its empty second string is the startup id the
    // FileManager1 interface takes after the URI list.
    GVariant* reply = g_dbus_connection_call_sync(
        bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &items, ""), nullptr,
        G_DBUS_CALL_FLAGS_NONE, kFileManagerTimeoutMs, nullptr, error.out());
    if (reply == nullptr) {
        ShellError failed = shell_error(error);
        // Only a missing or unowned bus name counts as no file manager. A timeout or an error
        // raised by the file manager itself does not.
        failed.no_file_manager = no_file_manager(error.get());
        return std::unexpected(failed);
    }
    g_variant_unref(reply);
    return {};
}

} // namespace corvane::host::gtk
