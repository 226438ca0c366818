/*
 * Checks how UrlScope turns JSON scope values into allow and deny entries, which URL and
 * application pairs it then admits, and what text url_refusal builds. Each test builds ScopeValues
 * from JSON text through values. It passes them to UrlScope::from_scopes as a command scope, a
 * global scope or both. It then either asserts admits over a table of cases or asserts that
 * decoding fails.
 */
#include "opener/url_scope.h"

#include <gtest/gtest.h>

namespace corvane::opener {
namespace {

// Parses each JSON text in order into one value, so a list literal reads like the scope data it
// stands for.
std::vector<Json> values(std::initializer_list<const char*> texts) {
    std::vector<Json> out;
    for (const char* text : texts) {
        out.push_back(Json::parse(text));
    }
    return out;
}

// The opener's scope as this program ships it: four allow values, no deny values.
permissions::ScopeValues shipped_global_scope() {
    // The first list holds the allow values and the second, empty one the deny values. No entry
    // carries an `app` key, so each entry admits only calls that name no application.
    return {values({R"({"url":"mailto:*"})", R"({"url":"tel:*"})", R"({"url":"http://*"})",
                    R"({"url":"https://*"})"}),
            {}};
}

TEST(UrlScope, ShippedScopeAdmitsWebMailAndTelephoneLinksOnly) {
    permissions::ScopeValues global = shipped_global_scope();
    // The shipped values go in as the global scope with an empty command scope, so only the global
    // entries decide.
    auto shipped = UrlScope::from_scopes({}, &global);
    ASSERT_TRUE(shipped.has_value()) << shipped.error();

    // Each case is a URL, the application the call names (nullopt for none) and whether the scope
    // must admit that pair.
    struct Case {
        const char* url;
        std::optional<std::string> with;
        bool admitted;
    } cases[] = {
        {"https://example.com/a?b=c#d", std::nullopt, true},
        {"http://127.0.0.1:8080/", std::nullopt, true},
        {"mailto:a@example.com", std::nullopt, true},
        {"tel:+1-555-0100", std::nullopt, true},
        {"https://", std::nullopt, true},
        {"https://x/a\\b c", std::nullopt, true},
        // Patterns are case-sensitive and match the whole text.
        {"MAILTO:a", std::nullopt, false},
        {"HTTPS://example.com/", std::nullopt, false},
        {" https://example.com/", std::nullopt, false},
        {"https:/example.com", std::nullopt, false},
        {"file:///etc", std::nullopt, false},
        {"ftp://example.com/", std::nullopt, false},
        {"javascript:alert(1)", std::nullopt, false},
        {"", std::nullopt, false},
        // No shipped entry allows naming an application.
        {"tel:123", "dialer", false},
        {"https://example.com/", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(shipped->admits(c.url, c.with), c.admitted);
    }
}

TEST(UrlScope, ApplicationRules) {
    // Four entries, one per way to write `app`: absent (a), false (b), true (c) and a name (d).
    // The scheme letters keep the rows apart.
    permissions::ScopeValues scope{
        values({R"({"url":"a:*"})", R"({"url":"b:*","app":false})", R"({"url":"c:*","app":true})",
                R"({"url":"d:*","app":"viewer"})"}),
        {}};
    // A null global scope means only these values count.
    auto decoded = UrlScope::from_scopes(scope, nullptr);
    ASSERT_TRUE(decoded.has_value()) << decoded.error();
    struct Case {
        const char* url;
        std::optional<std::string> with;
        bool admitted;
    } cases[] = {
        {"a:1", std::nullopt, true}, {"a:1", "viewer", false},    {"b:1", std::nullopt, true},
        {"b:1", "viewer", false},    {"c:1", std::nullopt, true}, {"c:1", "anything", true},
        {"d:1", "viewer", true},     {"d:1", "Viewer", false},    {"d:1", std::nullopt, false},
    };
    // The a and b rows admit only calls that name no application, and the c rows admit every call.
    // The d rows admit only the exact, case-sensitive name "viewer", so a call that names nothing
    // is refused too.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.url) + " with " + c.with.value_or("(none)"));
        EXPECT_EQ(decoded->admits(c.url, c.with), c.admitted);
    }
}

// The command scope allows docs.test and denies /private/ on any host. The global scope allows
// every https address and denies blocked.test.
TEST(UrlScope, DenyWinsAndBothScopesCount) {
    permissions::ScopeValues command{values({R"({"url":"https://docs.test/*"})"}),
                                     values({R"({"url":"https://*/private/*"})"})};
    permissions::ScopeValues global{values({R"({"url":"https://*"})"}),
                                    values({R"({"url":"https://blocked.test/*"})"})};
    auto scope = UrlScope::from_scopes(command, &global);
    ASSERT_TRUE(scope.has_value()) << scope.error();
    // Two entries in each list show that from_scopes joins the command and global values rather
    // than choosing one set.
    EXPECT_EQ(scope->allow().size(), 2u);
    EXPECT_EQ(scope->deny().size(), 2u);
    EXPECT_TRUE(scope->admits("https://docs.test/a", std::nullopt));
    EXPECT_TRUE(scope->admits("https://other.test/a", std::nullopt));
    // Denied by the command scope although the command scope also allows it.
    EXPECT_FALSE(scope->admits("https://docs.test/private/a", std::nullopt));
    // Denied by the global scope although the global scope allows every https address.
    EXPECT_FALSE(scope->admits("https://blocked.test/a", std::nullopt));

    auto command_only = UrlScope::from_scopes(command, nullptr);
    ASSERT_TRUE(command_only.has_value());
    EXPECT_FALSE(command_only->admits("https://other.test/a", std::nullopt));
}

TEST(UrlScope, PathEntriesNeverMatchUrls) {
    // Path values decode without error but never match, so even `*` and a text shaped like a path
    // admit nothing.
    permissions::ScopeValues scope{values({R"({"path":"*"})", R"({"path":"/home/*"})"}), {}};
    auto decoded = UrlScope::from_scopes(scope, nullptr);
    ASSERT_TRUE(decoded.has_value()) << decoded.error();
    EXPECT_FALSE(decoded->admits("/home/a", std::nullopt));
    EXPECT_FALSE(decoded->admits("file:///home/a", std::nullopt));
    EXPECT_FALSE(decoded->admits("https://x/", std::nullopt));
}

TEST(UrlScope, UnreadableValuesAdmitNothing) {
    // Each value breaks a different rule: not an object, an array, an object with neither key, a
    // non-text `url`, a `url` pattern that does not compile, an `app` that is neither boolean nor
    // text, a non-text `path`, and only an unrecognised key.
    const char* bad[] = {
        R"("https://*")",    R"(["https://*"])",      R"({})",
        R"({"url":5})",      R"({"url":"[z-a]"})",    R"({"url":"https://*","app":5})",
        R"({"path":["/"]})", R"({"scheme":"https"})",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(UrlScopeEntry::decode(Json::parse(text)).has_value());
        // In an allow list or a deny list, one unreadable value spoils the whole scope.
        permissions::ScopeValues allow{values({R"({"url":"https://*"})", text}), {}};
        EXPECT_FALSE(UrlScope::from_scopes(allow, nullptr).has_value());
        permissions::ScopeValues deny{values({R"({"url":"https://*"})"}), values({text})};
        // The bad value sits in the global deny list with an empty command scope, so the failure
        // has to come from decoding the global scope.
        EXPECT_FALSE(UrlScope::from_scopes({}, &deny).has_value());
    }
}

TEST(UrlScope, RefusalText) {
    // The URL is copied into the text as given, case included.
    EXPECT_EQ(url_refusal("MAILTO:a", std::nullopt), "Not allowed to open url MAILTO:a");
    EXPECT_EQ(url_refusal("tel:123", "dialer"), "Not allowed to open url tel:123 with dialer");
    // An empty but present application name still adds " with ", which leaves two spaces after
    // "url".
    EXPECT_EQ(url_refusal("", ""), "Not allowed to open url  with ");
}

} // namespace
} // namespace corvane::opener
