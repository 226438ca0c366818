/*
 * Implements the registry's per-web-view listener records behind one mutex. document_replaced
 * bumps a web view's document counter and clears its records. add stores a record only while the
 * caller's counter still matches. remove deletes by id and drops lists left empty. visit_matches
 * and has_window_listener scan every web view's records for one event name. Every public method
 * takes the lock first, so the visit callback runs while the lock is held.
 */
#include "events/listener_registry.h"

#include <algorithm>

namespace corvane::events {

ListenerRegistry::DocumentId ListenerRegistry::document_of(const std::string& webview_label) const {
    std::lock_guard lock(m_mutex);
    auto it = m_webviews.find(webview_label);
    // A web view with no entry yet reports document 0, the same value a fresh WebviewRecords
    // starts with, so a listen whose counter was read before any replacement still matches in add.
    return it == m_webviews.end() ? 0 : it->second.document;
}

void ListenerRegistry::document_replaced(const std::string& webview_label) {
    std::lock_guard lock(m_mutex);
    // operator[] creates the entry when it is absent, so the counter moves from 0 to 1, and any
    // listen that read 0 before this replacement no longer matches.
    WebviewRecords& records = m_webviews[webview_label];
    records.by_event.clear();
    ++records.document;
}

bool ListenerRegistry::add(const std::string& webview_label, DocumentId document,
                           const std::string& event, EventAddressee target, std::uint32_t id) {
    std::lock_guard lock(m_mutex);
    WebviewRecords& records = m_webviews[webview_label];
    // Example: document_of returned 2 when the call arrived, then a replacement moved the counter
    // to 3; add sees 3 != 2, records nothing and returns false.
    if (records.document != document) {
        return false;
    }
    records.by_event[event].push_back(Record{std::move(target), id});
    return true;
}

bool ListenerRegistry::remove(const std::string& webview_label, std::string_view event,
                              std::uint32_t id) {
    std::lock_guard lock(m_mutex);
    auto webview = m_webviews.find(webview_label);
    if (webview == m_webviews.end()) {
        return false;
    }
    auto listeners = webview->second.by_event.find(event);
    if (listeners == webview->second.by_event.end()) {
        return false;
    }
    // Every record carrying the id goes; the returned count tells whether any existed.
    auto erased = std::erase_if(listeners->second, [&](const Record& r) { return r.id == id; });
    // Dropping the emptied list keeps the later scans from finding an event name that has no
    // records left.
    if (listeners->second.empty()) {
        webview->second.by_event.erase(listeners);
    }
    return erased > 0;
}

void ListenerRegistry::visit_matches(
    std::string_view event, const EmissionTarget& target,
    const std::function<void(const std::string&, std::span<const std::uint32_t>)>& visit) const {
    std::lock_guard lock(m_mutex);
    // One buffer is reused for every web view; clearing it per web view gives each visit only that
    // web view's ids, in the order they were added.
    std::vector<std::uint32_t> ids;
    for (const auto& [label, records] : m_webviews) {
        auto listeners = records.by_event.find(event);
        if (listeners == records.by_event.end()) {
            continue;
        }
        ids.clear();
        for (const Record& record : listeners->second) {
            if (listener_receives(record.target, target)) {
                ids.push_back(record.id);
            }
        }
        // A web view whose records for the event all miss the target gets no callback, so no
        // script is evaluated in it.
        if (!ids.empty()) {
            visit(label, ids);
        }
    }
}

bool ListenerRegistry::has_window_listener(std::string_view event,
                                           std::string_view window_label) const {
    std::lock_guard lock(m_mutex);
    for (const auto& [label, records] : m_webviews) {
        auto listeners = records.by_event.find(event);
        if (listeners == records.by_event.end()) {
            continue;
        }
        for (const Record& record : listeners->second) {
            const auto kind = record.target.kind;
            // Only targets that name the window count; Any, AnyLabel, App and Webview records
            // never keep a window open, even when they carry the same label.
            if ((kind == EventAddressee::Kind::Window ||
                 kind == EventAddressee::Kind::WebviewWindow) &&
                record.target.label == window_label) {
                return true;
            }
        }
    }
    return false;
}

} // namespace corvane::events
