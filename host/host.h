// The host interface: what the portable code needs of the desktop it runs on (event
// loop, windows, web views, desktop services). Pure virtual; the GTK host implements it
// in host/gtk/, tests implement it in memory.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/geometry.h"
#include "host/http.h"

namespace corvane::host {

// Answers one custom-protocol request. May be called from any thread, at most once; the
// host finishes the engine's request on the main thread.
using ProtocolResponder = std::function<void(HttpResponse)>;

// Handler of the `ipc` custom protocol: web view label, the request, its responder.
using ProtocolHandler =
    std::function<void(const std::string& webview_label, HttpRequest, ProtocolResponder)>;

// Handler of posted messages: web view label, the posting document's address, the text.
using MessageHandler = std::function<void(const std::string& webview_label,
                                          const std::string& document_url, std::string message)>;

// A script registered to run in every new document.
struct StartupScript {
    std::string source;
    bool top_frame_only = true;
};

// What a web view is created with, beyond its window's settings.
struct WebviewSetup {
    std::vector<StartupScript> scripts;
    ProtocolHandler ipc_handler;
    MessageHandler message_handler;
};

// Menus as the host shows them: a tree of plain values built by the portable side for
// each showing. The host keeps no menu model of its own; it tells which entry the user
// activated by the entry's key and carries out the predefined actions itself.
enum class MenuEntryKind { Submenu, Item, Check, Icon, Predefined };

// What a predefined entry does when activated, natively and without telling the page.
enum class PredefinedMenuAction {
    Separator,
    Copy,
    Cut,
    Paste,
    SelectAll,
    Undo,
    Redo,
    CloseWindow,
    Quit,
    Minimize,
    Maximize,
    Fullscreen,
    About,
};

// A key combination. `key` is a canonical key name: an upper-case letter, a digit,
// "F1".."F24", a named key ("Enter", "Escape", "Space", "Tab", "Backspace", "Delete",
// "Insert", "Home", "End", "PageUp", "PageDown", "Up", "Down", "Left", "Right") or one
// punctuation character.
struct MenuAccelerator {
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool super = false;
    std::string key;
    bool operator==(const MenuAccelerator&) const = default;
};

// Straight-alpha 8-bit RGBA pixels, row by row from the top.
struct MenuIcon {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::shared_ptr<const std::vector<std::uint8_t>> rgba;
};

// What the About entry's dialog shows; absent values are left out.
struct AboutMetadata {
    std::optional<std::string> name;
    std::optional<std::string> version;
    std::optional<std::string> comments;
    std::optional<std::string> copyright;
    std::optional<std::string> website;
    std::vector<std::string> authors;
};

struct MenuEntry {
    // Names the entry in updates and activations; the same entry may be shown in several
    // places, and each of them carries the same key.
    std::uint64_t key = 0;
    MenuEntryKind kind = MenuEntryKind::Item;
    // "&" marks the next character as the mnemonic; "&&" is a literal "&".
    std::string text;
    bool enabled = true;
    bool checked = false;                                          // Check
    std::optional<MenuAccelerator> accelerator;                    // Item, Check, Icon, Predefined
    std::optional<MenuIcon> icon;                                  // Icon
    PredefinedMenuAction action = PredefinedMenuAction::Separator; // Predefined
    std::optional<AboutMetadata> about;                            // Predefined About
    std::vector<MenuEntry> children;                               // Submenu
};

// Where a popup menu opens: logical pixels from the top-left corner of the window's web
// view, the coordinates a page's mouse events report.
struct MenuPosition {
    double x = 0;
    double y = 0;
    bool operator==(const MenuPosition&) const = default;
};

// Told on the main thread which entry (by key) the user activated in which window. Not
// told of predefined entries.
using MenuActivationHandler =
    std::function<void(const std::string& window_label, std::uint64_t key)>;

class Webview {
public:
    virtual ~Webview() = default;

    virtual std::string label() const = 0;
    virtual std::string window_label() const = 0;
    // The address of the document currently shown (main thread).
    virtual std::string url() const = 0;
    // Evaluates script in the top-level document. Callable from any thread; carried out on
    // the main thread. Errors are ignored.
    virtual void eval(std::string script) = 0;
    // Position inside the window and size, physical pixels (main thread).
    virtual PhysicalPosition position() const = 0;
    virtual PhysicalSize size() const = 0;
};

// Window state reads and changes. Every member runs on the main thread only.
class Window {
public:
    virtual ~Window() = default;

    virtual std::string label() const = 0;
    virtual std::string title() const = 0;
    virtual double scale_factor() const = 0;
    virtual PhysicalPosition inner_position() const = 0;
    virtual PhysicalPosition outer_position() const = 0;
    virtual PhysicalSize inner_size() const = 0;
    virtual PhysicalSize outer_size() const = 0;
    virtual bool is_always_on_top() const = 0;
    virtual bool is_closable() const = 0;
    virtual bool is_decorated() const = 0;
    virtual bool is_enabled() const = 0;
    virtual bool is_focused() const = 0;
    virtual bool is_fullscreen() const = 0;
    virtual bool is_maximizable() const = 0;
    virtual bool is_maximized() const = 0;
    virtual bool is_minimizable() const = 0;
    virtual bool is_minimized() const = 0;
    virtual bool is_resizable() const = 0;
    virtual bool is_visible() const = 0;
    virtual SystemTheme theme() const = 0;
    virtual std::optional<Monitor> current_monitor() const = 0;
    virtual CursorPosition cursor_position() const = 0;

    virtual void maximize() = 0;
    virtual void unmaximize() = 0;
    // Starts a user move of the window from the current pointer position.
    virtual void start_dragging() = 0;

    // Shows `entries` as the window's menu bar above its web view, replacing the bar it
    // had; nothing (std::nullopt) removes the bar. Accelerators of the bar work while the
    // window has the keyboard focus.
    virtual void set_menu(std::optional<std::vector<MenuEntry>> entries) = 0;
    // Gives every shown entry with `entry.key` (in the bar and in an open popup) the text,
    // enabled and checked state, accelerator and icon of `entry`, at once.
    virtual void update_menu_entry(const MenuEntry& entry) = 0;
    // Opens `entries` as a popup menu at `position`, or at the pointer when none is given.
    virtual void popup_menu(std::vector<MenuEntry> entries,
                            std::optional<MenuPosition> position) = 0;
};

// The window and web view events the host reports, in the portable code's terms.
struct WindowEvent {
    enum class Kind {
        Resized,
        Moved,
        Focused,
        Blurred,
        ScaleChanged,
        ThemeChanged,
        DragEnter,
        DragOver,
        DragDrop,
        DragLeave,
        Destroyed,
        Created,          // the window was created
        WebviewCreated,   // a web view was created in the window
        DocumentReplaced, // a web view's top-level document was replaced (load or reload)
    };
    Kind kind;
    std::string window_label;
    PhysicalSize size;                      // Resized, ScaleChanged
    PhysicalPosition position;              // Moved, Drag* (cursor in the window)
    double scale_factor = 1.0;              // ScaleChanged
    SystemTheme theme = SystemTheme::Light; // ThemeChanged
    std::vector<std::string> paths;         // DragEnter, DragDrop
    std::string webview_label{};            // WebviewCreated, DocumentReplaced
};

// Receives window events on the main thread.
using WindowEventHandler = std::function<void(const WindowEvent&)>;
// Asked on the main thread when the user requests a window's close; returning true keeps
// the window open. The handler delivers the close-request event itself.
using CloseRequestHandler = std::function<bool(const std::string& window_label)>;

// The event loop and the collection of windows and web views.
class Runtime {
public:
    virtual ~Runtime() = default;

    // Runs `task` on the main thread, soon. Callable from any thread.
    virtual void post(std::function<void()> task) = 0;
    virtual bool on_main_thread() const = 0;

    // Lookups by exact label (main thread).
    virtual std::shared_ptr<Window> window(std::string_view label) = 0;
    virtual std::shared_ptr<Webview> webview(std::string_view label) = 0;
    virtual std::vector<std::string> window_labels() = 0;
    virtual std::vector<std::shared_ptr<Webview>> webviews() = 0;

    // Monitors (main thread).
    virtual std::vector<Monitor> monitors() = 0;
    virtual std::optional<Monitor> primary_monitor() = 0;
    virtual std::optional<Monitor> monitor_from_point(double x, double y) = 0;

    virtual void set_window_event_handler(WindowEventHandler handler) = 0;
    virtual void set_close_request_handler(CloseRequestHandler handler) = 0;
    virtual void set_menu_activation_handler(MenuActivationHandler handler) = 0;
};

// An error from the desktop: its message and the system's error code where it gives one.
struct ShellError {
    std::string message;
    std::optional<int> os_code;
    // Set by show_items when no file manager answers (no session bus, or no owner of the
    // file manager's bus name), so that the caller can open the folder itself instead.
    bool no_file_manager = false;
};

// Desktop services. Callable from any thread.
class Shell {
public:
    virtual ~Shell() = default;

    // Opens a URI with the desktop's default handler for its scheme; the text is passed
    // as received, never through a shell.
    virtual std::expected<void, ShellError> open_uri(const std::string& uri) = 0;
    // Shows the items (file:// URIs) of one folder selected in the file manager.
    virtual std::expected<void, ShellError> show_items(const std::vector<std::string>& uris) = 0;
};

// Fills `out` from the operating system's cryptographic random source.
void fill_random(std::uint8_t* out, std::size_t size);

} // namespace corvane::host
