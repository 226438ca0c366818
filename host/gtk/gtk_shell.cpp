#include "host/gtk/gtk_host.h"

#include <gio/gio.h>

#include "host/gtk/gobject_ptr.h"

namespace corvane::host::gtk {
namespace {

constexpr int kFileManagerTimeoutMs = 10000;

ShellError shell_error(const ErrorHolder& error) {
    return ShellError{.message = error.message(), .os_code = std::nullopt};
}

} // namespace

std::expected<void, ShellError> GtkShell::open_uri(const std::string& uri) {
    if (uri.find('\0') != std::string::npos) {
        return std::unexpected(
            ShellError{.message = "the URI holds a NUL character", .os_code = std::nullopt});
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
    if (!bus) {
        return std::unexpected(shell_error(error));
    }
    GVariantBuilder items;
    g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
    for (const std::string& uri : uris) {
        if (!g_utf8_validate(uri.data(), static_cast<gssize>(uri.size()), nullptr)) {
            g_variant_builder_clear(&items);
            return std::unexpected(
                ShellError{.message = "the URI is not valid UTF-8", .os_code = std::nullopt});
        }
        g_variant_builder_add(&items, "s", uri.c_str());
    }
    GVariant* reply = g_dbus_connection_call_sync(
        bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &items, ""), nullptr,
        G_DBUS_CALL_FLAGS_NONE, kFileManagerTimeoutMs, nullptr, error.out());
    if (reply == nullptr) {
        return std::unexpected(shell_error(error));
    }
    g_variant_unref(reply);
    return {};
}

} // namespace corvane::host::gtk
