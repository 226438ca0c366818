/*
 * Builds the application context from compiled-in constants: settings with one main window and the
 * frontend location parsed from the given URL, plus a package description with the parsed version.
 * The authority and window icon passed in are stored as given. The asset table holds no entries,
 * and both CSP hash lists are always empty. A compiled value that fails to parse prints to stderr
 * and aborts instead of returning. build_app_context calls build_app_settings and
 * build_package_description, and nothing here keeps state between calls.
 */
#include "config/app_context.h"

#include <cstdlib>
#include <cstdio>

#include <boost/url/parse.hpp>

namespace corvane::config {
namespace {

constexpr std::string_view kProductName = "Corvane";
constexpr std::string_view kVersion = "1.0.0";
constexpr std::string_view kIdentifier = "com.corvane.app";

// A compiled-in text that does not parse is a programming error: building stops.
[[noreturn]] void compiled_value_failed(std::string_view what, std::string_view text) {
    // The views need not end in a null byte, so %.*s prints each one with its explicit length.
    std::fprintf(stderr, "compiled-in %.*s does not parse: %.*s\n", int(what.size()), what.data(),
                 int(text.size()), text.data());
    std::abort();
}

boost::urls::url parse_absolute_url(std::string_view text) {
    auto parsed = boost::urls::parse_uri(text);
    if (!parsed) {
        compiled_value_failed("URL", text);
    }
    // parse_uri gives a view into text, and building a url from it yields a value that owns its
    // characters.
    return boost::urls::url(*parsed);
}

} // namespace

// The map's std::less<> lets the lookup take the string_view without building a std::string.
std::optional<std::span<const std::uint8_t>> AssetTable::get(std::string_view path) const {
    auto it = m_assets.find(path);
    if (it == m_assets.end()) {
        return std::nullopt;
    }
    // The span points into the stored vector and stays valid only while the table lives.
    return std::span<const std::uint8_t>(it->second);
}

std::vector<std::string> AssetTable::paths() const {
    std::vector<std::string> out;
    for (const auto& [path, bytes] : m_assets) {
        out.push_back(path);
    }
    return out;
}

std::vector<std::string> AssetTable::global_csp_hashes() const {
    return {};
}

std::vector<std::string> AssetTable::html_csp_hashes(std::string_view) const {
    return {};
}

WindowSettings main_window_settings() {
    WindowSettings w;
    w.label = "main";
    w.create = true;
    w.url = AppPath{"index.html"};
    w.width = 1280;
    w.height = 800;
    w.title = std::string(kProductName);
    return w;
}

AppSettings build_app_settings(std::string_view frontend_url) {
    AppSettings s;
    s.product_name = std::string(kProductName);
    s.version = std::string(kVersion);
    s.identifier = std::string(kIdentifier);

    s.app.windows = {main_window_settings()};

    // The same text is parsed twice: the two locations are equal but separate values.
    s.build.dev_url = parse_absolute_url(frontend_url);
    s.build.frontend_dist = FrontendDist{parse_absolute_url(frontend_url)};

    s.bundle.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                      "icons/icon.icns", "icons/icon.ico"};
    return s;
}

PackageDescription build_package_description() {
    // kVersion is a constant, so a failure here can only come from the constant itself, and the
    // program aborts.
    auto version = SemVer::parse(kVersion);
    if (!version) {
        compiled_value_failed("version", kVersion);
    }
    return PackageDescription{
        .name = std::string(kProductName),
        .version = *version,
        .authors = "you",
        .description = "A Corvane desktop client",
        .package_name = "corvane-desktop",
    };
}

AppContext build_app_context(std::string_view frontend_url,
                             std::shared_ptr<const permissions::CommandGate> authority,
                             std::optional<WindowIcon> window_icon) {
    AppContext ctx;
    ctx.settings = build_app_settings(frontend_url);
    ctx.package = build_package_description();
    ctx.default_window_icon = window_icon;
    ctx.authority = std::move(authority);
    return ctx;
}

} // namespace corvane::config
