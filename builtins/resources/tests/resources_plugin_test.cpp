/*
 * Tests the resources plugin through RecordedCall. A close of a live id answers null and empties
 * the shared table, and a second close answers the table's invalid-id text. A malformed `rid`
 * comes back as an argument error naming the command, and a command other than close is declined
 * without an answer.
 */
#include "builtins/resources/resources_plugin.h"

#include <gtest/gtest.h>

#include "builtins/testing/recorded_call.h"

namespace corvane::builtins {
namespace {

using test_support::RecordedCall;

struct Thing : Resource {};

TEST(ResourcesPlugin, ClosesAnIdOnceThenCallsItInvalid) {
    auto table = std::make_shared<ResourceTable>();
    auto plugin = make_resources_plugin(table);
    EXPECT_EQ(plugin->name(), "resources");
    auto id = *table->add(std::make_shared<Thing>());

    // The body is a JSON object whose `rid` key holds the id that add returned.
    RecordedCall first("close", Json{{"rid", id}});
    ASSERT_TRUE(plugin->handle(first.call));
    EXPECT_EQ(first.ok_json(), Json(nullptr));
    EXPECT_EQ(table->size(), 0u);

    RecordedCall second("close", Json{{"rid", id}});
    ASSERT_TRUE(plugin->handle(second.call));
    EXPECT_EQ(second.error(), Json("The resource id " + std::to_string(id) + " is invalid."));
}

TEST(ResourcesPlugin, RejectsBadArgumentsAndLeavesOtherCommands) {
    auto plugin = make_resources_plugin(std::make_shared<ResourceTable>());
    // Each case pairs a body with the exact error text expected, including a bytes payload where a
    // keyed object is required.
    struct Case {
        bridge::InvokeBody body;
        const char* error;
    } cases[] = {
        {Json::object(),
         "invalid args `rid` for command `close`: command close missing required key rid"},
        {Json{{"rid", "1"}},
         "invalid args `rid` for command `close`: invalid type: string \"1\", expected u32"},
        {Json{{"rid", -1}},
         "invalid args `rid` for command `close`: invalid value: integer `-1`, expected u32"},
        {bridge::Bytes{1, 2},
         "invalid args `rid` for command `close`: command close expected a value for key rid but "
         "the IPC call used a bytes payload"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        RecordedCall call("close", c.body);
        ASSERT_TRUE(plugin->handle(call.call));
        EXPECT_EQ(call.error(), Json(c.error));
    }

    // handle returns false for an unknown command and leaves the responder unanswered.
    RecordedCall other("drop", Json{{"rid", 1}});
    EXPECT_FALSE(plugin->handle(other.call));
    EXPECT_FALSE(other.call.responder.answered());
}

} // namespace
} // namespace corvane::builtins
