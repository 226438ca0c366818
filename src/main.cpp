// The entry point. Command-line arguments are ignored: everything is compiled in.
#include "src/lib/start_application.h"

int main(int /*argc*/, char** /*argv*/) {
    corvane::app::start_application();
    return 0;
}
