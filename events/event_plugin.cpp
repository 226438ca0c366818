#include "events/event_plugin.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <expected>
#include <future>
#include <map>
#include <optional>
#include <utility>

#include "bridge/args.h"
#include "bridge/scripts/event_scripts.h"
#include "bridge/scripts/plugin_scripts.h"
#include "bridge/task_pool.h"
#include "events/event_addressee.h"
#include "events/event_name.h"
#include "events/listener_registry.h"
#include "events/window_events.h"

namespace corvane::events {
namespace {

using bridge::ArgResult;
using bridge::CommandCall;
using Outcome = std::expected<void, std::string>;

// What the commands, the window-event handler and the close-request handler share. Pool
// tasks and host handlers hold it, so it lives as long as the last of them.
struct EventService {
    explicit EventService(host::Runtime& runtime) : runtime(runtime) {}

    host::Runtime& runtime;
    ListenerRegistry registry;
    std::atomic<std::uint32_t> next_event_id{0}; // wraps at 2^32

    // Evaluates the emit script in every web view that has listeners for the emission,
    // with their ids in record order. Main thread.
    Outcome deliver(const Emission& emission) {
        if (!is_valid_event_name(emission.event)) {
            return std::unexpected(invalid_event_name_error(emission.event));
        }
        std::map<std::string, std::shared_ptr<host::Webview>, std::less<>> webviews;
        for (auto& webview : runtime.webviews()) {
            webviews.emplace(webview->label(), std::move(webview));
        }
        registry.visit_matches(emission.event, emission.target,
                               [&](const std::string& label, std::span<const std::uint32_t> ids) {
                                   auto webview = webviews.find(label);
                                   if (webview != webviews.end()) {
                                       webview->second->eval(page_scripts::emit_script(
                                           emission.event, emission.payload, ids));
                                   }
                               });
        return {};
    }

    // The window holds one web view, of its own label: drag events then reach every
    // listener of that label. Main thread.
    bool is_single_webview_window(const std::string& window_label) {
        int in_window = 0;
        bool same_label = false;
        for (const auto& webview : runtime.webviews()) {
            if (webview->window_label() == window_label) {
                ++in_window;
                same_label = webview->label() == window_label;
            }
        }
        return in_window == 1 && same_label;
    }

    void on_window_event(const host::WindowEvent& event) {
        if (event.kind == host::WindowEvent::Kind::DocumentReplaced) {
            registry.document_replaced(event.webview_label);
            return;
        }
        if (auto emission = emission_for(event, is_single_webview_window(event.window_label))) {
            (void)deliver(*emission);
        }
    }

    // A listener that names the window itself keeps it open; every listener of the event
    // receives it either way.
    bool on_close_requested(const std::string& window_label) {
        bool keep_open = registry.has_window_listener(kCloseRequestedEvent, window_label);
        (void)deliver(close_requested_emission(window_label));
        return keep_open;
    }
};

// Runs `work` on the main thread and gives its outcome to the waiting pool thread. Nothing
// when the event loop discarded the task without running it (the process is ending).
std::optional<Outcome> on_main_thread(host::Runtime& runtime, std::function<Outcome()> work) {
    auto guarded = [&work]() -> Outcome {
        try {
            return work();
        } catch (const std::exception& e) {
            // Never let an exception escape into the event loop; the page gets its text.
            return std::unexpected(std::string(e.what()));
        }
    };
    if (runtime.on_main_thread()) {
        return guarded();
    }
    // The posted task owns the promise: if the loop destroys the task unrun, the promise
    // breaks and the wait ends instead of hanging.
    auto promise = std::make_shared<std::promise<Outcome>>();
    std::future<Outcome> result = promise->get_future();
    runtime.post([promise = std::move(promise), guarded] { promise->set_value(guarded()); });
    try {
        return result.get();
    } catch (const std::future_error&) {
        return std::nullopt;
    }
}

// An event name argument: a string that obeys the name rule.
ArgResult<std::string> require_event_name(const CommandCall& call, std::string_view key) {
    auto name = bridge::require_string(call, key);
    if (name && !is_valid_event_name(*name)) {
        return std::unexpected(bridge::invalid_args(key, call.command, kEventNameRuleMessage));
    }
    return name;
}

ArgResult<EventAddressee> require_addressee(const CommandCall& call, std::string_view key) {
    auto value = bridge::require_value(call, key);
    if (!value) {
        return std::unexpected(value.error());
    }
    auto addressee = addressee_from_json(**value);
    if (!addressee) {
        return std::unexpected(bridge::invalid_args(key, call.command, addressee.error()));
    }
    return std::move(*addressee);
}

// The payload: absent and null both mean none, which travels as JSON null.
ArgResult<Json> optional_payload(const CommandCall& call) {
    auto value = bridge::optional_value(call, "payload");
    if (!value) {
        return std::unexpected(value.error());
    }
    return *value == nullptr ? Json(nullptr) : **value;
}

// The part of a call a pool task needs.
CommandCall detach(CommandCall& call) {
    CommandCall out;
    out.command = call.command;
    out.body = std::move(call.body);
    out.window_label = call.window_label;
    out.webview_label = call.webview_label;
    out.responder = call.responder;
    return out;
}

class EventPlugin final : public bridge::Plugin {
public:
    std::string_view name() const override { return "event"; }

    std::expected<void, std::string> initialize(bridge::PluginEnv& env) override {
        m_pool = &env.pool;
        m_service = std::make_shared<EventService>(env.runtime);
        env.runtime.set_window_event_handler([service = m_service](const host::WindowEvent& event) {
            service->on_window_event(event);
        });
        env.runtime.set_close_request_handler([service = m_service](const std::string& label) {
            return service->on_close_requested(label);
        });
        return {};
    }

    // Called by the bridge on the main thread; the work runs on the task pool.
    bool handle(CommandCall& call) override {
        if (!m_service) {
            return false; // not initialised: the application was never built
        }
        if (call.command == "listen") {
            // The document the call comes from, read now, while it is still the one shown.
            auto document = m_service->registry.document_of(call.webview_label);
            m_pool->spawn([service = m_service, call = detach(call), document] {
                listen(*service, call, document);
            });
        } else if (call.command == "unlisten") {
            m_pool->spawn([service = m_service, call = detach(call)] { unlisten(*service, call); });
        } else if (call.command == "emit" || call.command == "emit_to") {
            m_pool->spawn([service = m_service, call = detach(call)] { emit(*service, call); });
        } else {
            return false;
        }
        return true;
    }

    std::optional<bridge::PluginScript> page_script() const override {
        return bridge::PluginScript{std::string(page_scripts::event_plugin_script()), true};
    }

private:
    static void listen(EventService& service, const CommandCall& call,
                       ListenerRegistry::DocumentId document) {
        auto event = require_event_name(call, "event");
        if (!event) {
            return call.responder.reject(Json(event.error()));
        }
        auto target = require_addressee(call, "target");
        if (!target) {
            return call.responder.reject(Json(target.error()));
        }
        auto handler = bridge::require_u32(call, "handler");
        if (!handler) {
            return call.responder.reject(Json(handler.error()));
        }
        const std::uint32_t id = service.next_event_id.fetch_add(1);

        // The page's table entry first, then the native record: an emission never names an
        // id the page does not know yet.
        auto added = on_main_thread(service.runtime, [&]() -> Outcome {
            if (service.registry.document_of(call.webview_label) != document) {
                return std::unexpected("webview not found");
            }
            auto webview = service.runtime.webview(call.webview_label);
            if (!webview) {
                return std::unexpected("webview not found");
            }
            webview->eval(page_scripts::listen_script(*event, id, to_json(*target), *handler));
            service.registry.add(call.webview_label, document, *event, *target, id);
            return {};
        });
        if (!added) {
            return; // the process is ending
        }
        if (!*added) {
            return call.responder.reject(Json(added->error()));
        }
        call.responder.respond(Json(id));
    }

    static void unlisten(EventService& service, const CommandCall& call) {
        auto event = require_event_name(call, "event");
        if (!event) {
            return call.responder.reject(Json(event.error()));
        }
        auto id = bridge::require_u32(call, "eventId");
        if (!id) {
            return call.responder.reject(Json(id.error()));
        }
        // Only the calling web view's own listeners; an id without a record is no error.
        service.registry.remove(call.webview_label, *event, *id);
        call.responder.respond(nullptr);
    }

    static void emit(EventService& service, const CommandCall& call) {
        EmissionTarget target = EventAddressee::any();
        if (call.command == "emit_to") {
            auto addressee = require_addressee(call, "target");
            if (!addressee) {
                return call.responder.reject(Json(addressee.error()));
            }
            target = std::move(*addressee);
        }
        auto event = require_event_name(call, "event");
        if (!event) {
            return call.responder.reject(Json(event.error()));
        }
        auto payload = optional_payload(call);
        if (!payload) {
            return call.responder.reject(Json(payload.error()));
        }
        Emission emission{std::move(*event), std::move(target), std::move(*payload)};
        auto delivered = on_main_thread(service.runtime, [&] { return service.deliver(emission); });
        if (!delivered) {
            return; // the process is ending
        }
        if (!*delivered) {
            return call.responder.reject(Json(delivered->error()));
        }
        call.responder.respond(nullptr);
    }

    bridge::TaskPool* m_pool = nullptr;
    std::shared_ptr<EventService> m_service;
};

} // namespace

std::unique_ptr<bridge::Plugin> make_event_plugin() {
    return std::make_unique<EventPlugin>();
}

} // namespace corvane::events
