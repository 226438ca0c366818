/*
 * Tests how replies travel over a message channel, the staged reply table behind it, and the
 * parsing of channel references. deliver_through_channel makes the fake webview evaluate exactly
 * one script. Small data is inlined into a callback script; larger data goes into the table, and
 * the script tells the page which id to fetch. Table tests pin id order, single use, wrap-around
 * and distinct ids across threads.
 */
#include "bridge/channel.h"

#include <thread>

#include <gtest/gtest.h>

#include "bridge/reply_script.h"
#include "bridge/staged_reply_table.h"
#include "tests/support/fake_host.h"

namespace corvane::bridge {
namespace {

// A JSON array text of exactly `size` bytes.
std::string array_of_size(std::size_t size) {
    // The two quotes and two brackets are the other four bytes, so size must be at least 4.
    return "[\"" + std::string(size - 4, 'a') + "\"]";
}

class ReplyChannel : public ::testing::Test {
protected:
    std::shared_ptr<testing::FakeWebview> webview =
        std::make_shared<testing::FakeWebview>("main", "main", "https://app.corvane.com/");
    StagedReplyTable staging;
};

TEST_F(ReplyChannel, InlinesSmallDataAndStagesTheRest) {
    struct Case {
        std::string name;
        InvokeBody data;
        std::string script; // empty: staged under id 0
    } cases[] = {
        {"JSON of 8191 bytes", Json::parse(array_of_size(8191)),
         run_callback_script(3, array_of_size(8191))},
        {"JSON of 8192 bytes", Json::parse(array_of_size(8192)), ""},
        {"1023 bytes", Bytes(1023, 1), run_callback_script(3, bytes_buffer_value(Bytes(1023, 1)))},
        {"1024 bytes", Bytes(1024, 1), ""},
        {"empty bytes", Bytes{}, run_callback_script(3, "new Uint8Array([]).buffer")},
    };
    // The limits are 8192 bytes of JSON text and 1024 raw bytes: one under stays inline, exactly
    // at the limit is staged. A fresh table per case means a staged entry gets id 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StagedReplyTable table;
        webview->clear_scripts();
        ASSERT_TRUE(deliver_through_channel(*webview, table, 3, c.data, std::nullopt));
        auto scripts = webview->scripts();
        ASSERT_EQ(scripts.size(), 1u);
        if (c.script.empty()) {
            EXPECT_EQ(scripts[0], fetch_staged_script(0, 3, std::nullopt));
            auto staged = table.take(0);
            ASSERT_TRUE(staged.has_value());
            EXPECT_EQ(*staged, c.data);
        } else {
            EXPECT_EQ(scripts[0], c.script);
            EXPECT_EQ(table.size(), 0u);
        }
    }
}

TEST_F(ReplyChannel, NeverUsesJsonParseInline) {
    // A reply channel hands JSON up to 8191 bytes over as it is, never as JSON.parse.
    std::string text = array_of_size(8000);
    // The trailing argument passes the JSON text already written, and the callback script carries
    // that text as is.
    ASSERT_TRUE(
        deliver_through_channel(*webview, staging, 1, Json::parse(text), std::nullopt, text));
    EXPECT_EQ(webview->scripts().at(0), run_callback_script(1, text));
}

TEST_F(ReplyChannel, UnwritableJsonIsAnErrorAndNothingIsEvaluated) {
    // A string holding a lone 0xFF byte cannot be written as JSON, so delivery fails before any
    // script is run.
    auto sent = deliver_through_channel(*webview, staging, 1, Json("\xFF"), std::nullopt);
    EXPECT_FALSE(sent.has_value());
    EXPECT_TRUE(webview->scripts().empty());
}

TEST(StagedReplyTable, IdsCountFromZeroAndEachEntryIsTakenOnce) {
    StagedReplyTable table;
    EXPECT_EQ(table.stage(Json(1)), 0u);
    EXPECT_EQ(table.stage(Bytes{2}), 1u);
    EXPECT_EQ(table.take(1), InvokeBody(Bytes{2}));
    EXPECT_FALSE(table.take(1).has_value());
    EXPECT_FALSE(table.take(7).has_value());
    EXPECT_EQ(table.take(0), InvokeBody(Json(1)));
    EXPECT_EQ(table.size(), 0u);
}

TEST(StagedReplyTable, IdsWrapAtTwoToThe32) {
    // Starting at 2^32 - 1, the counter hands out that id and then wraps to 0; the two entries
    // stay apart.
    StagedReplyTable table(4294967295u);
    EXPECT_EQ(table.stage(Json("last")), 4294967295u);
    EXPECT_EQ(table.stage(Json("first")), 0u);
    EXPECT_EQ(table.take(4294967295u), InvokeBody(Json("last")));
    EXPECT_EQ(table.take(0), InvokeBody(Json("first")));
}

TEST(StagedReplyTable, ThreadsGetDistinctIds) {
    StagedReplyTable table;
    std::vector<std::thread> threads;
    // Four threads staging 500 entries each must together use ids 0 to 1999 with none lost or
    // repeated; the atomic counter in stage provides that.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                table.stage(Json(i));
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(table.size(), 2000u);
    for (std::uint32_t id = 0; id < 2000; ++id) {
        ASSERT_TRUE(table.take(id).has_value()) << id;
    }
}

TEST(ChannelValue, DecodesIdsAndNamesBadValues) {
    struct Case {
        Json value;
        std::optional<std::uint32_t> id;
        const char* error;
    } cases[] = {
        {"__CHANNEL__:0", 0u, ""},
        {"__CHANNEL__:4294967295", 4294967295u, ""},
        {"__CHANNEL__:+12", 12u, ""},
        {"__CHANNEL__:4294967296", std::nullopt, "invalid channel ID"},
        {"__CHANNEL__:", std::nullopt, "invalid channel ID"},
        {"__CHANNEL__:-1", std::nullopt, "invalid channel ID"},
        {"__channel__:1", std::nullopt, "invalid channel string"},
        {"1", std::nullopt, "invalid channel string"},
        {5, std::nullopt,
         "invalid channel value `integer`, expected a string in the `__CHANNEL__:ID` format"},
        {nullptr, std::nullopt,
         "invalid channel value `unit value`, expected a string in the `__CHANNEL__:ID` format"},
        {Json::object(), std::nullopt,
         "invalid channel value `map`, expected a string in the `__CHANNEL__:ID` format"},
    };
    // Only the exact upper-case prefix is accepted, and the id after it must fit in 32 bits. A
    // leading plus is accepted, while a minus or an empty id is not. Non-string values get a
    // message naming their kind.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        auto id = parse_channel_id(c.value);
        if (c.id) {
            ASSERT_TRUE(id.has_value()) << id.error();
            EXPECT_EQ(*id, *c.id);
        } else {
            ASSERT_FALSE(id.has_value());
            EXPECT_EQ(id.error(), c.error);
        }
    }
}

} // namespace
} // namespace corvane::bridge
