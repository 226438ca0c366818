/*
 * Checks `parse_accelerator` against two tables. One holds accepted texts with the modifier flags
 * and canonical key each should yield. The other holds refused texts with the exact message each
 * should give. Every case runs under `SCOPED_TRACE` with its text, so a failure names its input.
 */
#include "builtins/menu/accelerator.h"

#include <gtest/gtest.h>

namespace corvane::builtins {
namespace {

TEST(Accelerator, ReadsModifiersAndKeys) {
    struct Case {
        std::string_view text;
        // As the cases show, the four flags read in order as the Ctrl-like modifier, Shift,
        // Alt/Option and Command/Super, followed by the key name.
        host::MenuAccelerator expected;
    };
    // The key name is normalised: `q` becomes `Q`, `Return` becomes `Enter`, `Plus` becomes `+`
    // and `ArrowUp` becomes `Up`. Spaces around `+` are tolerated.
    const Case cases[] = {
        {"CmdOrCtrl+Shift+S", {true, true, false, false, "S"}},
        {"ctrl+q", {true, false, false, false, "Q"}},
        {"Alt+F4", {false, false, true, false, "F4"}},
        {"Super+Option+Space", {false, false, true, true, "Space"}},
        {"F11", {false, false, false, false, "F11"}},
        {"Control + Return", {true, false, false, false, "Enter"}},
        {"Ctrl+Plus", {true, false, false, false, "+"}},
        {"Ctrl+=", {true, false, false, false, "="}},
        {"Shift+ArrowUp", {false, true, false, false, "Up"}},
        {"Command+1", {false, false, false, true, "1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = parse_accelerator(c.text);
        // `ASSERT` inside the loop ends the whole test at the first unparsed case, so the later
        // cases are not reported.
        ASSERT_TRUE(parsed.has_value()) << parsed.error();
        EXPECT_EQ(*parsed, c.expected);
    }
}

TEST(Accelerator, NamesWhatIsWrong) {
    struct Case {
        std::string_view text;
        std::string_view error;
    };
    // `Ctrl++` is refused as an empty part rather than read as the plus key. Function keys are
    // bounded: `F4` and `F11` parse, while `F0` and `F25` are refused.
    const Case cases[] = {
        {"", "no key"},
        {"Ctrl+", "no key"},
        {"Ctrl+Shift", "no key after the modifiers"},
        {"Hyper+K", "unknown modifier `Hyper`"},
        {"Ctrl+KK", "unknown key `KK`"},
        {"Ctrl++", "an empty part"},
        {"F25", "unknown key `F25`"},
        {"F0", "unknown key `F0`"},
        {"Ctrl+é", "unknown key `é`"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = parse_accelerator(c.text);
        ASSERT_FALSE(parsed.has_value());
        EXPECT_EQ(parsed.error(), c.error);
    }
}

} // namespace
} // namespace corvane::builtins
