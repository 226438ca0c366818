// The executable's own context. It lives apart from start-up so that a test program can
// link start-up with a context builder of its own.
#include "config/frontend_url.h"
#include "icons/window_icon.h"
#include "permissions/command_gate.h"
#include "src/lib/start_application.h"

namespace corvane::app {

config::AppContext generated_context() {
    return config::build_app_context(config::frontend_url(), permissions::main_command_gate(),
                                     icons::default_window_icon());
}

void start_application() {
    start_application(generated_context);
}

} // namespace corvane::app
