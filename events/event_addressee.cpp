/*
 * Converts event addressees to and from their JSON form and decides which listeners receive an
 * emission. kKinds is the one table that maps variant names to kinds. Serialising, parsing, error
 * messages and kind_name all go through it, so its order is the order of the names in error
 * messages.
 */
#include "events/event_addressee.h"

#include <algorithm>
#include <array>
#include <utility>

#include "bridge/args.h"

namespace corvane::events {
namespace {

using Kind = EventAddressee::Kind;

constexpr std::array<std::pair<std::string_view, Kind>, 6> kKinds{{
    {"Any", Kind::Any},
    {"AnyLabel", Kind::AnyLabel},
    {"App", Kind::App},
    {"Window", Kind::Window},
    {"Webview", Kind::Webview},
    {"WebviewWindow", Kind::WebviewWindow},
}};

// The message lists every variant name in table order, each in backticks, after the name that was
// not recognised.
std::string unknown_variant(std::string_view name) {
    std::string out = "unknown variant `";
    out += name;
    out += "`, expected one of ";
    for (std::size_t i = 0; i < kKinds.size(); ++i) {
        if (i > 0) {
            out += ", ";
        }
        out += '`';
        out += kKinds[i].first;
        out += '`';
    }
    return out;
}

bool is_labelled(const EventAddressee& a, Kind kind, const std::string& label) {
    // Both kind and label must match: a Webview listener labelled "main" is not a Window listener
    // for "main".
    return a.kind == kind && a.label == label;
}

} // namespace

std::string_view kind_name(Kind kind) {
    for (const auto& [name, k] : kKinds) {
        if (k == kind) {
            return name;
        }
    }
    // Reached only by a kind value that is not in the table.
    return "Any";
}

bool has_label(Kind kind) {
    return kind != Kind::Any && kind != Kind::App;
}

Json to_json(const EventAddressee& addressee) {
    Json out = Json::object();
    out["kind"] = std::string(kind_name(addressee.kind));
    // Any and App write no label, even when the struct holds one.
    if (has_label(addressee.kind)) {
        out["label"] = addressee.label;
    }
    return out;
}

std::expected<EventAddressee, std::string> addressee_from_json(const Json& value) {
    if (!value.is_object()) {
        return std::unexpected(bridge::invalid_type(value, "an event addressee object"));
    }
    auto kind = value.find("kind");
    if (kind == value.end()) {
        return std::unexpected("missing field `kind`");
    }
    if (!kind->is_string()) {
        return std::unexpected(bridge::invalid_type(*kind, "a variant name"));
    }
    const std::string& name = kind->get_ref<const std::string&>();
    EventAddressee out;
    // Names compare exactly, so "any" or "window" are unknown variants.
    auto known = std::find_if(kKinds.begin(), kKinds.end(),
                              [&](const auto& entry) { return entry.first == name; });
    if (known == kKinds.end()) {
        return std::unexpected(unknown_variant(name));
    }
    out.kind = known->second;
    // For Any and App, a "label" field is neither read nor checked, and fields not named here are
    // ignored.
    if (has_label(out.kind)) {
        auto label = value.find("label");
        if (label == value.end()) {
            return std::unexpected("missing field `label`");
        }
        if (!label->is_string()) {
            return std::unexpected(bridge::invalid_type(*label, "a string"));
        }
        out.label = label->get<std::string>();
    }
    return out;
}

bool listener_receives(const EventAddressee& listener, const EmissionTarget& emission) {
    if (listener.kind == Kind::Any) {
        return true;
    }
    // Native window events reach only Window and WebviewWindow listeners with the same label.
    // AnyLabel and Webview listeners for that label miss them.
    if (const auto* window = std::get_if<NativeWindow>(&emission)) {
        return is_labelled(listener, Kind::Window, window->label) ||
               is_labelled(listener, Kind::WebviewWindow, window->label);
    }
    const auto& to = std::get<EventAddressee>(emission);
    switch (to.kind) {
    case Kind::Any:
        return true;
    // Any labelled listener with the same label matches, whatever its kind. Any and App listeners
    // have no label and are excluded.
    case Kind::AnyLabel:
        return has_label(listener.kind) && listener.label == to.label;
    case Kind::App:
        return listener.kind == Kind::App;
    case Kind::Window:
    case Kind::Webview:
    case Kind::WebviewWindow:
        // Example: an emission to Window "main" reaches AnyLabel "main" and Window "main", but not
        // WebviewWindow "main".
        return is_labelled(listener, Kind::AnyLabel, to.label) ||
               is_labelled(listener, to.kind, to.label);
    }
    return false;
}

} // namespace corvane::events
