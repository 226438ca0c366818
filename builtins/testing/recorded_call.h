// Test helper: a command call whose responder records the one answer, which a test can
// wait for when the plugin answers from the task pool.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "bridge/command_call.h"

namespace corvane::builtins::test_support {

class RecordedCall {
public:
    RecordedCall(std::string command, bridge::InvokeBody body)
        : m_state(std::make_shared<State>()) {
        call.command = std::move(command);
        call.body = std::move(body);
        call.responder = bridge::Responder([state = m_state](bridge::InvokeReply reply) {
            {
                std::lock_guard lock(state->mutex);
                state->reply = std::move(reply);
            }
            state->answered.notify_all();
        });
    }

    // The answer, waiting up to `timeout` for it; nothing when none came.
    std::optional<bridge::InvokeReply>
    reply(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
        std::unique_lock lock(m_state->mutex);
        m_state->answered.wait_for(lock, timeout, [&] { return m_state->reply.has_value(); });
        return m_state->reply;
    }

    // The JSON value of an ok answer, or a marker text naming what came instead.
    Json ok_json() const {
        auto r = reply();
        if (!r || !r->ok || !std::holds_alternative<Json>(r->body)) {
            return Json("<no ok JSON reply: " + describe(r) + ">");
        }
        return std::get<Json>(r->body);
    }

    // The bytes of an ok raw answer (empty otherwise).
    bridge::Bytes ok_bytes() const {
        auto r = reply();
        if (!r || !r->ok || !std::holds_alternative<bridge::Bytes>(r->body)) {
            return {};
        }
        return std::get<bridge::Bytes>(r->body);
    }

    // The error value of an error answer, or a marker text when the call did not fail.
    Json error() const {
        auto r = reply();
        if (!r || r->ok) {
            return Json("<no error reply: " + describe(r) + ">");
        }
        return std::get<Json>(r->body);
    }

    bridge::CommandCall call;

private:
    static std::string describe(const std::optional<bridge::InvokeReply>& r) {
        if (!r) {
            return "none";
        }
        if (std::holds_alternative<bridge::Bytes>(r->body)) {
            return std::string(r->ok ? "ok" : "error") + " bytes";
        }
        return std::string(r->ok ? "ok " : "error ") + std::get<Json>(r->body).dump();
    }

    struct State {
        std::mutex mutex;
        std::condition_variable answered;
        std::optional<bridge::InvokeReply> reply;
    };
    std::shared_ptr<State> m_state;
};

} // namespace corvane::builtins::test_support
