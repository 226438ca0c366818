/*
 * Tests the compiled settings that build_app_context and build_app_settings produce from a
 * frontend URL. Other code reads these values: the product and bundle fields, the single main
 * window, and the package description. The tests also check that the development URL and the
 * frontend URL are equal but separately stored, and that the asset table answers no lookup.
 */
#include "config/app_context.h"

#include <gtest/gtest.h>

namespace corvane::config {
namespace {

// The one frontend URL passed to every builder call in these tests.
constexpr std::string_view kUrl = "https://app.corvane.com/";

TEST(Settings, CompiledValuesOthersRead) {
    const AppContext ctx = build_app_context(kUrl, nullptr, std::nullopt);
    const AppSettings& s = ctx.settings;
    EXPECT_EQ(s.product_name, "Corvane");
    EXPECT_EQ(s.version, "1.0.0");
    EXPECT_EQ(s.identifier, "com.corvane.app");
    EXPECT_FALSE(s.schema.has_value());
    EXPECT_FALSE(s.main_binary_name.has_value());
    // The order matters: the comparison is between whole vectors, so reordering the icons fails
    // the test.
    EXPECT_EQ(s.bundle.icons,
              (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                        "icons/128x128@2x.png", "icons/icon.icns",
                                        "icons/icon.ico"}));
    EXPECT_TRUE(s.plugins.empty());
    EXPECT_FALSE(s.app.tray_icon.has_value());
    EXPECT_FALSE(s.app.with_global_api);
    EXPECT_FALSE(s.app.security.freeze_prototype);
    EXPECT_TRUE(std::holds_alternative<PlainPattern>(s.app.security.pattern));
    EXPECT_FALSE(s.app.security.csp.has_value());
    EXPECT_TRUE(s.app.security.capabilities.empty());
    EXPECT_EQ(s.bundle.windows.webview_install_mode, WebviewInstallMode::DownloadBootstrapper);
    EXPECT_TRUE(s.bundle.windows.webview_install_silent);

    ASSERT_EQ(s.app.windows.size(), 1u);
    const WindowSettings& w = s.app.windows[0];
    EXPECT_EQ(w.label, "main");
    EXPECT_EQ(w.title, "Corvane");
    EXPECT_EQ(w.width, 1280);
    EXPECT_EQ(w.height, 800);
    EXPECT_TRUE(w.create);
    EXPECT_TRUE(w.resizable && w.maximizable && w.minimizable && w.closable);
    EXPECT_TRUE(w.visible && w.focus && w.decorations && w.shadow && w.drag_drop_enabled);
    EXPECT_FALSE(w.center || w.maximized || w.fullscreen || w.transparent || w.incognito);
    EXPECT_FALSE(w.zoom_hotkeys_enabled || w.use_https_scheme || w.javascript_disabled);
    // Each optional here converts to its has_value, so one EXPECT_FALSE checks that all of them
    // are unset.
    EXPECT_FALSE(w.x || w.y || w.data_directory || w.user_agent || w.proxy_url);
    EXPECT_FALSE(w.additional_browser_args.has_value());
    EXPECT_TRUE(w.general_autofill_enabled);
    ASSERT_TRUE(std::holds_alternative<AppPath>(w.url));
    // The main window keeps the default address, the application path "index.html".
    EXPECT_EQ(std::get<AppPath>(w.url).path, "index.html");

    EXPECT_EQ(ctx.package.name, "Corvane");
    EXPECT_EQ(ctx.package.version.to_string(), "1.0.0");
    EXPECT_EQ(ctx.package.version, (SemVer{1, 0, 0, "", ""}));
    EXPECT_EQ(ctx.package.package_name, "corvane-desktop");
    EXPECT_EQ(ctx.package.authors, "you");
    EXPECT_EQ(ctx.package.description, "A Corvane desktop client");
}

TEST(Settings, DevelopmentAndFrontendLocationsAreEqualSeparateValues) {
    const AppSettings s = build_app_settings(kUrl);
    ASSERT_TRUE(s.build.dev_url.has_value());
    ASSERT_TRUE(s.build.frontend_dist.has_value());
    // std::get throws if frontend_dist holds its folder alternative, so this also checks that the
    // URL form was chosen.
    const auto& frontend = std::get<boost::urls::url>(*s.build.frontend_dist);
    const auto& dev = *s.build.dev_url;
    EXPECT_EQ(dev.buffer(), "https://app.corvane.com/");
    EXPECT_EQ(frontend.buffer(), dev.buffer());
    EXPECT_EQ(frontend.scheme(), dev.scheme());
    EXPECT_EQ(frontend.host(), dev.host());
    EXPECT_EQ(frontend.port(), dev.port());
    EXPECT_EQ(frontend.path(), "/");
    // The storage pointers differ, so the two URLs are separate objects, and changing one leaves
    // the other as it is.
    EXPECT_NE(static_cast<const void*>(frontend.buffer().data()),
              static_cast<const void*>(dev.buffer().data()));
}

TEST(Settings, AssetTableIsEmpty) {
    const AppContext ctx = build_app_context(kUrl, nullptr, std::nullopt);
    // The empty path and the one with a leading slash are included, so no form of a path finds an
    // entry.
    for (const char* path : {"index.html", "/index.html", "", "assets/app.js"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(ctx.assets.get(path).has_value());
        EXPECT_TRUE(ctx.assets.html_csp_hashes(path).empty());
    }
    EXPECT_TRUE(ctx.assets.paths().empty());
    EXPECT_TRUE(ctx.assets.global_csp_hashes().empty());
}

} // namespace
} // namespace corvane::config
