#include "config/origin.h"

#include <algorithm>
#include <cctype>

#include <boost/url/parse.hpp>
#include <boost/url/rfc/pchars.hpp>

namespace corvane::config {
namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    std::ranges::transform(out, out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// The port written in the URL, with a scheme's default port counting as none.
std::optional<std::uint16_t> effective_port(const boost::urls::url_view& u) {
    if (!u.has_port() || u.port().empty()) {
        return std::nullopt;
    }
    std::uint16_t port = u.port_number();
    std::string scheme = lower(u.scheme());
    if ((scheme == "http" || scheme == "ws") && port == 80) {
        return std::nullopt;
    }
    if ((scheme == "https" || scheme == "wss") && port == 443) {
        return std::nullopt;
    }
    if (scheme == "ftp" && port == 21) {
        return std::nullopt;
    }
    return port;
}

// A URL whose host is a registered name (not an IP literal): the name, lower-cased.
std::optional<std::string> domain_of(const boost::urls::url_view& u) {
    if (!u.has_authority() || u.host_type() != boost::urls::host_type::name) {
        return std::nullopt;
    }
    std::string host = lower(u.host());
    if (host.empty()) {
        return std::nullopt;
    }
    return host;
}

std::string host_of(const boost::urls::url_view& u) {
    return u.has_authority() ? lower(u.host()) : std::string();
}

// A URL can serve as a base for relative references when it is hierarchical.
bool can_be_base(const boost::urls::url_view& u) {
    return u.has_authority() || u.path().starts_with('/');
}

const boost::urls::url* frontend_url_of(const std::optional<FrontendDist>& frontend) {
    if (!frontend) {
        return nullptr;
    }
    return std::get_if<boost::urls::url>(&*frontend);
}

// Percent-encodes the characters of a typed path that may not stand in a reference as
// written. Escapes already present ('%') are kept, so "a%20b" is not encoded twice.
std::string encode_typed_path(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto kept = boost::urls::pchars + '/' + '?' + '#';
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        if (c == '%' || kept(c)) {
            out += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

} // namespace

boost::urls::url internal_origin(bool https) {
    return boost::urls::url(https ? "https://trellis.localhost/" : "http://trellis.localhost/");
}

std::expected<boost::urls::url, std::string>
resolve_window_url(const WindowUrl& url, const std::optional<FrontendDist>& frontend,
                   bool use_https_scheme) {
    if (const auto* external = std::get_if<ExternalUrl>(&url)) {
        return external->url;
    }
    if (const auto* custom = std::get_if<CustomProtocolUrl>(&url)) {
        return custom->url;
    }
    const auto& path = std::get<AppPath>(url).path;
    const auto* frontend_url = frontend_url_of(frontend);
    boost::urls::url base = frontend_url ? *frontend_url : internal_origin(use_https_scheme);
    if (path == "index.html") {
        return base;
    }
    auto reference = boost::urls::parse_uri_reference(path);
    std::string encoded;
    if (!reference) {
        // Characters that may not stand in a reference as written are percent-encoded
        // first, as a browser does with a typed path.
        encoded = encode_typed_path(path);
        reference = boost::urls::parse_uri_reference(encoded);
        if (!reference) {
            return std::unexpected("invalid window path: " + path);
        }
    }
    boost::urls::url resolved;
    if (auto r = boost::urls::resolve(base, *reference, resolved); !r) {
        return std::unexpected("cannot resolve window path " + path + ": " + r.error().message());
    }
    resolved.normalize_path();
    // Dot segments above the root are dropped, as browsers resolve them.
    std::string_view p = resolved.encoded_path();
    std::size_t drop = 0;
    while (p.substr(drop).starts_with("/..") &&
           (p.size() == drop + 3 || p[drop + 3] == '/')) {
        drop += 3;
    }
    if (drop > 0) {
        std::string rest(p.substr(drop));
        resolved.set_encoded_path(rest.empty() ? "/" : rest);
    }
    return resolved;
}

CallOrigin call_origin_of(std::string_view page_url, const std::optional<FrontendDist>& frontend,
                          std::span<const std::string> custom_schemes) {
    auto parsed = boost::urls::parse_uri(page_url);
    if (!parsed) {
        return RemoteOrigin{std::string(page_url)};
    }
    const boost::urls::url_view page = *parsed;
    const std::string scheme = lower(page.scheme());
    const std::string s = scheme == "https" ? "https" : "http";
    const auto page_domain = domain_of(page);

    // Internal origin: http or https on its host, any port.
    if (scheme == s && page_domain && *page_domain == kInternalOriginHost) {
        return LocalOrigin{};
    }

    // Frontend location: same scheme, host and port.
    const auto* frontend_url = frontend_url_of(frontend);
    const boost::urls::url base = frontend_url ? *frontend_url : internal_origin(s == "https");
    if (can_be_base(base) && scheme == lower(base.scheme()) && page.has_authority() &&
        host_of(page) == host_of(base) && effective_port(page) == effective_port(base)) {
        return LocalOrigin{};
    }

    // Custom schemes served as <scheme>.localhost.
    constexpr std::string_view kLocalhostSuffix = ".localhost";
    if (!custom_schemes.empty() && scheme == s && page_domain &&
        page_domain->ends_with(kLocalhostSuffix)) {
        std::string_view name(*page_domain);
        name.remove_suffix(kLocalhostSuffix.size());
        if (std::ranges::find(custom_schemes, name) != custom_schemes.end()) {
            return LocalOrigin{};
        }
    }

    return RemoteOrigin{std::string(page_url)};
}

} // namespace corvane::config
