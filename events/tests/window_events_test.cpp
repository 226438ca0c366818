/*
 * Checks that emission_for turns each host window event kind into the expected name, target and
 * payload dump. The single-web-view flag changes only the target of drag events, and a replaced
 * document yields no emission. The close-request emission is checked on its own.
 */
#include "events/window_events.h"

#include <gtest/gtest.h>

namespace corvane::events {
namespace {

using Kind = host::WindowEvent::Kind;

// One base event carries every field a payload may use: size 1500×900, position (-20, 35), scale
// 1.5, and two paths, one with a space and one with UTF-8 bytes.
host::WindowEvent event(Kind kind) {
    host::WindowEvent e{kind, "main", {}, {}, 1.0, host::SystemTheme::Light, {}};
    e.size = {1500, 900};
    e.position = {-20, 35};
    e.scale_factor = 1.5;
    e.paths = {"/tmp/a b.txt", "/home/u/\xC3\xA9t\xC3\xA9.png"};
    return e;
}

// Renders a NativeWindow target as "the window <label>" and an addressee as its JSON, so cases can
// compare targets as plain text.
std::string describe(const EmissionTarget& target) {
    if (const auto* window = std::get_if<NativeWindow>(&target)) {
        return "the window " + window->label;
    }
    return to_json(std::get<EventAddressee>(target)).dump();
}

TEST(WindowEvents, NamesTargetsAndPayloads) {
    struct Case {
        host::WindowEvent event;
        bool single_webview_window;
        const char* name;
        const char* target;
        std::string payload;
    };
    host::WindowEvent dark = event(Kind::ThemeChanged);
    dark.theme = host::SystemTheme::Dark;
    host::WindowEvent webview_created = event(Kind::WebviewCreated);
    webview_created.webview_label = "view";
    // The expected paths dump, with the UTF-8 path written out unescaped.
    const char* paths = R"(["/tmp/a b.txt","/home/u/été.png"])";
    // Move dumps the position as the integers -20 and 35, while drag payloads show -20.0 and 35.0.
    // With the flag false, drag events go to the window itself, like the other window events.
    const Case cases[] = {
        {event(Kind::Resized), true, "trellis://resize", "the window main",
         R"({"width":1500,"height":900})"},
        {event(Kind::Moved), true, "trellis://move", "the window main", R"({"x":-20,"y":35})"},
        {event(Kind::Focused), true, "trellis://focus", "the window main", "null"},
        {event(Kind::Blurred), true, "trellis://blur", "the window main", "null"},
        {event(Kind::ScaleChanged), true, "trellis://scale-change", "the window main",
         R"({"scaleFactor":1.5,"size":{"width":1500,"height":900}})"},
        {event(Kind::ThemeChanged), true, "trellis://theme-changed", "the window main",
         R"("light")"},
        {dark, true, "trellis://theme-changed", "the window main", R"("dark")"},
        {event(Kind::Destroyed), true, "trellis://destroyed", "the window main", "null"},
        {event(Kind::DragEnter), true, "trellis://drag-enter",
         R"({"kind":"AnyLabel","label":"main"})",
         std::string(R"({"paths":)") + paths + R"(,"position":{"x":-20.0,"y":35.0}})"},
        {event(Kind::DragOver), true, "trellis://drag-over",
         R"({"kind":"AnyLabel","label":"main"})", R"({"position":{"x":-20.0,"y":35.0}})"},
        {event(Kind::DragDrop), true, "trellis://drag-drop",
         R"({"kind":"AnyLabel","label":"main"})",
         std::string(R"({"paths":)") + paths + R"(,"position":{"x":-20.0,"y":35.0}})"},
        {event(Kind::DragLeave), true, "trellis://drag-leave",
         R"({"kind":"AnyLabel","label":"main"})", "null"},
        {event(Kind::DragOver), false, "trellis://drag-over", "the window main",
         R"({"position":{"x":-20.0,"y":35.0}})"},
        {event(Kind::DragLeave), false, "trellis://drag-leave", "the window main", "null"},
        {event(Kind::Created), true, "trellis://window-created", R"({"kind":"Any"})",
         R"({"label":"main"})"},
        {webview_created, true, "trellis://webview-created", R"({"kind":"Any"})",
         R"({"label":"view"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // ASSERT_TRUE inside the loop ends the whole test at the first kind that yields no
        // emission.
        auto emission = emission_for(c.event, c.single_webview_window);
        ASSERT_TRUE(emission.has_value());
        EXPECT_EQ(emission->event, c.name);
        EXPECT_EQ(describe(emission->target), c.target);
        EXPECT_EQ(emission->payload.dump(), c.payload);
    }
}

TEST(WindowEvents, ReplacedDocumentIsNotAnEvent) {
    // A replaced document is not shown to pages, so emission_for gives nullopt regardless of the
    // flag.
    EXPECT_FALSE(emission_for(event(Kind::DocumentReplaced), true).has_value());
}

TEST(WindowEvents, CloseRequest) {
    auto emission = close_requested_emission("main");
    EXPECT_EQ(emission.event, "trellis://close-requested");
    EXPECT_EQ(describe(emission.target), "the window main");
    EXPECT_TRUE(emission.payload.is_null());
}

} // namespace
} // namespace corvane::events
