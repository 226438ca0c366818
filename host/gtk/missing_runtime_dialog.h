// The dialog that tells the user the web engine is missing.
#pragma once

#include <string_view>

#include "host/host.h"

namespace corvane::host::gtk {

// Where the engine this host uses can be had; the dialog's link opens it.
inline constexpr std::string_view kEngineDownloadUrl = "https://webkitgtk.org/";

// The dialog's text in GTK's label markup, the link written as an anchor.
std::string missing_runtime_markup();

// Shows the modal error dialog (no owner window) and returns when the user closes it.
// Its link opens with the desktop's default handler through `shell`; the dialog stays.
void show_missing_runtime_dialog(Shell& shell);

} // namespace corvane::host::gtk
