// Large replies and channel messages for the message channel wait here until the page
// fetches them over the custom protocol. Each entry is fetched at most once; an entry that
// is never fetched stays until the process ends. Shared by every thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "bridge/command_call.h"

namespace corvane::bridge {

class StagedReplyTable {
public:
    // `first_id` is where the id counter starts (0; tests start near the wrap).
    explicit StagedReplyTable(std::uint32_t first_id = 0) : m_next_id(first_id) {}

    // Stores `data` under the next id. Ids count up from 0 and wrap at 2^32.
    std::uint32_t stage(InvokeBody data);
    // Removes and returns the entry for `id`, if there is one.
    std::optional<InvokeBody> take(std::uint32_t id);
    std::size_t size() const;

private:
    std::atomic<std::uint32_t> m_next_id;
    mutable std::mutex m_mutex; // guards m_entries; held only to insert or remove
    std::unordered_map<std::uint32_t, InvokeBody> m_entries;
};

} // namespace corvane::bridge
