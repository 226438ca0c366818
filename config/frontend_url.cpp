/*
 * Returns the frontend URL text the build supplies as a macro; the build fails without it.
 */
#include "config/frontend_url.h"

#ifndef CORVANE_FRONTEND_URL_TEXT
#error "CORVANE_FRONTEND_URL_TEXT must be defined by the build"
#endif

namespace corvane::config {

std::string_view frontend_url() {
    return CORVANE_FRONTEND_URL_TEXT;
}

} // namespace corvane::config
