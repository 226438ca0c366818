#include "host/gtk/main_thread.h"

#include <atomic>
#include <thread>

#include <glib.h>

namespace corvane::host::gtk {
namespace {

std::atomic<std::thread::id> g_main_thread{};

gboolean run_task(gpointer data) {
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
}

void free_task(gpointer data) {
    delete static_cast<std::function<void()>*>(data);
}

} // namespace

void mark_main_thread() {
    g_main_thread.store(std::this_thread::get_id());
}

bool is_main_thread() {
    return g_main_thread.load() == std::this_thread::get_id();
}

void post_to_main(std::function<void()> task) {
    // Idle sources of one priority are dispatched in the order they were attached, so
    // posted work keeps its order. The default priority keeps it ahead of redraws.
    g_idle_add_full(G_PRIORITY_DEFAULT, run_task, new std::function<void()>(std::move(task)),
                    free_task);
}

} // namespace corvane::host::gtk
