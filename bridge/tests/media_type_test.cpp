/*
 * Drives parse_media_type through a table of header texts. Accepted texts must report a lowercased
 * type/subtype essence and write back to a canonical text, and malformed ones must produce no
 * value. The cases show that canonical form: type, subtype and parameter names are lowercased
 * while parameter values keep their case. Whitespace around separators and a trailing empty ';'
 * are dropped, and quotes are removed unless the value needs them.
 */
#include "bridge/media_type.h"

#include <gtest/gtest.h>

namespace corvane::bridge {
namespace {

TEST(MediaType, ParsesAndWritesBack) {
    struct Case {
        const char* header;
        const char* essence; // nullptr: not a media type
        const char* text;
    } cases[] = {
        {"application/json", "application/json", "application/json"},
        {"Application/JSON", "application/json", "application/json"},
        {"  application/json  ", "application/json", "application/json"},
        {"application/json; charset=utf-8", "application/json", "application/json;charset=utf-8"},
        {"application/json;CHARSET=\"UTF-8\"", "application/json",
         "application/json;charset=UTF-8"},
        {"text/plain;\tcharset=utf-8;format=flowed", "text/plain",
         "text/plain;charset=utf-8;format=flowed"},
        {"text/plain;", "text/plain", "text/plain"},
        {"text/plain; name=\"a b\\\"c\"", "text/plain", "text/plain;name=\"a b\\\"c\""},
        {"multipart/form-data; boundary=x", "multipart/form-data",
         "multipart/form-data;boundary=x"},
        {"", nullptr, ""},
        {"json", nullptr, ""},
        {"application/", nullptr, ""},
        {"/json", nullptr, ""},
        {"application /json", nullptr, ""},
        {"application/json extra", nullptr, ""},
        {"application/json; charset", nullptr, ""},
        {"application/json; charset=", nullptr, ""},
        {"application/json; charset=\"utf-8", nullptr, ""},
        {"app(lication)/json", nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        auto parsed = parse_media_type(c.header);
        // Rejected headers have no expected text; the empty strings in those rows are never
        // compared.
        if (!c.essence) {
            EXPECT_FALSE(parsed.has_value());
            continue;
        }
        // ASSERT rather than EXPECT, because both checks below dereference the parsed value.
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->essence(), c.essence);
        EXPECT_EQ(parsed->to_string(), c.text);
    }
}

} // namespace
} // namespace corvane::bridge
