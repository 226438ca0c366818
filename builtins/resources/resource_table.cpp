/*
 * Implements the shared id table: every operation holds m_mutex. add issues the next counter value
 * and stores the pointer under it. find gives the stored pointer or null, and close removes an
 * entry or reports the invalid-id text.
 */
#include "builtins/resources/resource_table.h"

#include <limits>

namespace corvane::builtins {

std::string invalid_resource_id(ResourceId id) {
    return "The resource id " + std::to_string(id) + " is invalid.";
}

std::expected<ResourceId, std::string> ResourceTable::add(std::shared_ptr<Resource> resource) {
    std::lock_guard lock(m_mutex);
    // The counter is 64-bit, so going past the last 32-bit id can be detected. Once id 4294967295
    // is issued the counter reads 4294967296, and every later add fails.
    if (m_next_id > std::numeric_limits<ResourceId>::max()) {
        return std::unexpected("runtime error: every resource id has been used");
    }
    auto id = static_cast<ResourceId>(m_next_id++);
    // The counter only grows, so this id is always new and emplace never meets an existing key.
    m_resources.emplace(id, std::move(resource));
    return id;
}

std::shared_ptr<Resource> ResourceTable::find(ResourceId id) const {
    std::lock_guard lock(m_mutex);
    auto it = m_resources.find(id);
    return it == m_resources.end() ? nullptr : it->second;
}

std::expected<void, std::string> ResourceTable::close(ResourceId id) {
    // Declared before the lock, so it is destroyed after the lock is released. If the table held
    // the last owner, the resource's destructor runs without the mutex held.
    std::shared_ptr<Resource> closed; // released after the lock
    std::lock_guard lock(m_mutex);
    auto it = m_resources.find(id);
    if (it == m_resources.end()) {
        return std::unexpected(invalid_resource_id(id));
    }
    closed = std::move(it->second);
    m_resources.erase(it);
    return {};
}

std::size_t ResourceTable::size() const {
    std::lock_guard lock(m_mutex);
    return m_resources.size();
}

} // namespace corvane::builtins
