/*
 * Each copy of a Responder shares one State, so all copies see the same answered flag and sink,
 * and respond, respond_bytes and reject all go through answer.
 */
#include "bridge/command_call.h"

namespace corvane::bridge {

Responder::Responder(Sink sink) : m_state(std::make_shared<State>()) {
    m_state->sink = std::move(sink);
}

void Responder::respond(Json value) const {
    answer(InvokeReply{true, std::move(value)});
}

void Responder::respond_bytes(Bytes bytes) const {
    answer(InvokeReply{true, std::move(bytes)});
}

void Responder::reject(Json error) const {
    answer(InvokeReply{false, std::move(error)});
}

bool Responder::answered() const {
    return m_state && m_state->answered.load();
}

void Responder::answer(InvokeReply reply) const {
    // exchange lets only the first caller, from any thread, send, and a default-constructed
    // responder has no state and sends nothing.
    if (!m_state || m_state->answered.exchange(true)) {
        return;
    }
    if (m_state->sink) {
        m_state->sink(std::move(reply));
    }
}

} // namespace corvane::bridge
