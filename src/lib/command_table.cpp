#include "src/lib/command_table.h"

#include <string>
#include <string_view>

#include "bridge/args.h"

namespace corvane::app {
namespace {

// The language the native side is written in, as the greeting names it.
constexpr std::string_view kLanguage = "C++";

void greet(bridge::CommandCall& call) {
    auto name = bridge::require_string(call, "name", "a borrowed string");
    if (!name) {
        call.responder.reject(Json(name.error()));
        return;
    }
    std::string greeting = "Hello, ";
    greeting += *name;
    greeting += "! You've been greeted from ";
    greeting += kLanguage;
    greeting += "!";
    call.responder.respond(Json(std::move(greeting)));
}

} // namespace

bool handle_app_command(bridge::CommandCall& call) {
    if (call.command == "greet") {
        greet(call);
        return true;
    }
    return false;
}

} // namespace corvane::app
