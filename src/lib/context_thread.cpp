/*
 * Runs the context builder on a raw POSIX thread so that the stack size can be set, then joins the
 * thread and turns the outcome into an expected value. The Job lives on the caller's stack and is
 * shared with the thread. The thread fills its optional context, and the caller reads it only
 * after pthread_join, so no lock is needed.
 */
#include "src/lib/context_thread.h"

#include <pthread.h>

#include <cstring>
#include <optional>

namespace corvane::app {
namespace {

struct Job {
    const ContextBuilder* build;
    std::optional<config::AppContext> context;
};

void* run_job(void* data) {
    auto* job = static_cast<Job*>(data);
    pthread_setname_np(pthread_self(), std::string(kContextThreadName).c_str());
    // Catching everything keeps an exception from leaving the thread function, which would
    // terminate the process; the empty optional is the only signal of failure.
    try {
        job->context.emplace((*job->build)());
    } catch (...) {
        // The failure is reported by the waiting thread; the context stays empty.
    }
    return nullptr;
}

} // namespace

std::expected<config::AppContext, ContextThreadError>
build_context_on_thread(const ContextBuilder& build) {
    Job job{&build, std::nullopt};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    int err = pthread_attr_setstacksize(&attr, kContextStackSize);
    pthread_t thread{};
    // If setstacksize fails, the create call is skipped and its error code is reported instead.
    if (err == 0) {
        err = pthread_create(&thread, &attr, run_job, &job);
    }
    pthread_attr_destroy(&attr);
    if (err != 0) {
        return std::unexpected(ContextThreadError{ContextThreadError::Kind::SpawnFailed,
                                                  "unable to create thread with 8MiB stack: " +
                                                      std::string(std::strerror(err))});
    }
    pthread_join(thread, nullptr);
    if (!job.context) {
        return std::unexpected(ContextThreadError{ContextThreadError::Kind::BuilderFailed,
                                                  std::string(kContextFailedLine)});
    }
    return std::move(*job.context);
}

} // namespace corvane::app
