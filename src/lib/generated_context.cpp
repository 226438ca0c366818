// The executable's own context. It lives apart from start-up so that a test program can
// link start-up with a context builder of its own.
#include "config/frontend_url.h"
#include "src/lib/start_application.h"

namespace corvane::app {

config::AppContext generated_context() {
    return config::build_app_context(config::frontend_url(), nullptr, std::nullopt);
}

void start_application() {
    start_application(generated_context);
}

} // namespace corvane::app
