/*
 * Tests resolve_window_url and call_origin_of. The cases cover how an application path resolves
 * against a frontend URL or the internal origin, and that absolute forms pass through unchanged.
 * They also cover which calling addresses count as local, for a remote frontend, for a loopback
 * frontend and for custom schemes.
 */
#include "config/origin.h"

#include <boost/url/parse.hpp>
#include <gtest/gtest.h>

namespace corvane::config {
namespace {

std::optional<FrontendDist> frontend(std::string_view text) {
    // The parse result is dereferenced without a check, so the helper only suits valid absolute
    // URL literals.
    return FrontendDist{boost::urls::url(*boost::urls::parse_absolute_uri(text))};
}

TEST(WindowUrl, ResolvesApplicationPathsAgainstTheFrontend) {
    struct Case {
        const char* path;
        const char* expected;
    } cases[] = {
        {"index.html", "https://app.corvane.com/"},
        {"./index.html", "https://app.corvane.com/index.html"},
        {"Index.html", "https://app.corvane.com/Index.html"},
        {"index.htm", "https://app.corvane.com/index.htm"},
        {"/a/b?c=1#d", "https://app.corvane.com/a/b?c=1#d"},
        {"../x.html", "https://app.corvane.com/x.html"},
        {"a b.html", "https://app.corvane.com/a%20b.html"},
        {"a%20b c.html", "https://app.corvane.com/a%20b%20c.html"},
        {"\xC3\xA9t\xC3\xA9.html", "https://app.corvane.com/%C3%A9t%C3%A9.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The false flag has no effect here: the frontend URL's own https scheme wins.
        auto got = resolve_window_url(AppPath{c.path}, frontend("https://app.corvane.com/"), false);
        ASSERT_TRUE(got.has_value()) << got.error();
        EXPECT_EQ(got->buffer(), c.expected);
    }
}

TEST(WindowUrl, IndexHtmlKeepsTheBaseExactly) {
    auto got =
        resolve_window_url(AppPath{"index.html"}, frontend("https://app.corvane.com/app/"), true);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->buffer(), "https://app.corvane.com/app/");
}

TEST(WindowUrl, WithoutAFrontendUrlTheBaseIsTheInternalOrigin) {
    struct Case {
        std::optional<FrontendDist> frontend;
        bool https;
        const char* path;
        const char* expected;
    } cases[] = {
        {std::nullopt, false, "index.html", "http://trellis.localhost/"},
        {std::nullopt, true, "index.html", "https://trellis.localhost/"},
        {FrontendDist{FrontendFolder{"dist"}}, false, "index.html", "http://trellis.localhost/"},
        {std::nullopt, true, "about.html", "https://trellis.localhost/about.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        auto got = resolve_window_url(AppPath{c.path}, c.frontend, c.https);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->buffer(), c.expected);
    }
}

TEST(WindowUrl, AbsoluteFormsAreTakenAsTheyAre) {
    auto ext = boost::urls::url(*boost::urls::parse_absolute_uri("https://example.com/x"));
    // External and custom-protocol URLs ignore both the frontend and the https flag.
    EXPECT_EQ(resolve_window_url(ExternalUrl{ext}, frontend("https://app.corvane.com/"), false)
                  ->buffer(),
              "https://example.com/x");
    auto custom = boost::urls::url(*boost::urls::parse_absolute_uri("myapp://host/page"));
    EXPECT_EQ(resolve_window_url(CustomProtocolUrl{custom}, std::nullopt, false)->buffer(),
              "myapp://host/page");
}

TEST(OwnOrigin, JudgesCallingAddresses) {
    struct Case {
        const char* page;
        bool local;
    } cases[] = {
        {"https://app.corvane.com/", true},
        {"https://app.corvane.com/deep/path?q=1#f", true},
        {"https://app.corvane.com:443/x", true},
        {"https://APP.Corvane.com/", true},
        {"HTTPS://app.corvane.com/", true},
        {"https://user:pw@app.corvane.com/", true},
        {"http://app.corvane.com/", false},
        {"https://app.corvane.com:8443/", false},
        {"https://www.app.corvane.com/", false},
        {"https://corvane.com/", false},
        {"https://app.corvane.com.evil.test/", false},
        {"file:///home/user/index.html", false},
        {"data:text/html,hello", false},
        {"about:blank", false},
        {"null", false},
        {"", false},
        {"http://trellis.localhost/", true},
        {"https://trellis.localhost/", true},
        {"http://trellis.localhost:8080/page", true},
        {"https://trellis.localhost:1/", true},
        {"ftp://trellis.localhost/", false},
        {"http://other.localhost/", false},
        {"http://127.0.0.1/", false},
    };
    auto dist = frontend("https://app.corvane.com/");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        CallOrigin origin = call_origin_of(c.page, dist);
        EXPECT_EQ(is_local(origin), c.local);
        if (!c.local) {
            // A remote origin keeps the page text exactly as given, including "null" and the empty
            // string.
            EXPECT_EQ(std::get<RemoteOrigin>(origin).url, c.page);
        }
    }
}

TEST(OwnOrigin, LoopbackFrontendNeedsTheSamePort) {
    // A loopback frontend must match in scheme, host text and port. "localhost" does not stand in
    // for 127.0.0.1.
    auto dist = frontend("http://127.0.0.1:47613/");
    EXPECT_TRUE(is_local(call_origin_of("http://127.0.0.1:47613/page", dist)));
    EXPECT_FALSE(is_local(call_origin_of("http://127.0.0.1:47614/page", dist)));
    EXPECT_FALSE(is_local(call_origin_of("http://localhost:47613/page", dist)));
    EXPECT_FALSE(is_local(call_origin_of("https://127.0.0.1:47613/page", dist)));
}

TEST(OwnOrigin, CustomSchemesServedOnLocalhost) {
    // "<scheme>.localhost" counts as local only when that scheme is in the table passed in.
    std::vector<std::string> schemes{"asset"};
    EXPECT_TRUE(is_local(call_origin_of("http://asset.localhost/x", std::nullopt, schemes)));
    EXPECT_FALSE(is_local(call_origin_of("http://other.localhost/x", std::nullopt, schemes)));
    EXPECT_FALSE(is_local(call_origin_of("http://asset.localhost/x", std::nullopt, {})));
}

} // namespace
} // namespace corvane::config
