#include "queries/main_thread_query.h"

#include <exception>
#include <future>
#include <memory>
#include <utility>

namespace corvane::queries {
namespace {

QueryResult run_guarded(host::Runtime& runtime, const MainThreadRead& read) {
    try {
        return read(runtime);
    } catch (const std::exception& e) {
        // Never let an exception escape into the event loop; the page gets its text.
        return std::unexpected(std::string(e.what()));
    }
}

} // namespace

std::optional<QueryResult> run_on_main_thread(host::Runtime& runtime, MainThreadRead read) {
    if (runtime.on_main_thread()) {
        return run_guarded(runtime, read);
    }
    // The posted task is the promise's only owner: if the loop destroys the task without
    // running it, the promise breaks and the wait below ends instead of hanging.
    auto promise = std::make_shared<std::promise<QueryResult>>();
    std::future<QueryResult> result = promise->get_future();
    runtime.post([promise = std::move(promise), read = std::move(read), &runtime] {
        promise->set_value(run_guarded(runtime, read));
    });
    try {
        return result.get();
    } catch (const std::future_error&) {
        return std::nullopt;
    }
}

void answer_from_main_thread(bridge::TaskPool& pool, host::Runtime& runtime,
                             bridge::CommandCall& call, QueryDecoder decode) {
    bridge::CommandCall task_call;
    task_call.command = call.command;
    task_call.body = std::move(call.body);
    task_call.window_label = call.window_label;
    task_call.webview_label = call.webview_label;
    task_call.responder = call.responder;
    pool.spawn([&runtime, decode = std::move(decode), call = std::move(task_call)] {
        auto read = decode(call);
        if (!read) {
            call.responder.reject(Json(read.error()));
            return;
        }
        auto result = run_on_main_thread(runtime, std::move(*read));
        if (!result) {
            return; // the process is ending; the call goes unanswered
        }
        if (*result) {
            call.responder.respond(std::move(**result));
        } else {
            call.responder.reject(Json(result->error()));
        }
    });
}

} // namespace corvane::queries
