/*
 * Checks render_template. It replaces @@NAME@@ placeholders in one pass and fails when
 * placeholders and values do not pair up one to one.
 */
#include "bridge/scripts/script_template.h"

#include <gtest/gtest.h>

namespace corvane::page_scripts {
namespace {

TEST(ScriptTemplate, ReplacesEveryPlaceholderOnce) {
    const auto rendered =
        render_template("a(@@ONE@@, @@TWO_2@@, @@ONE@@);", {{"ONE", "1"}, {"TWO_2", "'@@ONE@@'"}});
    ASSERT_TRUE(rendered.has_value()) << rendered.error();
    // A value's own text is not scanned for placeholders.
    EXPECT_EQ(*rendered, "a(1, '@@ONE@@', 1);");
}

TEST(ScriptTemplate, RefusesMismatchedTemplatesAndValues) {
    struct Case {
        std::string_view name;
        std::string_view text;
        std::string_view expected_error;
    };
    // A lower-case name does not count as a placeholder, so its opening @@ is reported as
    // unterminated. The offset is that pair's position: "x(" is two characters.
    const Case cases[] = {
        {"placeholder without value", "x(@@VALUE@@, @@KEY@@)", "no value for placeholder KEY"},
        {"value without placeholder", "x()", "no placeholder for value VALUE"},
        {"unterminated placeholder", "x(@@VALUE)", "unterminated placeholder at offset 2"},
        {"lower-case name", "x(@@value@@)", "unterminated placeholder at offset 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rendered = render_template(c.text, {{"VALUE", "1"}});
        ASSERT_FALSE(rendered.has_value());
        EXPECT_EQ(rendered.error(), c.expected_error);
    }
}

} // namespace
} // namespace corvane::page_scripts
