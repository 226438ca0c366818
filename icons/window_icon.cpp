/*
 * Returns the build-written pixel array and its 32-pixel sides as the default window icon.
 */
#include "icons/window_icon.h"

#include "icons/window_icon_pixels.h"

namespace corvane::icons {

config::WindowIcon default_window_icon() {
    return config::WindowIcon{detail::kWindowIconSide, detail::kWindowIconSide,
                              detail::kWindowIconRgba};
}

} // namespace corvane::icons
