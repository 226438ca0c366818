// Building the application context on a thread of its own, with a stack large enough for
// the generated code whatever its frames need.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "config/app_context.h"

namespace corvane::app {

// Produces the compiled-in context. It fails by throwing, on the context thread.
using ContextBuilder = std::function<config::AppContext()>;

inline constexpr std::size_t kContextStackSize = 8 * 1024 * 1024;
// At most 15 characters: the longest thread name the system keeps.
inline constexpr std::string_view kContextThreadName = "gen-context";

inline constexpr std::string_view kContextFailedLine =
    "the generated application context failed during its creation";

struct ContextThreadError {
    enum class Kind {
        SpawnFailed,   // the system refused the thread; `message` holds its error
        BuilderFailed, // the builder failed on the thread
    };
    Kind kind;
    std::string message;
};

// Runs `build` on a new thread named `kContextThreadName` with a stack of
// `kContextStackSize` bytes, waits for it and hands the context back by value.
std::expected<config::AppContext, ContextThreadError>
build_context_on_thread(const ContextBuilder& build);

} // namespace corvane::app
