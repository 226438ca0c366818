#include "host/gtk/soup_headers.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace corvane::host::gtk {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// The engine's list keeps well-known headers apart from others, so only the order among
// entries of one name survives; every entry does.
TEST(SoupHeaders, KeepEveryEntryBothWays) {
    HeaderMap answer;
    answer.append("Content-Type", "application/json");
    answer.append("Trellis-Response", "ok");
    answer.append("Access-Control-Allow-Origin", "*");
    answer.append("Vary", "a");
    answer.append("Vary", "b");

    SoupMessageHeaders* soup = to_soup_response_headers(answer);
    EXPECT_EQ(soup_message_headers_get_headers_type(soup), SOUP_MESSAGE_HEADERS_RESPONSE);
    EXPECT_STREQ(soup_message_headers_get_one(soup, "trellis-response"), "ok");
    HeaderMap back = to_header_map(soup);
    soup_message_headers_unref(soup);

    Entries got = back.entries();
    Entries want = answer.entries();
    std::ranges::stable_sort(got, {}, &Entries::value_type::first);
    std::ranges::stable_sort(want, {}, &Entries::value_type::first);
    EXPECT_EQ(got, want);
    EXPECT_EQ(back.get("content-type"), "application/json");
}

TEST(SoupHeaders, NoListGivesNoHeaders) {
    EXPECT_TRUE(to_header_map(nullptr).empty());
}

} // namespace
} // namespace corvane::host::gtk
