/*
 * Tests the addressee's JSON form and its matching rule. Each addressee serialises to an object
 * with a kind and, for the labelled kinds, a label, and it decodes back to an equal value.
 * Malformed input yields exact error texts. A table checks listener_receives for every emission
 * target against eleven listeners.
 */
#include "events/event_addressee.h"

#include <gtest/gtest.h>

namespace corvane::events {
namespace {

using A = EventAddressee;

TEST(EventAddressee, JsonRoundTrip) {
    struct Case {
        EventAddressee addressee;
        const char* json;
    };
    // The empty label is kept as a real label, not treated as a missing field.
    const Case cases[] = {
        {A::any(), R"({"kind":"Any"})"},
        {A::any_label("main"), R"({"kind":"AnyLabel","label":"main"})"},
        {A::app(), R"({"kind":"App"})"},
        {A::window("main"), R"({"kind":"Window","label":"main"})"},
        {A::webview("main"), R"({"kind":"Webview","label":"main"})"},
        {A::webview_window("main"), R"({"kind":"WebviewWindow","label":"main"})"},
        {A::window(""), R"({"kind":"Window","label":""})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // The exact dump text is compared, so field order and spacing are part of what is checked.
        EXPECT_EQ(to_json(c.addressee).dump(), c.json);
        auto back = addressee_from_json(Json::parse(c.json));
        ASSERT_TRUE(back.has_value()) << back.error();
        EXPECT_EQ(*back, c.addressee);
    }
}

TEST(EventAddressee, ExtraFieldsAreIgnored) {
    // A kind that takes no label ignores a label field, and it also ignores unknown keys.
    auto any = addressee_from_json(Json::parse(R"({"kind":"Any","label":"main","x":1})"));
    ASSERT_TRUE(any.has_value());
    EXPECT_EQ(*any, A::any());
}

TEST(EventAddressee, DecodeErrors) {
    struct Case {
        const char* json;
        const char* message;
    };
    // Each message reports the first problem in checking order: the outer type, then the kind
    // field and its variant, then the label. Variant names match case-sensitively, so "any" is
    // refused.
    const Case cases[] = {
        {R"("Any")", R"(invalid type: string "Any", expected an event addressee object)"},
        {"null", "invalid type: unit value, expected an event addressee object"},
        {"[]", "invalid type: sequence, expected an event addressee object"},
        {"{}", "missing field `kind`"},
        {R"({"kind":3})", "invalid type: integer `3`, expected a variant name"},
        {R"({"kind":"any"})", "unknown variant `any`, expected one of `Any`, `AnyLabel`, "
                              "`App`, `Window`, `Webview`, `WebviewWindow`"},
        {R"({"kind":"Window"})", "missing field `label`"},
        {R"({"kind":"AnyLabel","label":null})", "invalid type: unit value, expected a string"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto decoded = addressee_from_json(Json::parse(c.json));
        ASSERT_FALSE(decoded.has_value());
        EXPECT_EQ(decoded.error(), c.message);
    }
}

// Every emission target against listeners of every kind, with the label `main`, another
// label, and one that differs only in case.
TEST(TargetMatching, Table) {
    // The index comments give each listener's digit position in the receives strings below.
    const EventAddressee listeners[] = {
        A::any(),                   // 0
        A::any_label("main"),       // 1
        A::app(),                   // 2
        A::window("main"),          // 3
        A::webview("main"),         // 4
        A::webview_window("main"),  // 5
        A::any_label("other"),      // 6
        A::window("other"),         // 7
        A::webview("other"),        // 8
        A::webview_window("other"), // 9
        A::window("Main"),          // 10
    };
    struct Case {
        const char* name;
        EmissionTarget emission;
        const char* receives; // one digit per listener above
    };
    // Reading a row: "11011100000" for AnyLabel main means listeners 0, 1, 3, 4 and 5 receive it,
    // while App and every listener labelled other or Main do not. Labels compare case-sensitively,
    // as the Window Main row shows.
    const Case cases[] = {
        {"Any", A::any(), "11111111111"},
        {"AnyLabel main", A::any_label("main"), "11011100000"},
        {"App", A::app(), "10100000000"},
        {"Window main", A::window("main"), "11010000000"},
        {"Webview main", A::webview("main"), "11001000000"},
        {"WebviewWindow main", A::webview_window("main"), "11000100000"},
        {"the window main", NativeWindow{"main"}, "10010100000"},
        {"AnyLabel other", A::any_label("other"), "10000011110"},
        {"the window other", NativeWindow{"other"}, "10000001010"},
        {"Window Main", A::window("Main"), "10000000001"},
    };
    // A NativeWindow emission for main reaches only the Any, Window and WebviewWindow listeners of
    // that label, not the AnyLabel one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string got;
        for (const auto& listener : listeners) {
            // The digit string is built in listener order, so a failing row shows exactly which
            // listener differs.
            got += listener_receives(listener, c.emission) ? '1' : '0';
        }
        EXPECT_EQ(got, c.receives);
    }
}

} // namespace
} // namespace corvane::events
