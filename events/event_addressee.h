// Whom an event is for: the addressee of an emission or the target a listener names, its
// JSON form, and the rule that says which listeners receive which emissions.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <variant>

#include "config/json.h"

namespace corvane::events {

// JSON form { "kind": <variant name> } or, for the variants with a label,
// { "kind": <variant name>, "label": <label> }.
struct EventAddressee {
    enum class Kind { Any, AnyLabel, App, Window, Webview, WebviewWindow };

    Kind kind = Kind::Any;
    // The window or web view label; empty for Any and App.
    std::string label;

    static EventAddressee any() { return {Kind::Any, {}}; }
    static EventAddressee any_label(std::string label) {
        return {Kind::AnyLabel, std::move(label)};
    }
    static EventAddressee app() { return {Kind::App, {}}; }
    static EventAddressee window(std::string label) { return {Kind::Window, std::move(label)}; }
    static EventAddressee webview(std::string label) { return {Kind::Webview, std::move(label)}; }
    static EventAddressee webview_window(std::string label) {
        return {Kind::WebviewWindow, std::move(label)};
    }

    bool operator==(const EventAddressee&) const = default;
};

// The variant name of a kind, as in the JSON form.
std::string_view kind_name(EventAddressee::Kind kind);
// True for the kinds whose JSON form carries a label.
bool has_label(EventAddressee::Kind kind);

Json to_json(const EventAddressee& addressee);
// Reads the JSON form; the error is the message that follows the invalid-args prefix.
std::expected<EventAddressee, std::string> addressee_from_json(const Json& value);

// The addressee of the events the native side emits for the window with this label: only
// listeners that name that window itself (`Window` or `WebviewWindow`) receive them, next
// to `Any` listeners.
struct NativeWindow {
    std::string label;
    bool operator==(const NativeWindow&) const = default;
};

// Whom one emission is for.
using EmissionTarget = std::variant<EventAddressee, NativeWindow>;

// True when a listener registered with `listener` receives an emission for `emission`.
// Labels compare byte for byte.
bool listener_receives(const EventAddressee& listener, const EmissionTarget& emission);

} // namespace corvane::events
