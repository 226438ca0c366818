// The opener's URL scope: which URLs a page may hand to the desktop, and with which
// application. Entries come from the JSON scope values the permission data attaches to
// the opener (the call's command scope and the opener's global scope).
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "config/json.h"
#include "permissions/command_grant.h"
#include "permissions/glob.h"

namespace corvane::opener {

// Who may be named to open a URL: `None` (the key absent, or false) admits only calls
// that name no application; `Any` (true) admits every call; `Named` admits only calls
// that name exactly `name`.
struct AppRule {
    enum class Kind { None, Any, Named };
    Kind kind = Kind::None;
    std::string name;

    bool admits(const std::optional<std::string>& with) const;
};

// One scope value. A value with a `url` key is a URL entry; a value with a `path` key
// instead is a path entry, which never matches a URL.
struct UrlScopeEntry {
    struct Url {
        permissions::GlobPattern pattern;
        AppRule app;
    };
    struct Path {
        std::string pattern;
    };
    std::variant<Url, Path> entry;

    // Decodes one JSON scope value; the error says what is wrong with it.
    static std::expected<UrlScopeEntry, std::string> decode(const Json& value);

    // Whether the entry covers opening `url` (the whole text) with `with`.
    bool matches(std::string_view url, const std::optional<std::string>& with) const;
};

// The allow and deny entries of one call. A URL passes when no deny entry matches and
// some allow entry does.
class UrlScope {
public:
    // Joins the call's command scope and the opener's global scope (either may be
    // missing). Fails when a value cannot be decoded: a scope that cannot be read cannot
    // admit anything.
    static std::expected<UrlScope, std::string> from_scopes(const permissions::ScopeValues& command,
                                                            const permissions::ScopeValues* global);

    bool admits(std::string_view url, const std::optional<std::string>& with) const;

    const std::vector<UrlScopeEntry>& allow() const { return m_allow; }
    const std::vector<UrlScopeEntry>& deny() const { return m_deny; }

private:
    std::vector<UrlScopeEntry> m_allow;
    std::vector<UrlScopeEntry> m_deny;
};

// "Not allowed to open url {url}" followed by " with {with}" when an application is named.
std::string url_refusal(std::string_view url, const std::optional<std::string>& with);

} // namespace corvane::opener
