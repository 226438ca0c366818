/*
 * Tests ResourceTable through add, get, close and size alone. get<T> must match both the id and
 * the stored kind. A closed id stays invalid and is never handed out again. The counter stops at
 * the top of the id range instead of wrapping. Adds from several threads each get a distinct id.
 */
#include "builtins/resources/resource_table.h"

#include <limits>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace corvane::builtins {
namespace {

// Note carries a text so a test can tell that get returned the very object that was added.
struct Note : Resource {
    explicit Note(std::string t) : text(std::move(t)) {}
    std::string text;
};
// Other is a second kind with no data, used to check that get<Note> refuses an id that holds it.
struct Other : Resource {};

TEST(ResourceTable, LooksUpByIdAndKind) {
    ResourceTable table;
    auto a = table.add(std::make_shared<Note>("a"));
    auto b = table.add(std::make_shared<Other>());
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    EXPECT_EQ((*table.get<Note>(*a))->text, "a");
    EXPECT_TRUE(table.get<Other>(*b).has_value());
    // An id that holds another kind is as invalid as an unknown one.
    EXPECT_EQ(table.get<Note>(*b).error(),
              "The resource id " + std::to_string(*b) + " is invalid.");
    EXPECT_EQ(table.get<Note>(4242).error(), "The resource id 4242 is invalid.");
}

TEST(ResourceTable, ClosingTwiceFailsAndIdsAreNeverReused) {
    ResourceTable table;
    auto id = *table.add(std::make_shared<Note>("x"));
    // note keeps its own shared_ptr taken before the close, so the later text check shows that
    // closing drops only the table's entry.
    auto note = *table.get<Note>(id);
    ASSERT_TRUE(table.close(id).has_value());
    EXPECT_EQ(table.close(id).error(), "The resource id " + std::to_string(id) + " is invalid.");
    EXPECT_FALSE(table.get<Note>(id).has_value());
    // A holder keeps the object after its id is closed.
    EXPECT_EQ(note->text, "x");
    EXPECT_EQ(table.size(), 0u);

    // The closed id is seeded into the set, so a later add that returns it, or any repeat among
    // the 100, fails the insert check.
    std::set<ResourceId> seen{id};
    for (int i = 0; i < 100; ++i) {
        auto next = *table.add(std::make_shared<Note>("y"));
        EXPECT_TRUE(seen.insert(next).second) << next;
        ASSERT_TRUE(table.close(next).has_value());
    }
}

TEST(ResourceTable, RefusesToWrapAroundAtTheEndOfTheIdRange) {
    constexpr auto kLast = std::numeric_limits<ResourceId>::max();
    // Starting the counter at the largest id makes the first add hand out that id and the second
    // find none left.
    ResourceTable table(kLast);
    auto last = table.add(std::make_shared<Note>("last"));
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(*last, kLast);
    auto after = table.add(std::make_shared<Note>("after"));
    ASSERT_FALSE(after.has_value());
    EXPECT_EQ(after.error(), "runtime error: every resource id has been used");
    EXPECT_EQ((*table.get<Note>(kLast))->text, "last");
}

TEST(ResourceTable, ConcurrentAddsGetDistinctIds) {
    ResourceTable table;
    // Each thread appends only to its own vector, so the table is the one object the threads
    // share.
    std::vector<std::vector<ResourceId>> ids(4);
    std::vector<std::thread> threads;
    for (auto& out : ids) {
        threads.emplace_back([&table, &out] {
            for (int i = 0; i < 500; ++i) {
                out.push_back(*table.add(std::make_shared<Other>()));
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    std::set<ResourceId> all;
    for (const auto& out : ids) {
        all.insert(out.begin(), out.end());
    }
    // 4 threads times 500 adds is 2000, and a set of that size means no two adds got the same id.
    EXPECT_EQ(all.size(), 2000u);
    EXPECT_EQ(table.size(), 2000u);
}

} // namespace
} // namespace corvane::builtins
