/*
 * Decodes JSON scope values into UrlScopeEntry objects and answers whether a URL, opened with an
 * optional named application, passes the joined allow and deny lists. UrlScope::from_scopes runs
 * decode_all over the command scope and then the global scope. Each value goes through
 * UrlScopeEntry::decode, which compiles the `url` pattern and reads the `app` rule. admits
 * consults the deny entries before the allow entries, and url_refusal formats the message for a
 * refused pair.
 */
#include "opener/url_scope.h"

#include <utility>

namespace corvane::opener {
namespace {

// A null `app` is read the same as an absent key. A number, array or object is an error, not a
// default.
std::expected<AppRule, std::string> decode_app_rule(const Json& object) {
    auto it = object.find("app");
    if (it == object.end() || it->is_null()) {
        return AppRule{};
    }
    if (it->is_boolean()) {
        return AppRule{it->get<bool>() ? AppRule::Kind::Any : AppRule::Kind::None, {}};
    }
    if (it->is_string()) {
        return AppRule{AppRule::Kind::Named, it->get<std::string>()};
    }
    return std::unexpected("`app` must be a boolean or a text, not " + it->dump());
}

// `out` is taken by value and extended, so from_scopes can append the global values after the
// command values. The first value that fails to decode discards everything gathered, and its error
// is returned.
std::expected<std::vector<UrlScopeEntry>, std::string> decode_all(const std::vector<Json>& values,
                                                                  std::vector<UrlScopeEntry> out) {
    for (const Json& value : values) {
        auto entry = UrlScopeEntry::decode(value);
        if (!entry) {
            return std::unexpected(entry.error());
        }
        out.push_back(std::move(*entry));
    }
    return out;
}

} // namespace

std::expected<UrlScopeEntry, std::string> UrlScopeEntry::decode(const Json& value) {
    if (!value.is_object()) {
        return std::unexpected("a scope value must be an object, not " + value.dump());
    }
    // `url` is looked up first, so a value holding both `url` and `path` becomes a URL entry. Only
    // `url` and `app` are read from it; other keys are ignored.
    if (auto url = value.find("url"); url != value.end()) {
        if (!url->is_string()) {
            return std::unexpected("`url` must be a text, not " + url->dump());
        }
        auto pattern = permissions::GlobPattern::compile(url->get<std::string>());
        if (!pattern) {
            // The pattern text is rendered through Json dump, so it appears quoted in the message,
            // followed by the compiler's reason.
            return std::unexpected("bad `url` pattern " + Json(pattern.error().pattern).dump() +
                                   ": " + pattern.error().reason);
        }
        auto app = decode_app_rule(value);
        if (!app) {
            return std::unexpected(app.error());
        }
        return UrlScopeEntry{Url{std::move(*pattern), std::move(*app)}};
    }
    if (auto path = value.find("path"); path != value.end()) {
        if (!path->is_string()) {
            return std::unexpected("`path` must be a text, not " + path->dump());
        }
        // The path text is kept uncompiled; matches never consults Path entries.
        return UrlScopeEntry{Path{path->get<std::string>()}};
    }
    return std::unexpected("a scope value needs a `url` or a `path` key: " + value.dump());
}

bool AppRule::admits(const std::optional<std::string>& with) const {
    switch (kind) {
    case Kind::Any:
        return true;
    case Kind::Named:
        // The comparison is exact: "Viewer" does not match "viewer", and a call naming no
        // application is refused.
        return with.has_value() && *with == name;
    case Kind::None:
        break;
    }
    // Kind::None breaks out of the switch to reach this line. It admits only when no application
    // is named.
    return !with.has_value();
}

bool UrlScopeEntry::matches(std::string_view url, const std::optional<std::string>& with) const {
    // A Path alternative yields nullptr, so it matches nothing. A URL entry needs both its pattern
    // to match and its app rule to admit `with`.
    const auto* entry = std::get_if<Url>(&this->entry);
    return entry != nullptr && entry->pattern.matches(url) && entry->app.admits(with);
}

std::expected<UrlScope, std::string> UrlScope::from_scopes(const permissions::ScopeValues& command,
                                                           const permissions::ScopeValues* global) {
    UrlScope scope;
    // Command values are decoded first, then global values are appended to the same vectors. If
    // the command allow list already failed, the global allow list is not decoded.
    auto allow = decode_all(command.allow, {});
    auto deny = decode_all(command.deny, {});
    if (allow && global != nullptr) {
        allow = decode_all(global->allow, std::move(*allow));
    }
    if (deny && global != nullptr) {
        deny = decode_all(global->deny, std::move(*deny));
    }
    // When both lists fail, the allow error is the one reported.
    if (!allow) {
        return std::unexpected(allow.error());
    }
    if (!deny) {
        return std::unexpected(deny.error());
    }
    scope.m_allow = std::move(*allow);
    scope.m_deny = std::move(*deny);
    return scope;
}

bool UrlScope::admits(std::string_view url, const std::optional<std::string>& with) const {
    // Deny entries are checked first, so any deny match refuses even when an allow entry also
    // matches. With no allow entries every URL is refused.
    for (const auto& entry : m_deny) {
        if (entry.matches(url, with)) {
            return false;
        }
    }
    for (const auto& entry : m_allow) {
        if (entry.matches(url, with)) {
            return true;
        }
    }
    return false;
}

std::string url_refusal(std::string_view url, const std::optional<std::string>& with) {
    std::string text = "Not allowed to open url ";
    text += url;
    // An empty application name still counts as named and adds " with ".
    if (with) {
        text += " with ";
        text += *with;
    }
    return text;
}

} // namespace corvane::opener
