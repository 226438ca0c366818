#include "tests/support/fake_host.h"

namespace corvane::testing {

// Every call is counted, but only the first response is kept. A test can therefore detect a double
// reply through answers() while response() stays stable. Waiters are notified after the lock is
// released.
void PendingResponse::set(host::HttpResponse response) {
    {
        std::lock_guard lock(m_mutex);
        ++m_answers;
        if (!m_response) {
            m_response = std::move(response);
        }
    }
    m_changed.notify_all();
}

// Returns false if no response arrived within the timeout. The predicate covers spurious wakeups
// and also an answer that came before the wait began.
bool PendingResponse::wait(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_response.has_value(); });
}

bool PendingResponse::answered() const {
    std::lock_guard lock(m_mutex);
    return m_response.has_value();
}

int PendingResponse::answers() const {
    std::lock_guard lock(m_mutex);
    return m_answers;
}

// Throws std::bad_optional_access if no answer has been set yet, so check wait() or answered()
// first.
host::HttpResponse PendingResponse::response() const {
    std::lock_guard lock(m_mutex);
    return m_response.value();
}

// Copies the response body element by element into a string.
std::string PendingResponse::body_text() const {
    auto body = response().body;
    return std::string(body.begin(), body.end());
}


FakeWebview::FakeWebview(std::string label, std::string window_label, std::string url)
    : m_label(std::move(label)), m_window_label(std::move(window_label)), m_url(std::move(url)) {}

std::string FakeWebview::url() const {
    std::lock_guard lock(m_mutex);
    return m_url;
}

void FakeWebview::set_url(std::string url) {
    std::lock_guard lock(m_mutex);
    m_url = std::move(url);
}

// Replaces both handlers. This is not guarded by the mutex, unlike the url and script state.
void FakeWebview::install(host::WebviewSetup setup) {
    m_setup = std::move(setup);
}

// If no ipc handler is installed, the returned object is never answered and wait() will time out.
// The responder holds its own shared_ptr, so the handler may reply right away or later even if the
// caller has dropped the result.
std::shared_ptr<PendingResponse> FakeWebview::send_request(host::HttpRequest request) {
    auto pending = std::make_shared<PendingResponse>();
    if (m_setup.ipc_handler) {
        m_setup.ipc_handler(m_label, std::move(request), [pending](host::HttpResponse response) {
            pending->set(std::move(response));
        });
    }
    return pending;
}

void FakeWebview::post_message(std::string message) {
    if (m_setup.message_handler) {
        // Passes the url current at the moment of posting, read under the lock.
        m_setup.message_handler(m_label, url(), std::move(message));
    }
}

// The notify wakes any wait_for_scripts caller, which then rechecks the count.
void FakeWebview::eval(std::string script) {
    {
        std::lock_guard lock(m_mutex);
        m_scripts.push_back(std::move(script));
    }
    m_changed.notify_all();
}

std::vector<std::string> FakeWebview::scripts() const {
    std::lock_guard lock(m_mutex);
    return m_scripts;
}

void FakeWebview::clear_scripts() {
    std::lock_guard lock(m_mutex);
    m_scripts.clear();
}

// Counts all scripts recorded since the last clear_scripts. For example, with one script already
// stored, count 2 waits for just one more eval.
bool FakeWebview::wait_for_scripts(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_scripts.size() >= count; });
}

// Records the constructing thread as the main thread. It also adds one default monitor whose work
// area is 30 pixels shorter than its full size, with position left at its default.
FakeRuntime::FakeRuntime() : m_main(std::this_thread::get_id()) {
    host::Monitor monitor;
    monitor.name = "FAKE-1";
    monitor.size = {1920, 1080};
    monitor.work_area_size = {1920, 1050};
    m_monitors.push_back(monitor);
}

void FakeRuntime::post(std::function<void()> task) {
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    m_posted.notify_all();
}

// Linear search that returns the first window with a matching label, or null if none matches.
std::shared_ptr<host::Window> FakeRuntime::window(std::string_view label) {
    for (auto& [l, w] : m_windows) {
        if (l == label) {
            return w;
        }
    }
    return nullptr;
}

std::shared_ptr<host::Webview> FakeRuntime::webview(std::string_view label) {
    for (auto& w : m_webviews) {
        if (w->label() == label) {
            return w;
        }
    }
    return nullptr;
}

std::vector<std::string> FakeRuntime::window_labels() {
    std::vector<std::string> labels;
    for (auto& [l, w] : m_windows) {
        labels.push_back(l);
    }
    return labels;
}

std::vector<std::shared_ptr<host::Webview>> FakeRuntime::webviews() {
    return {m_webviews.begin(), m_webviews.end()};
}

std::optional<host::Monitor> FakeRuntime::primary_monitor() {
    if (m_monitors.empty()) {
        return std::nullopt;
    }
    return m_monitors.front();
}

// Bounds are half-open. For a monitor at 0,0 that is 1920 wide, x = 1919.5 is inside but x = 1920
// is not, so shared edges belong to the next monitor. Overlaps resolve to the earliest monitor
// added.
std::optional<host::Monitor> FakeRuntime::monitor_from_point(double x, double y) {
    for (const auto& m : m_monitors) {
        if (x >= m.position.x && y >= m.position.y && x < m.position.x + double(m.size.width) &&
            y < m.position.y + double(m.size.height)) {
            return m;
        }
    }
    return std::nullopt;
}

void FakeRuntime::set_window_event_handler(host::WindowEventHandler handler) {
    m_window_event_handler = std::move(handler);
}

void FakeRuntime::set_close_request_handler(host::CloseRequestHandler handler) {
    m_close_request_handler = std::move(handler);
}

void FakeRuntime::set_menu_activation_handler(host::MenuActivationHandler handler) {
    m_menu_activation_handler = std::move(handler);
}

namespace {

// Depth-first search in which a parent is checked before its children. It returns the first entry
// with the key, or null.
const host::MenuEntry* find_entry(const std::vector<host::MenuEntry>& entries,
                                  std::uint64_t key) {
    for (const host::MenuEntry& entry : entries) {
        if (entry.key == key) {
            return &entry;
        }
        if (const auto* found = find_entry(entry.children, key)) {
            return found;
        }
    }
    return nullptr;
}

// Updates every entry with the key at any depth, not only the first match. It leaves key and
// children untouched.
void apply_update(std::vector<host::MenuEntry>& entries, const host::MenuEntry& update) {
    for (host::MenuEntry& entry : entries) {
        if (entry.key == update.key) {
            entry.text = update.text;
            entry.enabled = update.enabled;
            entry.checked = update.checked;
            entry.accelerator = update.accelerator;
            entry.icon = update.icon;
        }
        apply_update(entry.children, update);
    }
}

} // namespace

// Counts every call, including ones that clear the menu with nullopt.
void FakeWindow::set_menu(std::optional<std::vector<host::MenuEntry>> entries) {
    m_menu = std::move(entries);
    ++m_menu_sets;
}

// Has no effect while no menu has been set.
void FakeWindow::update_menu_entry(const host::MenuEntry& entry) {
    if (m_menu) {
        apply_update(*m_menu, entry);
    }
}

void FakeWindow::popup_menu(std::vector<host::MenuEntry> entries,
                            std::optional<host::MenuPosition> position) {
    m_popups.push_back(Popup{std::move(entries), position});
}

// Points into m_menu, so the next set_menu invalidates it.
const host::MenuEntry* FakeWindow::shown_entry(std::uint64_t key) const {
    return m_menu ? find_entry(*m_menu, key) : nullptr;
}

std::shared_ptr<FakeWindow> FakeRuntime::add_window(std::string label) {
    // The label is copied here because the next line moves it into the list.
    auto w = std::make_shared<FakeWindow>(label);
    m_windows.emplace_back(std::move(label), w);
    return w;
}

std::shared_ptr<FakeWebview> FakeRuntime::add_webview(std::string label, std::string window_label,
                                                      std::string url) {
    auto w = std::make_shared<FakeWebview>(std::move(label), std::move(window_label),
                                           std::move(url));
    m_webviews.push_back(w);
    return w;
}

// Pops one task at a time and runs it outside the lock, so tasks may post further tasks. Those new
// tasks run in the same call. Returns how many tasks ran.
std::size_t FakeRuntime::run_pending() {
    std::size_t ran = 0;
    while (true) {
        std::function<void()> task;
        {
            std::lock_guard lock(m_mutex);
            if (m_tasks.empty()) {
                return ran;
            }
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        task();
        ++ran;
    }
}

// Repeats drain, check and wait, with each wait lasting at most 10 ms or until a new post. With a
// 25 ms timeout and no posts, the waits are roughly 10, 10 and 5 ms. done is only ever called on
// this thread.
bool FakeRuntime::pump_until(const std::function<bool()>& done,
                             std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        run_pending();
        if (done()) {
            return true;
        }
        std::unique_lock lock(m_mutex);
        // Exits only when a wait ended with no queued task and the deadline has passed. A final
        // drain and check then give late tasks one last chance.
        if (!m_posted.wait_until(lock, std::min(deadline, std::chrono::steady_clock::now() +
                                                              std::chrono::milliseconds(10)),
                                 [&] { return !m_tasks.empty(); }) &&
            std::chrono::steady_clock::now() >= deadline) {
            lock.unlock();
            run_pending();
            return done();
        }
    }
}

void FakeRuntime::emit_window_event(const host::WindowEvent& event) {
    if (m_window_event_handler) {
        m_window_event_handler(event);
    }
}

// Returns false when no handler is installed.
bool FakeRuntime::request_close(const std::string& window_label) {
    return m_close_request_handler && m_close_request_handler(window_label);
}

void FakeRuntime::activate_menu_entry(const std::string& window_label, std::uint64_t key) {
    if (m_menu_activation_handler) {
        m_menu_activation_handler(window_label, key);
    }
}

// While a failure is configured, returns that error and records nothing. show_items follows the
// same rule.
std::expected<void, host::ShellError> FakeShell::open_uri(const std::string& uri) {
    std::lock_guard lock(m_mutex);
    if (m_fail_with) {
        return std::unexpected(*m_fail_with);
    }
    m_opened.push_back(uri);
    return {};
}

std::expected<void, host::ShellError> FakeShell::show_items(const std::vector<std::string>& uris) {
    std::lock_guard lock(m_mutex);
    if (m_fail_with) {
        return std::unexpected(*m_fail_with);
    }
    m_shown.push_back(uris);
    return {};
}

// Returns a copy taken under the lock, so callers can read it while other threads keep opening
// URIs.
std::vector<std::string> FakeShell::opened() const {
    std::lock_guard lock(m_mutex);
    return m_opened;
}

std::vector<std::vector<std::string>> FakeShell::shown() const {
    std::lock_guard lock(m_mutex);
    return m_shown;
}

} // namespace corvane::testing
