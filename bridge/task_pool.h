// The asynchronous task pool: worker threads created on first use, sized by the
// TRELLIS_WORKER_THREADS environment variable (default: the number of cores).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace corvane::bridge {

class TaskPool {
public:
    TaskPool() = default;
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;
    // Workers are detached-style: the process exit ends them (no orderly tear-down), but
    // a pool destroyed earlier (tests) stops and joins its workers.
    ~TaskPool();

    // Queues `task`; the first call starts the workers.
    void spawn(std::function<void()> task);

    // Worker count from TRELLIS_WORKER_THREADS when it holds a positive number,
    // otherwise the number of cores (at least 1).
    static std::size_t configured_workers();

private:
    void start_locked();
    void run_worker();

    std::mutex m_mutex; // guards every member below
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_tasks;
    std::vector<std::thread> m_workers;
    bool m_stopping = false;
};

} // namespace corvane::bridge
