/*
 * Tests Responder, which forwards at most one InvokeReply to its callback. Copies share that
 * once-only state even when answered from several threads. The reply records whether it was a
 * response or a rejection, along with its body, and a default-constructed responder takes answers
 * without reporting them answered.
 */
#include "bridge/command_call.h"

#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace corvane::bridge {
namespace {

TEST(Responder, OnlyTheFirstAnswerIsSentEvenAcrossCopiesAndThreads) {
    std::atomic<int> answers{0};
    Responder responder([&](InvokeReply) { answers++; });
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        // Each thread gets its own copy, so the single answer must hold across copies, not per
        // object.
        threads.emplace_back([copy = responder, i] {
            if (i % 2) {
                copy.respond(Json(i));
            } else {
                copy.reject(Json("no"));
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(answers.load(), 1);
    EXPECT_TRUE(responder.answered());
}

TEST(Responder, CarriesTheOutcomeAndBody) {
    std::optional<InvokeReply> got;
    Responder r([&](InvokeReply reply) { got = std::move(reply); });
    r.respond_bytes(Bytes{1, 2});
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->ok);
    EXPECT_EQ(std::get<Bytes>(got->body), (Bytes{1, 2}));

    Responder e([&](InvokeReply reply) { got = std::move(reply); });
    e.reject(Json("bad"));
    EXPECT_FALSE(got->ok);
    EXPECT_EQ(std::get<Json>(got->body), Json("bad"));
}

TEST(Responder, AnEmptyResponderIgnoresAnswers) {
    Responder r;
    r.respond(Json(1));
    EXPECT_FALSE(r.answered());
}

} // namespace
} // namespace corvane::bridge
