// Runs window and web view plugin calls against the in-memory host with a real task pool:
// the test thread is the main thread and pumps posted work until the call is answered.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "bridge/plugin.h"
#include "bridge/task_pool.h"
#include "config/app_context.h"
#include "tests/support/fake_host.h"

namespace corvane::queries {

struct Answer {
    bool handled = false;
    std::optional<bridge::InvokeReply> reply;
    std::thread::id thread; // the thread that answered

    // The answer's JSON value, checked to be a success.
    Json ok() const {
        EXPECT_TRUE(reply && reply->ok) << (reply ? std::get<Json>(reply->body).dump() : "none");
        return reply ? std::get<Json>(reply->body) : Json();
    }
    // The rejection's JSON value, checked to be an error.
    Json error() const {
        EXPECT_TRUE(reply && !reply->ok) << (reply ? std::get<Json>(reply->body).dump() : "none");
        return reply ? std::get<Json>(reply->body) : Json();
    }
};

class QueryTest : public ::testing::Test {
protected:
    // Hands one call to `plugin` as the page in `window_label`/`webview_label` would, and
    // pumps the main thread until it is answered (or, when unhandled, returns at once).
    Answer call(bridge::Plugin& plugin, std::string command, bridge::InvokeBody body,
                std::string window_label = "main", std::string webview_label = "main") {
        struct Slot {
            std::mutex mutex;
            std::optional<bridge::InvokeReply> reply;
            std::thread::id thread;
        };
        auto slot = std::make_shared<Slot>();
        bridge::CommandCall c;
        c.command = std::move(command);
        c.body = std::move(body);
        c.window_label = std::move(window_label);
        c.webview_label = std::move(webview_label);
        c.responder = bridge::Responder([slot](bridge::InvokeReply reply) {
            std::lock_guard lock(slot->mutex);
            slot->reply = std::move(reply);
            slot->thread = std::this_thread::get_id();
        });
        Answer answer;
        answer.handled = plugin.handle(c);
        if (answer.handled) {
            bool answered = runtime.pump_until([&] {
                std::lock_guard lock(slot->mutex);
                return slot->reply.has_value();
            });
            EXPECT_TRUE(answered) << "no answer";
            m_unanswered = m_unanswered || !answered;
        }
        std::lock_guard lock(slot->mutex);
        answer.reply = slot->reply;
        answer.thread = slot->thread;
        return answer;
    }

    // A call left unanswered may still wait for the main thread: keep pumping a while so
    // the pool's workers can finish before the pool joins them.
    void TearDown() override {
        if (m_unanswered) {
            runtime.pump_until([] { return false; }, std::chrono::seconds(1));
        }
    }

    bool m_unanswered = false;
    testing::FakeRuntime runtime;
    testing::FakeShell shell;
    config::AppContext context =
        config::build_app_context("https://app.corvane.com/", nullptr, std::nullopt);
    bridge::TaskPool pool;
    bridge::PluginEnv env{runtime, shell, context, pool};
};

} // namespace corvane::queries
