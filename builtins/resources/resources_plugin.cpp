/*
 * Serves the "resources" plugin, which answers only the "close" command. It reads a 32-bit "rid"
 * argument, closes that id in the shared table and replies with null. A bad argument or an unknown
 * id is rejected with its text as a JSON string.
 */
#include "builtins/resources/resources_plugin.h"

#include "bridge/args.h"

namespace corvane::builtins {
namespace {

class ResourcesPlugin final : public bridge::Plugin {
public:
    explicit ResourcesPlugin(std::shared_ptr<ResourceTable> table) : m_table(std::move(table)) {}

    std::string_view name() const override { return "resources"; }

    bool handle(bridge::CommandCall& call) override {
        if (call.command != "close") {
            // Returning false leaves every other command for other plugins.
            return false;
        }
        auto rid = bridge::require_u32(call, "rid");
        if (!rid) {
            // The call is still claimed (true) once it has been rejected, so no other plugin
            // answers it.
            call.responder.reject(Json(rid.error()));
            return true;
        }
        if (auto closed = m_table->close(*rid); !closed) {
            call.responder.reject(Json(closed.error()));
            return true;
        }
        call.responder.respond(Json(nullptr));
        return true;
    }

private:
    const std::shared_ptr<ResourceTable> m_table;
};

} // namespace

std::unique_ptr<bridge::Plugin> make_resources_plugin(std::shared_ptr<ResourceTable> table) {
    return std::make_unique<ResourcesPlugin>(std::move(table));
}

} // namespace corvane::builtins
