#include "src/lib/start_application.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "opener/opener_plugin.h"
#include "src/lib/application.h"
#include "src/lib/command_table.h"

namespace corvane::app {
namespace {

// A start-up failure: one line on the standard error stream, then status 101.
[[noreturn]] void fail(std::string_view line) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(stderr);
    std::exit(101);
}

} // namespace

void start_application(const ContextBuilder& build_context) {
    AppBuilder builder;
    builder.plugin(opener::make_opener_plugin());
    builder.invoke_handler(handle_app_command);

    auto context = build_context_on_thread(build_context);
    if (!context) {
        fail(context.error().message);
    }

    auto app = builder.build(std::move(*context));
    if (!app) {
        fail(std::string(kBuildFailedPrefix) + app.error());
    }

    auto status = (*app)->run();
    if (!status) {
        fail(std::string(kSetupFailedPrefix) + status.error());
    }
    // The last window is gone. The process exit ends every other thread; nothing is torn
    // down in order.
    std::fflush(nullptr);
    std::exit(*status);
}

} // namespace corvane::app
