/*
 * Tests build_context_on_thread on its three outcomes. The first is a builder that runs on a
 * separate named thread with the configured stack and returns its context intact. The second is a
 * builder that throws. The third is a thread the system refuses, which is provoked in a separate
 * process by capping the address space just above its current use, so that the 8 MiB stack cannot
 * be mapped.
 */
#include "src/lib/context_thread.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

namespace corvane::app {
namespace {

config::AppContext test_context() {
    return config::build_app_context("http://127.0.0.1:47613/", nullptr, std::nullopt);
}

TEST(ContextThread, BuildsOnANamedThreadWithAnEightMebibyteStack) {
    std::thread::id builder_thread;
    std::string name;
    std::size_t stack_size = 0;
    auto built = build_context_on_thread([&] {
        builder_thread = std::this_thread::get_id();
        // Sixteen bytes hold the 15-character name limit plus the terminator.
        char buffer[16] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        name = buffer;
        pthread_attr_t attr;
        // pthread_getattr_np reports the running thread's actual stack size, so this checks what
        // pthread_create applied, not just what was requested.
        pthread_getattr_np(pthread_self(), &attr);
        pthread_attr_getstacksize(&attr, &stack_size);
        pthread_attr_destroy(&attr);
        return test_context();
    });
    ASSERT_TRUE(built.has_value()) << built.error().message;
    // A differing id shows that the builder ran off the calling thread.
    EXPECT_NE(builder_thread, std::this_thread::get_id());
    EXPECT_EQ(name, "gen-context");
    EXPECT_LE(kContextThreadName.size(), 15u);
    EXPECT_EQ(stack_size, 8u * 1024 * 1024);
    // The context comes back whole.
    ASSERT_EQ(built->settings.app.windows.size(), 1u);
    EXPECT_EQ(built->settings.app.windows[0].title, "Corvane");
    EXPECT_EQ(built->settings.identifier, "com.corvane.app");
}

TEST(ContextThread, AFailingBuilderGivesTheContextLine) {
    auto built = build_context_on_thread(
        []() -> config::AppContext { throw std::runtime_error("generated code failed"); });
    ASSERT_FALSE(built.has_value());
    EXPECT_EQ(built.error().kind, ContextThreadError::Kind::BuilderFailed);
    EXPECT_EQ(built.error().message,
              "the generated application context failed during its creation");
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The address space in use now, in bytes.
std::size_t address_space_in_use() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmSize:", 0) == 0) {
            // VmSize is reported in kB. substr(7) drops the `VmSize:` label, and stoul skips the
            // leading spaces and stops at ` kB`.
            return std::stoul(line.substr(7)) * 1024;
        }
    }
    return 0;
}

// Leaves too little address space for an 8 MiB stack, then asks for the thread; exits 0
// when the thread was refused with the system's error and the builder never ran.
[[noreturn]] void build_without_address_space() {
    constexpr std::string_view kPrefix = "unable to create thread with 8MiB stack: ";
    // Two MiB of headroom is less than the 8 MiB stack, so mapping the thread's stack is refused
    // while small allocations still fit.
    std::size_t limit = address_space_in_use() + 2 * 1024 * 1024;
    rlimit rl{limit, limit};
    setrlimit(RLIMIT_AS, &rl);
    bool ran = false;
    auto built = build_context_on_thread([&] {
        ran = true;
        return test_context();
    });
    // The message has to carry text after the prefix, which shows that the strerror text was
    // appended.
    bool refused = !built && !ran && built.error().kind == ContextThreadError::Kind::SpawnFailed &&
                   built.error().message.starts_with(kPrefix) &&
                   built.error().message.size() > kPrefix.size();
    if (!refused) {
        std::fprintf(stderr, "ran=%d has=%d message=%s\n", ran, built.has_value(),
                     built ? "" : built.error().message.c_str());
    }
    // The exit status is the verdict EXPECT_EXIT reads; the diagnostic line is written to stderr
    // only when the check failed.
    std::exit(refused ? 0 : 1);
}

TEST(ContextThread, ARefusedThreadGivesTheSystemsError) {
    if (kSanitized) {
        GTEST_SKIP() << "the sanitizer reserves address space the limit would refuse";
    }
    // A fresh process: a forked one could reuse a thread stack cached by earlier tests,
    // which needs no new address space.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(build_without_address_space(), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace corvane::app
