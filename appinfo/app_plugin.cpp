#include "appinfo/app_plugin.h"

#include <string>

#include "appinfo/package_format.h"
#include "config/app_context.h"

namespace corvane::appinfo {
namespace {

class AppPlugin final : public bridge::Plugin {
public:
    std::string_view name() const override { return "app"; }

    std::expected<void, std::string> initialize(bridge::PluginEnv& env) override {
        m_context = &env.context;
        return {};
    }

    // Every answer is immediate and keeps no state, so it runs on the delivering thread.
    bool handle(bridge::CommandCall& call) override {
        const std::string& command = call.command;
        if (command == "name") {
            call.responder.respond(Json(m_context->package.name));
        } else if (command == "version") {
            call.responder.respond(Json(m_context->package.version.to_string()));
        } else if (command == "identifier") {
            call.responder.respond(Json(m_context->settings.identifier));
        } else if (command == "trellis_version") {
            call.responder.respond(Json(std::string(kPlatformVersion)));
        } else if (command == "bundle_type") {
            auto format = embedded_package_format();
            call.responder.respond(format ? Json(std::string(package_format_name(*format)))
                                          : Json(nullptr));
        } else if (command == "supports_multiple_windows") {
            call.responder.respond(Json(true));
        } else {
            // Listener registration and the commands the permissions never admit are not
            // served here; the bridge answers "Command {} not found".
            return false;
        }
        return true;
    }

private:
    const config::AppContext* m_context = nullptr; // set once by initialize, read-only after
};

} // namespace

std::unique_ptr<bridge::Plugin> make_app_plugin() {
    return std::make_unique<AppPlugin>();
}

} // namespace corvane::appinfo
