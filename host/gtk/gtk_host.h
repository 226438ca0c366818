// The GTK 3 + WebKitGTK 4.1 host: the event loop, the windows and their web views, and
// the desktop services, behind the host interface. Nothing here exposes GTK: the types
// that do live in the implementation files of host/gtk/.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/app_context.h"
#include "config/window_settings.h"
#include "host/host.h"

namespace corvane::host::gtk {

// The text a web view's creation fails with when the engine's helper programs are missing.
inline constexpr std::string_view kRuntimeNotInstalled =
    "Could not find the webview runtime, make sure it is installed";

// Base of the bridge endpoint on this host: the `ipc` scheme, `ipc://localhost/<command>`.
inline constexpr std::string_view kIpcEndpointBase = "ipc://localhost/";

// Whether the engine's helper programs exist and are executable in `program_dir`. Without
// them the engine aborts the whole process when the first web view starts.
bool engine_programs_present(std::string_view program_dir);

// The folder the engine's helper programs live in, fixed when this host was built.
std::string_view engine_program_dir();

// Everything a window is created with beyond its settings.
struct WindowCreation {
    // The address the web view loads once scripts and handlers are registered.
    std::string url;
    // The application identifier; it names the web view's data folder.
    std::string identifier;
    // Applied as the window's icon when present.
    std::optional<config::WindowIcon> icon;
    WebviewSetup webview;
};

class GtkShell;

// The GTK event loop and its windows. Created, used and destroyed on the main thread,
// except for `post`, which any thread may call.
class GtkRuntime final : public Runtime {
public:
    // Initialises GTK on the calling thread, which becomes the main thread, and probes
    // once for the engine's helper programs. Fails when no display can be opened.
    static std::expected<std::unique_ptr<GtkRuntime>, std::string> create();
    // As `create`, with the folder the probe looks in (tests point it at an empty one).
    static std::expected<std::unique_ptr<GtkRuntime>, std::string>
    create_with_engine_dir(std::string_view program_dir);

    ~GtkRuntime() override;
    GtkRuntime(const GtkRuntime&) = delete;
    GtkRuntime& operator=(const GtkRuntime&) = delete;

    // The result of the probe made at creation.
    bool webview_runtime_installed() const;

    // Creates a window and its web view from the settings (main thread). Refuses labels
    // outside the label rule; without the engine it shows the missing-runtime dialog and
    // fails with `kRuntimeNotInstalled`; a data folder that cannot be made is fatal too.
    std::expected<void, std::string> create_window(const config::WindowSettings& settings,
                                                   WindowCreation creation);

    // Runs the event loop on the main thread. `ready` runs once, at the loop's first turn;
    // when it fails the loop stops and its error is returned. Otherwise returns 0 once the
    // last window is destroyed.
    std::expected<int, std::string> run(std::function<std::expected<void, std::string>()> ready);

    // Runtime
    void post(std::function<void()> task) override;
    bool on_main_thread() const override;
    std::shared_ptr<Window> window(std::string_view label) override;
    std::shared_ptr<Webview> webview(std::string_view label) override;
    std::vector<std::string> window_labels() override;
    std::vector<std::shared_ptr<Webview>> webviews() override;
    std::vector<Monitor> monitors() override;
    std::optional<Monitor> primary_monitor() override;
    std::optional<Monitor> monitor_from_point(double x, double y) override;
    void set_window_event_handler(WindowEventHandler handler) override;
    void set_close_request_handler(CloseRequestHandler handler) override;
    void set_menu_activation_handler(MenuActivationHandler handler) override;

    // The desktop services (live as long as the runtime).
    Shell& shell();

    struct Impl;

private:
    explicit GtkRuntime(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

// Desktop services through GIO and the session bus. Callable from any thread.
class GtkShell final : public Shell {
public:
    // Hands the text as is to the desktop's default handler for its scheme.
    std::expected<void, ShellError> open_uri(const std::string& uri) override;
    // One ShowItems call on the file manager's D-Bus interface for the given file:// URIs.
    std::expected<void, ShellError> show_items(const std::vector<std::string>& uris) override;
};

} // namespace corvane::host::gtk
