/*
 * Runs start-up in a child process with a throwing context builder. It requires status 101 and a
 * stderr that holds exactly the context failure line, anchored at both ends.
 */
#include "src/lib/start_application.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace corvane::app {
namespace {

TEST(StartApplication, AFailingContextEndsStartUpWithItsLineAndStatus101) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(start_application([]() -> config::AppContext {
                    throw std::runtime_error("generated code failed");
                }),
                ::testing::ExitedWithCode(101),
                "^the generated application context failed during its creation\n$");
}

} // namespace
} // namespace corvane::app
