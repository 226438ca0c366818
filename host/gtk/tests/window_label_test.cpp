#include "host/gtk/window_label.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane::host::gtk {
namespace {

TEST(WindowLabel, FollowsTheLabelRule) {
    struct Case {
        std::string label;
        bool valid;
    };
    const Case cases[] = {
        {"main", true},
        {"Main-2/child:pane_x", true},
        {"fenêtre", true},      // letters of any script
        {"\xe7\xaa\x93", true}, // a CJK letter
        {"", true},             // no character breaks the rule
        {"main window", false},
        {"main.1", false},
        {"a*b", false},
        {std::string("a\0b", 3), false},
        {"\xff\xfe", false}, // not UTF-8
        {"caf\xc3", false},  // truncated sequence
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(is_valid_window_label(c.label), c.valid);
    }
}

} // namespace
} // namespace corvane::host::gtk
