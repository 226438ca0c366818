/*
 * Tests run_on_main_thread and answer_from_main_thread on the in-memory runtime, where the test
 * thread acts as the main thread. A read started from another thread must be posted and pumped
 * back. A read started on the main thread must run at once. A thrown exception must turn into
 * rejection text. A posted task that the loop discards must end the wait with no value. Through
 * the pool, decoding errors are rejected and good calls are answered.
 */
#include "queries/main_thread_query.h"

#include <future>
#include <stdexcept>
#include <thread>

#include "queries/tests/query_test_env.h"

namespace corvane::queries {
namespace {

// A loop that is shutting down: posted tasks are discarded without running.
class DiscardingRuntime : public testing::FakeRuntime {
public:
    // Setting the task to nullptr destroys it without running it, which drops the only owner of
    // the promise and breaks it.
    void post(std::function<void()> task) override { task = nullptr; }
};

TEST(RunOnMainThread, CarriesTheReadToTheMainThreadAndBack) {
    testing::FakeRuntime runtime;
    // This is the test thread, which the fake runtime treats as the main thread.
    const auto main_id = std::this_thread::get_id();
    // std::async with launch::async runs the query from another thread, so run_on_main_thread has
    // to post the read.
    auto from_pool = std::async(std::launch::async, [&] {
        return run_on_main_thread(runtime, [&](host::Runtime&) -> QueryResult {
            return Json(std::this_thread::get_id() == main_id);
        });
    });
    // pump_until runs posted tasks on this thread until the future is ready. It returns false if
    // the read was never carried over.
    ASSERT_TRUE(runtime.pump_until(
        [&] { return from_pool.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(from_pool.get(), std::optional<QueryResult>(Json(true)));

    // Already on the main thread: runs at once, nothing is posted.
    auto here = run_on_main_thread(runtime, [](host::Runtime&) -> QueryResult { return 7; });
    EXPECT_EQ(here, std::optional<QueryResult>(Json(7)));
    // run_pending returning 0 shows that the direct call above posted nothing.
    EXPECT_EQ(runtime.run_pending(), 0u);
}

// Called from the main thread, the read runs directly through the guard, so the exception is
// caught without anything being posted.
TEST(RunOnMainThread, AFailingReadRejectsInsteadOfReachingTheLoop) {
    testing::FakeRuntime runtime;
    auto failed = run_on_main_thread(runtime, [](host::Runtime&) -> QueryResult {
        throw std::runtime_error("display connection lost");
    });
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(*failed, QueryResult(std::unexpected(std::string("display connection lost"))));
}

TEST(RunOnMainThread, ADiscardedTaskEndsTheWaitWithoutAnAnswer) {
    DiscardingRuntime runtime;
    bool ran = false;
    auto result = std::async(std::launch::async, [&] {
        return run_on_main_thread(runtime, [&](host::Runtime&) -> QueryResult {
            ran = true;
            return 1;
        });
    });
    // The five-second bound makes a hang fail the test instead of blocking it: the broken promise
    // should end the wait at once.
    ASSERT_EQ(result.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_FALSE(result.get().has_value());
    EXPECT_FALSE(ran);

    // Through the pool: the call stays unanswered and the task still ends, so the pool
    // can be joined.
    std::atomic<bool> answered{false};
    {
        bridge::TaskPool pool;
        bridge::CommandCall call;
        call.command = "title";
        call.responder = bridge::Responder([&](bridge::InvokeReply) { answered = true; });
        // The decode succeeds, so the pool task reaches run_on_main_thread, gets no value and
        // returns without using the responder.
        answer_from_main_thread(pool, runtime, call, [](const bridge::CommandCall&) {
            return std::expected<MainThreadRead, std::string>(
                [](host::Runtime&) -> QueryResult { return 1; });
        });
    }
    EXPECT_FALSE(answered);
}

// Two calls share one decoder: the good one is answered with the window label joined to twice n,
// and the bad one is rejected from the pool task without reaching the main thread.
TEST(AnswerFromMainThread, TakesTheArgumentsForTheTaskAndRejectsDecodingErrors) {
    testing::FakeRuntime runtime;
    bridge::TaskPool pool;
    std::mutex mutex;
    std::vector<bridge::InvokeReply> replies;
    auto make_call = [&](const char* body) {
        bridge::CommandCall call;
        call.command = "probe";
        call.body = Json::parse(body);
        call.window_label = "main";
        call.responder = bridge::Responder([&](bridge::InvokeReply r) {
            std::lock_guard lock(mutex);
            replies.push_back(std::move(r));
        });
        return call;
    };
    auto decode =
        [](const bridge::CommandCall& call) -> std::expected<MainThreadRead, std::string> {
        // The body is a variant, and the calls built here always hold JSON.
        const Json& body = std::get<Json>(call.body);
        if (!body.contains("n")) {
            return std::unexpected(std::string("no n"));
        }
        // The read captures n and the label by value, because it runs later on the main thread,
        // after decode has returned.
        return [n = body["n"].get<int>(), label = call.window_label](
                   host::Runtime&) -> QueryResult { return Json(label + std::to_string(n * 2)); };
    };
    auto good = make_call(R"({"n":21})");
    auto bad = make_call(R"({})");
    answer_from_main_thread(pool, runtime, good, decode);
    answer_from_main_thread(pool, runtime, bad, decode);
    // Pumping is needed because the good call's read waits for the main thread, while the bad call
    // needs only the pool.
    ASSERT_TRUE(runtime.pump_until([&] {
        std::lock_guard lock(mutex);
        return replies.size() == 2;
    }));
    std::lock_guard lock(mutex);
    int oks = 0;
    // The two pool tasks race, so the order of the replies is not fixed. The loop counts successes
    // instead of relying on an index.
    for (const auto& reply : replies) {
        if (reply.ok) {
            ++oks;
            EXPECT_EQ(std::get<Json>(reply.body), "main42");
        } else {
            EXPECT_EQ(std::get<Json>(reply.body), "no n");
        }
    }
    EXPECT_EQ(oks, 1);
}

} // namespace
} // namespace corvane::queries
