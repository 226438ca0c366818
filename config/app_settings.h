// The compiled-in settings record: identity, application, build, packaging and plugin
// sections, in record order, with the values this client is built with.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <boost/url/url.hpp>

#include "config/json.h"
#include "config/window_settings.h"

namespace corvane::config {

// A content security policy: one policy text, or a map of directive name to sources.
using Csp = std::variant<std::string, std::map<std::string, std::vector<std::string>>>;

struct AssetProtocolSettings {
    std::vector<std::string> scope; // allowed paths; empty
    bool enabled = false;
};

struct PlainPattern {};
struct IsolationPattern {
    std::string dir;
};
using SecurityPattern = std::variant<PlainPattern, IsolationPattern>;

struct SecuritySettings {
    std::optional<Csp> csp;
    std::optional<Csp> dev_csp;
    bool freeze_prototype = false;
    // The flag form (false: modifications allowed) or a list of directive names.
    std::variant<bool, std::vector<std::string>> dangerous_disable_asset_csp_modification = false;
    AssetProtocolSettings asset_protocol;
    SecurityPattern pattern = PlainPattern{};
    std::vector<Json> capabilities;
    std::optional<std::map<std::string, std::string>> headers;
};

struct TrayIconSettings {
    std::string icon_path;
};

struct AppSection {
    std::vector<WindowSettings> windows;
    SecuritySettings security;
    std::optional<TrayIconSettings> tray_icon;
    bool macos_private_api = false;
    bool with_global_api = false;
    bool enable_gtk_app_id = false;
};

// Where the web content comes from: an absolute URL, a folder, or a list of files.
struct FrontendFolder {
    std::string path;
};
struct FrontendFiles {
    std::vector<std::string> files;
};
using FrontendDist = std::variant<boost::urls::url, FrontendFolder, FrontendFiles>;

struct BuildSection {
    std::optional<std::string> runner;
    std::optional<boost::urls::url> dev_url;
    std::optional<FrontendDist> frontend_dist;
    std::optional<std::string> before_dev_command;
    std::optional<std::string> before_build_command;
    std::optional<std::string> before_bundle_command;
    std::optional<std::vector<std::string>> features;
    bool remove_unused_commands = false;
    std::vector<std::string> additional_watch_folders;
};

enum class WebviewInstallMode { DownloadBootstrapper, EmbedBootstrapper, OfflineInstaller, FixedRuntime, Skip };

struct WindowsBundleSettings {
    WebviewInstallMode webview_install_mode = WebviewInstallMode::DownloadBootstrapper;
    bool webview_install_silent = true;
    std::optional<std::string> fixed_runtime_path; // only with FixedRuntime
    bool allow_downgrades = true;
    bool tsp = false;
    std::optional<std::string> digest_algorithm;
    std::optional<std::string> certificate_thumbprint;
    std::optional<std::string> timestamp_url;
    std::optional<std::string> sign_command;
    bool has_msi_settings = false;
    bool has_setup_program_settings = false;
};

struct BundleSection {
    bool active = true;
    std::string targets = "all";
    bool create_updater_artifacts = false;
    std::optional<std::string> publisher;
    std::optional<std::string> homepage;
    std::vector<std::string> icons;
    std::optional<std::vector<std::string>> resources;
    std::optional<std::string> copyright;
    std::optional<std::string> license;
    std::optional<std::string> license_file;
    std::optional<std::string> category;
    std::optional<std::vector<std::string>> file_associations;
    std::optional<std::string> short_description;
    std::optional<std::string> long_description;
    bool use_local_tools_dir = false;
    std::optional<std::vector<std::string>> external_bin;
    WindowsBundleSettings windows;
};

struct AppSettings {
    // identity
    std::optional<std::string> schema;
    std::optional<std::string> product_name;
    std::optional<std::string> main_binary_name;
    std::optional<std::string> version;
    std::string identifier;
    // sections
    AppSection app;
    BuildSection build;
    BundleSection bundle;
    std::map<std::string, Json> plugins;
};

} // namespace corvane::config
