// The main thread of the GTK host and the way work reaches it from other threads.
#pragma once

#include <functional>

namespace corvane::host::gtk {

// Records the calling thread as the main thread (done once, when the runtime is created).
void mark_main_thread();
bool is_main_thread();

// Queues `task` on the default main context; tasks run in the order they were queued, on
// the main thread, at the loop's next turns. Callable from any thread.
void post_to_main(std::function<void()> task);

} // namespace corvane::host::gtk
