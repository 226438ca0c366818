// A plugin environment over the in-memory host and the compiled-in context, for tests.
#pragma once

#include "bridge/plugin.h"
#include "bridge/task_pool.h"
#include "config/app_context.h"
#include "tests/support/fake_host.h"

namespace corvane::appinfo {

struct TestEnv {
    testing::FakeRuntime runtime;
    testing::FakeShell shell;
    config::AppContext context =
        config::build_app_context("https://app.corvane.com/", nullptr, std::nullopt);
    bridge::TaskPool pool;
    bridge::PluginEnv env{runtime, shell, context, pool};
};

} // namespace corvane::appinfo
