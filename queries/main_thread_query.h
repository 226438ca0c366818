// How the window and web view queries run: the call's arguments are decoded on a task of
// the pool, the window state is read on the main thread (the only thread that may touch
// windows), and the pool task answers with what was read.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>

#include "bridge/command_call.h"
#include "bridge/task_pool.h"
#include "host/host.h"

namespace corvane::queries {

// A query's answer, or the text the call is rejected with.
using QueryResult = std::expected<Json, std::string>;

// The part of a query that reads windows and web views; runs on the main thread.
using MainThreadRead = std::function<QueryResult(host::Runtime&)>;

// Decodes a call's arguments into its main-thread read, or gives the rejection text.
// Runs on a pool thread.
using QueryDecoder =
    std::function<std::expected<MainThreadRead, std::string>(const bridge::CommandCall&)>;

// Runs `read` on the main thread and waits for its result. From the main thread itself it
// runs at once. Gives nothing when the event loop discarded the task without running it
// (the process is ending). An exception thrown by `read` becomes its rejection text.
std::optional<QueryResult> run_on_main_thread(host::Runtime& runtime, MainThreadRead read);

// Answers `call` from a pool task: `decode` turns its arguments into a read, the read runs
// on the main thread, and the task responds or rejects with the outcome. Takes the body
// and a copy of the responder out of `call`; returns at once.
void answer_from_main_thread(bridge::TaskPool& pool, host::Runtime& runtime,
                             bridge::CommandCall& call, QueryDecoder decode);

} // namespace corvane::queries
