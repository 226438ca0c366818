// The application's own command table: the commands that pages of the application's
// origin call by their bare name.
#pragma once

#include "bridge/command_call.h"

namespace corvane::app {

// Handles `greet`; every other key is left unhandled.
bool handle_app_command(bridge::CommandCall& call);

} // namespace corvane::app
