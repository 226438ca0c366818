/*
 * Checks a window label by validating it as UTF-8, then testing each decoded character against
 * letters, digits and four marks.
 */
#include "host/gtk/window_label.h"

#include <glib.h>

namespace corvane::host::gtk {

bool is_valid_window_label(std::string_view label) {
    const char* end = label.data() + label.size();
    // Validation must come first because the character stepping below trusts each lead byte; with
    // an explicit length, an embedded NUL also fails here.
    if (!g_utf8_validate(label.data(), static_cast<gssize>(label.size()), nullptr)) {
        return false;
    }
    for (const char* p = label.data(); p < end; p = g_utf8_next_char(p)) {
        gunichar c = g_utf8_get_char(p);
        if (!g_unichar_isalnum(c) && c != '-' && c != '/' && c != ':' && c != '_') {
            return false;
        }
    }
    // An empty label reaches here with no character checked.
    return true;
}

} // namespace corvane::host::gtk
