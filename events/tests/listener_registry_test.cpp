/*
 * Checks ListenerRegistry through its public calls. Records are added per web view label with a
 * document number, event name, addressee and handler id. Matches are visited per label in record
 * order, and removal touches only the calling web view's records. Replacing a document drops that
 * web view's records and refuses late adds from the old document, and only listeners naming a
 * window count for has_window_listener.
 */
#include "events/listener_registry.h"

#include <gtest/gtest.h>

namespace corvane::events {
namespace {

using A = EventAddressee;
using Seen = std::vector<std::pair<std::string, std::vector<std::uint32_t>>>;

// Copies each visited label and its id span in visit order, so comparisons check ordering as well
// as content.
Seen matches(const ListenerRegistry& registry, std::string_view event,
             const EmissionTarget& target) {
    Seen seen;
    registry.visit_matches(event, target,
                           [&](const std::string& label, std::span<const std::uint32_t> ids) {
                               seen.emplace_back(label, std::vector(ids.begin(), ids.end()));
                           });
    return seen;
}

TEST(ListenerRegistry, MatchesInRecordOrderPerWebview) {
    ListenerRegistry registry;
    registry.add("main", 0, "ping", A::window("main"), 7);
    registry.add("main", 0, "ping", A::any(), 3);
    registry.add("main", 0, "pong", A::any(), 4);
    registry.add("main", 0, "ping", A::webview("main"), 5);
    registry.add("side", 0, "ping", A::any_label("main"), 9);

    // Targeting Any matches every "ping" record: main's 7, 3 and 5 in add order (the "pong" record
    // 4 is left out), then side's 9. Webview("main") drops the window-addressed 7 but keeps side's
    // AnyLabel("main"). App() keeps only the Any-addressed 3.
    EXPECT_EQ(matches(registry, "ping", A::any()), (Seen{{"main", {7, 3, 5}}, {"side", {9}}}));
    EXPECT_EQ(matches(registry, "ping", A::webview("main")),
              (Seen{{"main", {3, 5}}, {"side", {9}}}));
    EXPECT_EQ(matches(registry, "ping", A::app()), (Seen{{"main", {3}}}));
    // An event with no records visits nothing, giving an empty result.
    EXPECT_EQ(matches(registry, "other", A::any()), Seen{});
}

TEST(ListenerRegistry, RemoveOnlyTheCallingWebviewsRecord) {
    ListenerRegistry registry;
    registry.add("main", 0, "ping", A::any(), 1);
    registry.add("main", 0, "ping", A::any(), 2);
    registry.add("side", 0, "ping", A::any(), 3);

    // remove fails for an id owned by another web view (3 belongs to side), for a wrong event
    // name, and for an id already removed. Only the first matching removal returns true.
    EXPECT_FALSE(registry.remove("main", "ping", 3));
    EXPECT_FALSE(registry.remove("main", "pong", 1));
    EXPECT_TRUE(registry.remove("main", "ping", 1));
    EXPECT_FALSE(registry.remove("main", "ping", 1));
    EXPECT_EQ(matches(registry, "ping", A::any()), (Seen{{"main", {2}}, {"side", {3}}}));
}

TEST(ListenerRegistry, ReplacedDocumentForgetsRecordsAndRefusesLateAdds) {
    ListenerRegistry registry;
    const auto first = registry.document_of("main");
    ASSERT_TRUE(registry.add("main", first, "trellis://close-requested", A::window("main"), 1));
    registry.add("side", registry.document_of("side"), "ping", A::any(), 2);
    ASSERT_TRUE(registry.has_window_listener("trellis://close-requested", "main"));

    // Replacing main's document drops its close listener and gives main a new document number.
    // Side's record stays.
    registry.document_replaced("main");

    EXPECT_FALSE(registry.has_window_listener("trellis://close-requested", "main"));
    EXPECT_NE(registry.document_of("main"), first);
    // A listen call of the old document that arrives late records nothing.
    EXPECT_FALSE(registry.add("main", first, "ping", A::any(), 3));
    EXPECT_TRUE(registry.add("main", registry.document_of("main"), "ping", A::any(), 4));
    EXPECT_EQ(matches(registry, "ping", A::any()), (Seen{{"main", {4}}, {"side", {2}}}));
}

// Only Window or WebviewWindow addressees with label "main", registered for the exact prefixed
// event name, keep the window open. Any, AnyLabel, Webview, another window label or an unprefixed
// name do not.
TEST(ListenerRegistry, OnlyListenersNamingTheWindowKeepItOpen) {
    struct Case {
        EventAddressee target;
        const char* event;
        bool keeps_open;
    };
    const Case cases[] = {
        {A::window("main"), "trellis://close-requested", true},
        {A::webview_window("main"), "trellis://close-requested", true},
        {A::any(), "trellis://close-requested", false},
        {A::any_label("main"), "trellis://close-requested", false},
        {A::webview("main"), "trellis://close-requested", false},
        {A::window("other"), "trellis://close-requested", false},
        {A::window("main"), "close-requested", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(to_json(c.target).dump() + " " + c.event);
        // A fresh registry per case means each check sees only that case's single record.
        ListenerRegistry registry;
        registry.add("main", 0, c.event, c.target, 1);
        EXPECT_EQ(registry.has_window_listener("trellis://close-requested", "main"), c.keeps_open);
    }
}

} // namespace
} // namespace corvane::events
