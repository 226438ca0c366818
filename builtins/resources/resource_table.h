// The resource table: objects that commands hand to pages by number (images now, menus
// later), and the lookup that turns a page's number back into the object.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace corvane::builtins {

// The number by which a page holds a resource.
using ResourceId = std::uint32_t;

// Anything a page may hold by id. Kinds derive from it; the table owns them until a page
// closes their id.
class Resource {
public:
    virtual ~Resource() = default;
};

// "The resource id {} is invalid."
std::string invalid_resource_id(ResourceId id);

// One table per process, shared by every plugin that hands out resources. Ids start at 1
// and are never handed out twice while the process lives, so a closed id stays invalid
// for good. Callable from any thread.
class ResourceTable {
public:
    ResourceTable() = default;
    // Starts numbering at `first_id`; lets tests reach the end of the id range.
    explicit ResourceTable(std::uint64_t first_id) : m_next_id(first_id) {}

    // Stores `resource` under a new id. Fails only once every 32-bit id has been used.
    std::expected<ResourceId, std::string> add(std::shared_ptr<Resource> resource);

    // The resource under `id` when it is of kind `T`; an unknown id, or one that holds
    // another kind, gives the invalid-id text.
    template <typename T> std::expected<std::shared_ptr<T>, std::string> get(ResourceId id) const {
        auto typed = std::dynamic_pointer_cast<T>(find(id));
        if (!typed) {
            return std::unexpected(invalid_resource_id(id));
        }
        return typed;
    }

    // Removes `id`; an unknown or already closed id gives the invalid-id text. Holders of
    // the object (a command still using it) keep it alive until they finish.
    std::expected<void, std::string> close(ResourceId id);

    std::size_t size() const;

private:
    std::shared_ptr<Resource> find(ResourceId id) const;

    mutable std::mutex m_mutex; // guards both members below
    std::uint64_t m_next_id = 1;
    std::unordered_map<ResourceId, std::shared_ptr<Resource>> m_resources;
};

} // namespace corvane::builtins
