/*
 * Runs queued tasks on worker threads that all take from one mutex-guarded deque and wait on one
 * condition variable. spawn starts the workers on its first call and wakes one worker per task.
 * The destructor raises the stop flag and joins; workers empty the queue before they return.
 */
#include "bridge/task_pool.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace corvane::bridge {

TaskPool::~TaskPool() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_ready.notify_all();
    for (auto& worker : m_workers) {
        worker.join();
    }
}

std::size_t TaskPool::configured_workers() {
    if (const char* text = std::getenv("TRELLIS_WORKER_THREADS")) {
        std::string_view s(text);
        std::size_t n = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
        // Only a whole positive decimal is taken. Text such as "8x", "0" or an empty value falls
        // back to the core count.
        if (ec == std::errc{} && end == s.data() + s.size() && n > 0) {
            return n;
        }
    }
    unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : cores;
}

void TaskPool::spawn(std::function<void()> task) {
    {
        std::lock_guard lock(m_mutex);
        if (m_workers.empty()) {
            // Starting under the lock keeps two concurrent first calls from both creating workers.
            start_locked();
        }
        m_tasks.push_back(std::move(task));
    }
    m_ready.notify_one();
}

void TaskPool::start_locked() {
    std::size_t count = configured_workers();
    m_workers.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Each worker holds this, so the pool must outlive its threads; the destructor's joins
        // ensure that.
        m_workers.emplace_back([this] { run_worker(); });
    }
}

void TaskPool::run_worker() {
    while (true) {
        std::function<void()> task;
        {
            std::unique_lock lock(m_mutex);
            m_ready.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
            if (m_tasks.empty()) {
                return;
            }
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        task();
    }
}

} // namespace corvane::bridge
