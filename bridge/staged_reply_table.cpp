#include "bridge/staged_reply_table.h"

namespace corvane::bridge {

std::uint32_t StagedReplyTable::stage(InvokeBody data) {
    std::uint32_t id = m_next_id.fetch_add(1, std::memory_order_relaxed);
    std::lock_guard lock(m_mutex);
    // After a wrap an id may meet an entry that was never fetched; the newer data wins.
    m_entries.insert_or_assign(id, std::move(data));
    return id;
}

std::optional<InvokeBody> StagedReplyTable::take(std::uint32_t id) {
    std::unique_lock lock(m_mutex);
    auto node = m_entries.extract(id);
    lock.unlock();
    if (node.empty()) {
        return std::nullopt;
    }
    return std::move(node.mapped());
}

std::size_t StagedReplyTable::size() const {
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

} // namespace corvane::bridge
