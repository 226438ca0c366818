// Asks the app plugin for `bundle_type` and prints the JSON answer on one line.
#include <cstdio>

#include "appinfo/app_plugin.h"
#include "appinfo/tests/plugin_env.h"

int main() {
    corvane::appinfo::TestEnv test;
    auto plugin = corvane::appinfo::make_app_plugin();
    if (!plugin->initialize(test.env)) {
        return 2;
    }
    std::string answer;
    corvane::bridge::CommandCall call;
    call.command = "bundle_type";
    call.responder = corvane::bridge::Responder([&](corvane::bridge::InvokeReply reply) {
        answer = (reply.ok ? "ok " : "error ") + std::get<corvane::Json>(reply.body).dump();
    });
    if (!plugin->handle(call)) {
        return 3;
    }
    std::puts(answer.c_str());
    return 0;
}
