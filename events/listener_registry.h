// The native listener records: which listeners each web view's document registered, per
// event name, in the order they were added. One lock guards them all.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "events/event_addressee.h"

namespace corvane::events {

class ListenerRegistry {
public:
    // Counts the documents a web view has shown, so that a listen call can tell whether
    // the document that made it is still the one shown.
    using DocumentId = std::uint64_t;

    // The web view's current document.
    DocumentId document_of(const std::string& webview_label) const;

    // Forgets every record of the web view: its document was replaced (reload or
    // navigation), and the new document's listener table starts empty.
    void document_replaced(const std::string& webview_label);

    // Adds the record of listener `id` under the web view, after its other records for
    // `event`. Nothing is added, and false is returned, when the web view shows another
    // document than `document`.
    bool add(const std::string& webview_label, DocumentId document, const std::string& event,
             EventAddressee target, std::uint32_t id);

    // Removes the web view's record of listener `id` for `event`; false when there is none.
    bool remove(const std::string& webview_label, std::string_view event, std::uint32_t id);

    // For each web view with records for `event` that receive an emission for `target`,
    // calls `visit` with its label and their ids in record order. The lock is held
    // throughout, so `visit` must not call back into the registry.
    void visit_matches(std::string_view event, const EmissionTarget& target,
                       const std::function<void(const std::string& webview_label,
                                                std::span<const std::uint32_t> ids)>& visit) const;

    // True when any web view has a record for `event` whose target names the window
    // itself (`Window` or `WebviewWindow` with that label): such a listener keeps the
    // window open when the user asks to close it.
    bool has_window_listener(std::string_view event, std::string_view window_label) const;

private:
    struct Record {
        EventAddressee target;
        std::uint32_t id;
    };
    struct WebviewRecords {
        DocumentId document = 0;
        std::map<std::string, std::vector<Record>, std::less<>> by_event;
    };

    mutable std::mutex m_mutex; // guards m_webviews
    std::map<std::string, WebviewRecords, std::less<>> m_webviews;
};

} // namespace corvane::events
