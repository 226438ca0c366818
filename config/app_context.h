// The application context: everything compiled into the client, built once at start-up
// and read-only afterwards.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/app_settings.h"
#include "config/package_description.h"

namespace corvane::permissions {
class CommandGate;
}

namespace corvane::config {

// The client serves no content of its own: every lookup answers that there is none.
class AssetTable {
public:
    std::optional<std::span<const std::uint8_t>> get(std::string_view path) const;
    std::vector<std::string> paths() const;
    std::vector<std::string> global_csp_hashes() const;
    std::vector<std::string> html_csp_hashes(std::string_view html_path) const;

private:
    std::map<std::string, std::vector<std::uint8_t>, std::less<>> m_assets;
};

// Straight-alpha RGBA pixels, row by row from the top.
struct WindowIcon {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::span<const std::uint8_t> rgba;
};

struct AppContext {
    AppSettings settings;
    PackageDescription package;
    std::optional<std::vector<std::uint8_t>> app_icon; // none compiled in
    std::optional<WindowIcon> default_window_icon;
    std::shared_ptr<const permissions::CommandGate> authority;
    AssetTable assets;
};

// The compiled settings record, with the frontend location parsed from `frontend_url`.
// The URL must parse as an absolute URL; the compiled value always does.
AppSettings build_app_settings(std::string_view frontend_url);

PackageDescription build_package_description();

// Assembles the context from the compiled settings and the parts that other libraries
// compile in (the permission authority and the window icon).
AppContext build_app_context(std::string_view frontend_url,
                             std::shared_ptr<const permissions::CommandGate> authority,
                             std::optional<WindowIcon> window_icon);

} // namespace corvane::config
