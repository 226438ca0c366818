// A test program: the client's start-up with a context builder that fails on its thread,
// as generated code that fails during the context's creation would.
#include <stdexcept>

#include "src/lib/start_application.h"

int main() {
    corvane::app::start_application([]() -> corvane::config::AppContext {
        throw std::runtime_error("the context could not be built");
    });
    return 0;
}
