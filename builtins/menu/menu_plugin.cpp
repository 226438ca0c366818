/*
 * Implements the "menu" bridge plugin, which lets pages build trees of menu nodes, keep them in a
 * shared resource table, show them as window menu bars or popups, and get a message back when an
 * item is chosen. `handle` looks each command up in a fixed table and runs it on the main thread,
 * posting it there when it arrives on another thread. `make_new` and `create_default` build nodes
 * (through `build` and `item_from` for inline children), then `store` adds them all to the table
 * and registers each in a weak key map that `activated` uses. Structural changes go through
 * `refresh`, which resends whole bars, while state changes go through `update`, which resends one
 * entry. `initialize` must run before any command, since most paths use the runtime it stores.
 */
#include "builtins/menu/menu_plugin.h"

#include <functional>
#include <map>
#include <unordered_map>

#include "bridge/args.h"
#include "bridge/channel.h"
#include "builtins/image/image.h"
#include "builtins/menu/accelerator.h"
#include "builtins/menu/menu_node.h"
#include "config/app_context.h"

namespace corvane::builtins {
namespace {

using bridge::ArgResult;
using bridge::CommandCall;
using NodePtr = std::shared_ptr<MenuNode>;

// Named in the error messages for an unknown `kind`, both in `make_new` and for inline items.
constexpr std::string_view kKindList =
    "Menu, Submenu, MenuItem, CheckMenuItem, IconMenuItem, Predefined";

// A field of the `options` argument of `new` (or of an item given inline there).
class Options {
public:
    // Holds no ownership: the JSON object (which may be null, meaning no options) and the command
    // text must outlive this wrapper.
    Options(const Json* object, std::string_view command) : m_object(object), m_command(command) {}

    // The value of `field`, or null when it is absent or null.
    const Json* value(std::string_view field) const {
        if (m_object == nullptr) {
            return nullptr;
        }
        auto it = m_object->find(field);
        return it == m_object->end() || it->is_null() ? nullptr : &*it;
    }
    // Unlike `value`, this is true for a field set to null, which lets `build` treat
    // "accelerator": null as a request to clear the accelerator.
    bool has(std::string_view field) const {
        return m_object != nullptr && m_object->contains(field);
    }

    // Gives three outcomes: an empty optional when the field is absent or null, an error when it
    // is not a string, or the string itself.
    ArgResult<std::optional<std::string>> string(std::string_view field) const {
        const Json* v = value(field);
        if (v == nullptr) {
            return std::nullopt;
        }
        if (!v->is_string()) {
            return std::unexpected(error(field, bridge::invalid_type(*v, "a string")));
        }
        return v->get<std::string>();
    }
    // Follows the same three outcomes as `string`, for booleans.
    ArgResult<std::optional<bool>> boolean(std::string_view field) const {
        const Json* v = value(field);
        if (v == nullptr) {
            return std::nullopt;
        }
        if (!v->is_boolean()) {
            return std::unexpected(error(field, bridge::invalid_type(*v, "a boolean")));
        }
        return v->get<bool>();
    }
    // Puts the field name in front of the inner message and reports it under the `options`
    // argument of the command, e.g. "field `id`: ..." for `new`.
    std::string error(std::string_view field, std::string_view inner) const {
        return bridge::invalid_args("options", m_command,
                                    "field `" + std::string(field) + "`: " + std::string(inner));
    }

private:
    const Json* m_object;
    std::string_view m_command;
};

// A rid given as an unsigned 32-bit number.
std::optional<ResourceId> as_rid(const Json& value) {
    // The signed branch requires a value of at least zero before the unsigned read, so -1 cannot
    // become a huge number; non-integers and values above 0xFFFFFFFF, such as 4294967296, give an
    // empty optional.
    if (value.is_number_unsigned() ||
        (value.is_number_integer() && value.get<std::int64_t>() >= 0)) {
        auto n = value.get<std::uint64_t>();
        if (n <= 0xFFFFFFFFu) {
            return static_cast<ResourceId>(n);
        }
    }
    return std::nullopt;
}

// Keeps the menu model: the table owns the nodes by rid, while the plugin tracks which root each
// window shows and which node each activation key belongs to.
class MenuPlugin final : public bridge::Plugin {
public:
    explicit MenuPlugin(std::shared_ptr<ResourceTable> table) : m_table(std::move(table)) {}

    std::string_view name() const override { return "menu"; }

    // The activation handler captures `this`, so the runtime's activations go to `activated` for
    // as long as the plugin is registered.
    std::expected<void, std::string> initialize(bridge::PluginEnv& env) override {
        m_runtime = &env.runtime;
        m_context = &env.context;
        env.runtime.set_menu_activation_handler(
            [this](const std::string& window_label, std::uint64_t key) {
                activated(window_label, key);
            });
        return {};
    }

    // Returns false only for command names it does not know; for any known command it returns true
    // even when the answer is sent later.
    bool handle(CommandCall& call) override {
        static const std::unordered_map<std::string_view, void (MenuPlugin::*)(CommandCall&)>
            kCommands = {
                {"new", &MenuPlugin::make_new},
                {"append", &MenuPlugin::append},
                {"prepend", &MenuPlugin::prepend},
                {"insert", &MenuPlugin::insert},
                {"remove", &MenuPlugin::remove},
                {"remove_at", &MenuPlugin::remove_at},
                {"items", &MenuPlugin::items},
                {"get", &MenuPlugin::get},
                {"popup", &MenuPlugin::popup},
                {"create_default", &MenuPlugin::create_default},
                {"set_as_app_menu", &MenuPlugin::set_as_app_menu},
                {"set_as_window_menu", &MenuPlugin::set_as_window_menu},
                {"set_as_windows_menu_for_nsapp", &MenuPlugin::nothing_here},
                {"set_as_help_menu_for_nsapp", &MenuPlugin::nothing_here},
                {"text", &MenuPlugin::text},
                {"set_text", &MenuPlugin::set_text},
                {"is_enabled", &MenuPlugin::is_enabled},
                {"set_enabled", &MenuPlugin::set_enabled},
                {"set_accelerator", &MenuPlugin::set_accelerator},
                {"is_checked", &MenuPlugin::is_checked},
                {"set_checked", &MenuPlugin::set_checked},
                {"set_icon", &MenuPlugin::set_icon},
            };
        // Two commands share `nothing_here`, so the table has more entries than handler methods.
        auto it = kCommands.find(call.command);
        if (it == kCommands.end()) {
            return false;
        }
        auto method = it->second;
        // After the move `call` is empty here, which is why the posted task owns it and this path
        // returns at once; with no runtime yet, the command runs in place.
        if (m_runtime != nullptr && !m_runtime->on_main_thread()) {
            // The model and the windows belong to the main thread.
            m_runtime->post(
                [this, method, moved = std::move(call)]() mutable { (this->*method)(moved); });
            return true;
        }
        (this->*method)(call);
        return true;
    }

private:
    // Answers the call with the message as a JSON string; command methods return right after
    // calling this.
    static void reject(const CommandCall& call, std::string text) {
        call.responder.reject(Json(std::move(text)));
    }

    // Example: `is_checked` on a Submenu node gives "`is_checked` does not apply to a Submenu",
    // wrapped by `menu_error`.
    static std::string wrong_kind(const CommandCall& call, const MenuNode& node) {
        return menu_error("`" + call.command + "` does not apply to a " +
                          std::string(menu_kind_name(node.kind())));
    }

    // The node a call names under `key`; on failure the call is answered.
    std::optional<NodePtr> lookup(const CommandCall& call, std::string_view key = "rid") const {
        // Fails when the argument is missing or not a 32-bit unsigned number, and again when the
        // table holds no MenuNode under that rid; both cases are answered here, so callers just
        // return.
        auto rid = bridge::require_u32(call, key);
        if (!rid) {
            reject(call, rid.error());
            return std::nullopt;
        }
        auto node = m_table->get<MenuNode>(*rid);
        if (!node) {
            reject(call, node.error());
            return std::nullopt;
        }
        return *node;
    }

    // How a reply names a node: {rid, id, kind}. A node whose id was closed while a menu
    // still holds it is handed out again under a new id.
    Json handle_of(const NodePtr& node) {
        // Compares object identity, not only presence: if the rid was closed or now names another
        // node, the node is added again and takes the new rid; if that add fails, the old rid is
        // still reported.
        auto current = m_table->get<MenuNode>(node->rid);
        if (!current || current->get() != node.get()) {
            if (auto rid = m_table->add(node)) {
                node->rid = *rid;
            }
        }
        // The kind is sent as its name, the same text accepted by `kind` in `new`.
        return Json{{"rid", node->rid}, {"id", node->id}, {"kind", menu_kind_name(node->kind())}};
    }

    // Stores new nodes in the table, all at once, and gives the ones without an id of
    // their own their resource id as id.
    std::expected<void, std::string> store(const std::vector<std::pair<NodePtr, bool>>& created) {
        // Nodes are added in the order `build` recorded them, parents before their inline
        // children; an id-less node gets its rid as text, e.g. rid 17 gives id "17".
        for (const auto& [node, has_id] : created) {
            auto rid = m_table->add(node);
            if (!rid) {
                return std::unexpected(rid.error());
            }
            node->rid = *rid;
            if (!has_id) {
                node->id = std::to_string(*rid);
            }
            remember(node);
        }
        return {};
    }

    // Entries are weak, so this map never keeps a node alive; an entry with the same key is
    // overwritten.
    void remember(const NodePtr& node) {
        // Forget nodes that are gone whenever the map doubles, so it stays near the live set.
        if (m_by_key.size() >= m_sweep_at) {
            std::erase_if(m_by_key, [](const auto& entry) { return entry.second.expired(); });
            m_sweep_at = std::max<std::size_t>(64, m_by_key.size() * 2);
        }
        m_by_key[node->key()] = node;
    }

    // Fails when the rid names no Image; on success the pixels sit in a shared immutable buffer
    // together with the image's width and height.
    std::expected<host::MenuIcon, std::string> icon_of(ResourceId rid) const {
        auto image = m_table->get<Image>(rid);
        if (!image) {
            return std::unexpected(image.error());
        }
        return host::MenuIcon{(*image)->width(), (*image)->height(),
                              std::make_shared<const std::vector<std::uint8_t>>((*image)->rgba())};
    }

    // Without an app context the metadata stays empty, so an About item keeps its plain predefined
    // text.
    host::AboutMetadata default_about() const {
        host::AboutMetadata about;
        if (m_context != nullptr) {
            about.name = m_context->settings.product_name;
            about.version = m_context->settings.version;
        }
        return about;
    }

    // Starts from the defaults, so fields the page leaves out keep the product name and version;
    // errors are reported under the outer `item` field.
    std::expected<host::AboutMetadata, std::string> read_about(const Json& value,
                                                               const Options& options) const {
        host::AboutMetadata about = default_about();
        if (value.is_null()) {
            return about;
        }
        if (!value.is_object()) {
            return std::unexpected(options.error("item", bridge::invalid_type(value, "a map")));
        }
        Options fields(&value, "");
        // Each of the five text fields is optional and a null one is skipped like an absent one; a
        // present field must be a string and replaces the default.
        for (auto [name, slot] :
             {std::pair{"name", &about.name}, std::pair{"version", &about.version},
              std::pair{"comments", &about.comments}, std::pair{"copyright", &about.copyright},
              std::pair{"website", &about.website}}) {
            const Json* v = fields.value(name);
            if (v == nullptr) {
                continue;
            }
            if (!v->is_string()) {
                return std::unexpected(
                    options.error("item", "About `" + std::string(name) +
                                              "`: " + bridge::invalid_type(*v, "a string")));
            }
            *slot = v->get<std::string>();
        }
        // The dialog shows the website as a link the user may follow: only web addresses,
        // as pages may open no other kind of address either.
        if (about.website && !about.website->starts_with("https://") &&
            !about.website->starts_with("http://")) {
            return std::unexpected(
                options.error("item", "About `website` must be an http or https address"));
        }
        // Must be a sequence of strings; an empty sequence leaves the list of authors empty.
        if (const Json* authors = fields.value("authors")) {
            if (!authors->is_array()) {
                return std::unexpected(options.error(
                    "item", "About `authors`: " + bridge::invalid_type(*authors, "a sequence")));
            }
            for (const Json& author : *authors) {
                if (!author.is_string()) {
                    return std::unexpected(options.error(
                        "item", "About `authors`: " + bridge::invalid_type(author, "a string")));
                }
                about.authors.push_back(author.get<std::string>());
            }
        }
        return about;
    }

    // Keeps the text and the parsed form together: an empty optional clears both, and a parse
    // failure leaves the node as it was.
    std::expected<void, std::string> set_accelerator_text(MenuNode& node,
                                                          std::optional<std::string> text) const {
        if (!text) {
            node.accelerator_text.reset();
            node.accelerator.reset();
            return {};
        }
        auto parsed = parse_accelerator(*text);
        if (!parsed) {
            return std::unexpected(
                menu_error("invalid accelerator `" + *text + "`: " + parsed.error()));
        }
        node.accelerator_text = std::move(text);
        node.accelerator = std::move(*parsed);
        return {};
    }

    // Builds a node of `kind` from `options` (an object, or null), with its inline items;
    // every node made is added to `created` (with whether it has an id of its own).
    std::expected<NodePtr, std::string> build(MenuKind kind, const Json* options_json,
                                              const std::optional<bridge::Channel>& handler,
                                              const std::string& command,
                                              std::vector<std::pair<NodePtr, bool>>& created,
                                              int depth = 0) const {
        // Null options are allowed and give a node with every default.
        if (options_json != nullptr && !options_json->is_object()) {
            return std::unexpected(bridge::invalid_args(
                "options", command, bridge::invalid_type(*options_json, "a map")));
        }
        Options options(options_json, command);
        auto id = options.string("id");
        if (!id) {
            return std::unexpected(id.error());
        }
        // An empty id is only temporary: `store` replaces it with the rid when `has_id` is false.
        auto node = std::make_shared<MenuNode>(kind, id->value_or(""));
        // Recorded before anything is checked; when a later step fails, `make_new` returns before
        // `store`, so none of these nodes reach the table.
        created.emplace_back(node, id->has_value());

        // `item` is either a name or a one-key map {"About": {...}} carrying About metadata, e.g.
        // {"About": {"name": "X"}} gives the text "About X".
        if (kind == MenuKind::Predefined) {
            const Json* item = options.value("item");
            if (item == nullptr) {
                return std::unexpected(options.error("item", "a Predefined item needs `item`"));
            }
            std::string name;
            const Json* about = nullptr;
            if (item->is_string()) {
                name = item->get<std::string>();
            } else if (item->is_object() && item->size() == 1 && item->contains("About")) {
                name = "About";
                about = &(*item)["About"];
            } else {
                return std::unexpected(
                    options.error("item", bridge::invalid_type(*item, "a predefined item name")));
            }
            auto action = parse_predefined(name);
            if (!action) {
                return std::unexpected(
                    options.error("item", "unknown predefined item `" + name + "`"));
            }
            node->action = *action;
            node->text = predefined_text(*action);
            // Only About reads metadata; the text takes the name even when it came from the
            // defaults.
            if (*action == host::PredefinedMenuAction::About) {
                auto metadata = read_about(about != nullptr ? *about : Json(), options);
                if (!metadata) {
                    return std::unexpected(metadata.error());
                }
                if (metadata->name) {
                    node->text = "About " + *metadata->name;
                }
                node->about = std::move(*metadata);
            }
            // The predefined shortcut is built in, so its parse result is ignored; an
            // `accelerator` option handled below can still replace or clear it.
            if (auto accel = predefined_accelerator(*action); accel) {
                (void)set_accelerator_text(*node, accel);
            }
        }
        // Runs after the Predefined step, so an explicit `text` replaces the predefined label.
        if (node->has_text()) {
            auto text = options.string("text");
            if (!text) {
                return std::unexpected(text.error());
            }
            if (*text) {
                node->text = std::move(**text);
            }
        }
        if (node->has_enabled()) {
            auto enabled = options.boolean("enabled");
            if (!enabled) {
                return std::unexpected(enabled.error());
            }
            // Enabled is on unless the options say otherwise.
            node->enabled = enabled->value_or(true);
        }
        if (kind == MenuKind::Check) {
            auto checked = options.boolean("checked");
            if (!checked) {
                return std::unexpected(checked.error());
            }
            node->checked = checked->value_or(false);
        }
        // Uses `has` rather than `value`: "accelerator": null reaches `set_accelerator_text` as an
        // empty optional and removes any shortcut, including a predefined one.
        if (node->has_accelerator() && options.has("accelerator")) {
            auto accel = options.string("accelerator");
            if (!accel) {
                return std::unexpected(accel.error());
            }
            if (auto set = set_accelerator_text(*node, *accel); !set) {
                return std::unexpected(set.error());
            }
        }
        // The icon is the rid of an Image resource, copied now; later changes to that image do not
        // reach this node.
        if (kind == MenuKind::Icon) {
            if (const Json* icon = options.value("icon")) {
                auto rid = as_rid(*icon);
                if (!rid) {
                    return std::unexpected(
                        options.error("icon", bridge::invalid_type(*icon, "a resource id")));
                }
                auto pixels = icon_of(*rid);
                if (!pixels) {
                    return std::unexpected(pixels.error());
                }
                node->icon = std::move(*pixels);
            }
        }
        // Only these kinds get the handler, and inline children receive the same channel, so one
        // handler hears every item made by a single `new` call.
        if (kind == MenuKind::Item || kind == MenuKind::Check || kind == MenuKind::Icon) {
            node->handler = handler;
        }
        // Children are resolved in full first and inserted in one call at position 0 of the still
        // empty node, which keeps their given order; `insert` may still reject them.
        if (node->holds_items()) {
            if (const Json* items = options.value("items")) {
                if (!items->is_array()) {
                    return std::unexpected(
                        options.error("items", bridge::invalid_type(*items, "a sequence")));
                }
                std::vector<NodePtr> children;
                for (const Json& item : *items) {
                    auto child = item_from(item, handler, command, created, depth, options);
                    if (!child) {
                        return std::unexpected(child.error());
                    }
                    children.push_back(std::move(*child));
                }
                if (auto put = node->insert(0, std::move(children)); !put) {
                    return std::unexpected(put.error());
                }
            }
        }
        return node;
    }

    // One element of an `items` list: an existing node's rid, [rid, kind], or an inline
    // object with a `kind` and the options of that kind.
    std::expected<NodePtr, std::string> item_from(const Json& item,
                                                  const std::optional<bridge::Channel>& handler,
                                                  const std::string& command,
                                                  std::vector<std::pair<NodePtr, bool>>& created,
                                                  int depth, const Options& options) const {
        // Only a map makes a new node; any other value must name an existing node.
        if (item.is_object()) {
            // Inline items nest as deep as pages build menus, not without end.
            if (depth >= 32) {
                return std::unexpected(menu_error("menus nest more than 32 levels deep"));
            }
            auto kind_value = item.find("kind");
            if (kind_value == item.end() || !kind_value->is_string()) {
                return std::unexpected(options.error("items", "an inline item needs a `kind`"));
            }
            auto kind = parse_menu_kind(kind_value->get<std::string>());
            if (!kind) {
                return std::unexpected(
                    options.error("items", "unknown menu kind `" + kind_value->get<std::string>() +
                                               "`, expected one of " + std::string(kKindList)));
            }
            return build(*kind, &item, handler, command, created, depth + 1);
        }
        // The type error reports the whole item under `items` of the options.
        return node_from(item, [&](const Json& v) {
            return options.error("items", bridge::invalid_type(v, "a resource id"));
        });
    }

    // An existing node named by a rid or by [rid, kind].
    std::expected<NodePtr, std::string>
    node_from(const Json& item, const std::function<std::string(const Json&)>& type_error) const {
        // Only the first element of an array is read as the rid and the rest is ignored; an empty
        // array goes to `as_rid` whole and fails.
        const Json& rid_value = item.is_array() && !item.empty() ? item.front() : item;
        auto rid = as_rid(rid_value);
        if (!rid) {
            return std::unexpected(type_error(item));
        }
        auto node = m_table->get<MenuNode>(*rid);
        if (!node) {
            return std::unexpected(node.error());
        }
        return *node;
    }

    // What a window shows as its bar: its own menu, else the application's.
    NodePtr shown_root(const std::string& label) const {
        // May return null when the window has no menu of its own and no application menu is set,
        // so callers check the root.
        auto it = m_window_menus.find(label);
        return it != m_window_menus.end() ? it->second : m_app_menu;
    }

    // Used by `put_items`, `popup` and `lookup_menu`.
    static std::string too_many_items() {
        return menu_error("a shown menu holds at most " + std::to_string(kMaxShownItems) +
                          " items in all");
    }

    // Whether every bar that holds `node` stays within kMaxShownItems.
    bool shown_bars_fit(const MenuNode& node) const {
        for (const std::string& label : m_runtime->window_labels()) {
            NodePtr root = shown_root(label);
            if (root && root->reaches(node) && root->shown_items() > kMaxShownItems) {
                return false;
            }
        }
        return true;
    }

    // Shows a changed structure in every window whose bar holds `node`.
    void refresh(const MenuNode& node) {
        // Sends each affected window the full entry list of its root, so a root shared by several
        // windows is rebuilt once per window.
        for (const std::string& label : m_runtime->window_labels()) {
            NodePtr root = shown_root(label);
            if (root && root->reaches(node)) {
                if (auto window = m_runtime->window(label)) {
                    window->set_menu(root->item_entries());
                }
            }
        }
    }

    // Shows a changed item state at once, wherever the item is shown (bars and popups).
    void update(const MenuNode& node) {
        // The entry is taken from the node's current state, so callers change the node first and
        // then call this; it goes to every window, not only those whose bar reaches the node.
        host::MenuEntry entry = node.entry();
        for (const std::string& label : m_runtime->window_labels()) {
            if (auto window = m_runtime->window(label)) {
                window->update_menu_entry(entry);
            }
        }
    }

    void activated(const std::string& /*window_label*/, std::uint64_t key) {
        // A key with no entry, or one whose node is gone, is ignored.
        auto it = m_by_key.find(key);
        NodePtr node = it != m_by_key.end() ? it->second.lock() : nullptr;
        if (!node) {
            return;
        }
        // A check item flips itself and shows the new state before the page hears of the click, so
        // the handler sees the toggled state if it asks.
        if (node->kind() == MenuKind::Check) {
            node->checked = !node->checked;
            update(*node);
        }
        // The handler receives only the node's id; the send result is ignored.
        if (node->handler) {
            (void)node->handler->send(Json(node->id));
        }
    }

    // The window a call names under `window`, or the calling page's window.
    std::shared_ptr<host::Window> target_window(const CommandCall& call, std::string& label) {
        // A missing `window` means the caller's own window; the label goes back through `label`
        // for `set_as_window_menu`.
        auto named = bridge::optional_string(call, "window");
        if (!named) {
            reject(call, named.error());
            return nullptr;
        }
        label = named->value_or(call.window_label);
        auto window = m_runtime->window(label);
        if (!window) {
            // Both failure paths answer the call and return null, so callers just return.
            reject(call, "window not found");
        }
        return window;
    }

    // --- commands ---

    void make_new(CommandCall& call) {
        auto kind_text = bridge::require_string(call, "kind");
        if (!kind_text) {
            return reject(call, kind_text.error());
        }
        auto kind = parse_menu_kind(*kind_text);
        if (!kind) {
            return reject(call,
                          bridge::invalid_args("kind", call.command,
                                               "unknown menu kind `" + *kind_text +
                                                   "`, expected one of " + std::string(kKindList)));
        }
        auto options = bridge::optional_value(call, "options");
        if (!options) {
            return reject(call, options.error());
        }
        std::optional<bridge::Channel> handler;
        // A handler given as null counts as none, so no channel is opened.
        if (auto given = bridge::optional_value(call, "handler");
            given && *given != nullptr && !(*given)->is_null()) {
            auto channel = bridge::Channel::from_arg(call, "handler");
            if (!channel) {
                return reject(call, channel.error());
            }
            handler = std::move(*channel);
        }
        std::vector<std::pair<NodePtr, bool>> created;
        // The whole tree is built and checked before anything is stored, so an error anywhere in
        // it stores nothing.
        auto node = build(*kind, *options, handler, call.command, created);
        if (!node) {
            return reject(call, node.error());
        }
        if (auto stored = store(created); !stored) {
            return reject(call, stored.error());
        }
        call.responder.respond(Json::array({(*node)->rid, (*node)->id}));
    }

    // `at_start` is 0 for `prepend`; it is empty for `append`, which puts items at the end, and
    // for `insert`, which reads `position`.
    void put_items(CommandCall& call, std::optional<std::size_t> at_start) {
        auto node = lookup(call);
        if (!node) {
            return;
        }
        auto list = bridge::require_value(call, "items");
        if (!list) {
            return reject(call, list.error());
        }
        if (!(*list)->is_array()) {
            return reject(call, bridge::invalid_args("items", call.command,
                                                     bridge::invalid_type(**list, "a sequence")));
        }
        std::vector<NodePtr> items;
        // Every rid is resolved before the tree changes, so one bad item leaves the node
        // untouched.
        for (const Json& item : **list) {
            auto child = node_from(item, [&](const Json& v) {
                return bridge::invalid_args("items", call.command,
                                            bridge::invalid_type(v, "a resource id"));
            });
            if (!child) {
                return reject(call, child.error());
            }
            items.push_back(std::move(*child));
        }
        std::size_t position = (*node)->items().size();
        if (at_start) {
            position = *at_start;
        } else if (call.command == "insert") {
            // Only `insert` reads `position`; for the other two commands the argument is not
            // looked at.
            auto given = bridge::require_u32(call, "position");
            if (!given) {
                return reject(call, given.error());
            }
            position = *given;
        }
        // Taken before `items` is moved into the node, since the undo below needs it.
        const std::size_t count = items.size();
        if (auto put = (*node)->insert(position, std::move(items)); !put) {
            return reject(call, put.error());
        }
        // Undo is done by removing at the same index `count` times: inserting 3 items at position
        // 2 and overflowing removes index 2 three times, which drops exactly those items.
        if (!shown_bars_fit(**node)) {
            for (std::size_t i = 0; i < count; ++i) {
                (void)(*node)->remove_at(position);
            }
            return reject(call, too_many_items());
        }
        refresh(**node);
        call.responder.respond(nullptr);
    }

    void append(CommandCall& call) { put_items(call, std::nullopt); }
    void prepend(CommandCall& call) { put_items(call, 0); }
    // Shares `append`'s argument, but `put_items` tells them apart by the command name and reads
    // `position` for this one.
    void insert(CommandCall& call) { put_items(call, std::nullopt); }

    // Both `rid` (the parent) and `item` (the child) must name MenuNodes in the table.
    void remove(CommandCall& call) {
        auto node = lookup(call);
        if (!node) {
            return;
        }
        auto item = lookup(call, "item");
        if (!item) {
            return;
        }
        if (auto removed = (*node)->remove(**item); !removed) {
            return reject(call, removed.error());
        }
        refresh(**node);
        call.responder.respond(nullptr);
    }

    void remove_at(CommandCall& call) {
        auto node = lookup(call);
        if (!node) {
            return;
        }
        auto position = bridge::require_u32(call, "position");
        if (!position) {
            return reject(call, position.error());
        }
        // The removed node keeps living as long as the reply or the table holds it.
        auto removed = (*node)->remove_at(*position);
        if (!removed) {
            return reject(call, removed.error());
        }
        refresh(**node);
        // Answered with a handle, so a removed node whose rid was closed is put back in the table
        // under a new rid.
        call.responder.respond(handle_of(*removed));
    }

    // Lists only the direct children, each as a handle.
    void items(CommandCall& call) {
        auto node = lookup(call);
        if (!node) {
            return;
        }
        if (!(*node)->holds_items()) {
            return reject(call, wrong_kind(call, **node));
        }
        Json out = Json::array();
        for (const NodePtr& item : (*node)->items()) {
            out.push_back(handle_of(item));
        }
        call.responder.respond(std::move(out));
    }

    // Answers null when no node with that id is found.
    void get(CommandCall& call) {
        auto node = lookup(call);
        if (!node) {
            return;
        }
        auto id = bridge::require_string(call, "id");
        if (!id) {
            return reject(call, id.error());
        }
        if (!(*node)->holds_items()) {
            return reject(call, wrong_kind(call, **node));
        }
        NodePtr found = (*node)->find(*id);
        call.responder.respond(found ? handle_of(found) : Json(nullptr));
    }

    // `at` is optional; absent or null leaves the place to the host.
    void popup(CommandCall& call) {
        auto node = lookup(call);
        if (!node) {
            return;
        }
        if (!(*node)->holds_items()) {
            return reject(call, wrong_kind(call, **node));
        }
        auto at = bridge::optional_value(call, "at");
        if (!at) {
            return reject(call, at.error());
        }
        std::optional<host::MenuPosition> position;
        if (*at != nullptr && !(*at)->is_null()) {
            const Json& v = **at;
            // Both `x` and `y` must be present and numbers; anything else, e.g. {"x": 1}, is
            // rejected.
            if (!v.is_object() || !v.contains("x") || !v.contains("y") || !v["x"].is_number() ||
                !v["y"].is_number()) {
                return reject(call, bridge::invalid_args("at", call.command,
                                                         "expected a map with the numbers `x` "
                                                         "and `y`"));
            }
            position = host::MenuPosition{v["x"].get<double>(), v["y"].get<double>()};
        }
        // Checked before the window is looked up, so an oversized menu is rejected even for a
        // missing window.
        if ((*node)->shown_items() > kMaxShownItems) {
            return reject(call, too_many_items());
        }
        std::string label;
        auto window = target_window(call, label);
        if (!window) {
            return;
        }
        window->popup_menu((*node)->item_entries(), position);
        call.responder.respond(nullptr);
    }

    // Builds a fixed bar of File, Edit, View, Window and Help submenus made of predefined items,
    // stores it, and answers [rid, id] like `new`.
    void create_default(CommandCall& call) {
        using host::PredefinedMenuAction;
        std::vector<std::pair<NodePtr, bool>> created;
        // Every node made here has no id of its own, so `store` gives each its rid as id.
        auto make = [&](MenuKind kind, std::string text) {
            auto node = std::make_shared<MenuNode>(kind, "");
            node->text = std::move(text);
            created.emplace_back(node, false);
            return node;
        };
        // Each call makes a distinct node, so the two separators in Edit and the two Close Window
        // items are separate nodes with separate rids.
        auto predefined = [&](PredefinedMenuAction action) {
            auto node = make(MenuKind::Predefined, predefined_text(action));
            node->action = action;
            if (auto accel = predefined_accelerator(action)) {
                (void)set_accelerator_text(*node, accel);
            }
            if (action == PredefinedMenuAction::About) {
                node->about = default_about();
                if (node->about->name) {
                    node->text = "About " + *node->about->name;
                }
            }
            return node;
        };
        auto submenu = [&](std::string text, std::initializer_list<PredefinedMenuAction> actions) {
            auto node = make(MenuKind::Submenu, std::move(text));
            std::vector<NodePtr> items;
            for (PredefinedMenuAction action : actions) {
                items.push_back(predefined(action));
            }
            (void)node->insert(0, std::move(items));
            return node;
        };
        // Made before the submenus are evaluated, so the top menu is the first node stored; insert
        // results are ignored since the structure is fixed.
        auto menu = make(MenuKind::Menu, "");
        (void)menu->insert(
            0,
            {
                submenu("&File", {PredefinedMenuAction::CloseWindow, PredefinedMenuAction::Quit}),
                submenu("&Edit",
                        {PredefinedMenuAction::Undo, PredefinedMenuAction::Redo,
                         PredefinedMenuAction::Separator, PredefinedMenuAction::Cut,
                         PredefinedMenuAction::Copy, PredefinedMenuAction::Paste,
                         PredefinedMenuAction::Separator, PredefinedMenuAction::SelectAll}),
                submenu("&View", {PredefinedMenuAction::Fullscreen}),
                submenu("&Window",
                        {PredefinedMenuAction::Minimize, PredefinedMenuAction::Maximize,
                         PredefinedMenuAction::Separator, PredefinedMenuAction::CloseWindow}),
                submenu("&Help", {PredefinedMenuAction::About}),
            });
        if (auto stored = store(created); !stored) {
            return reject(call, stored.error());
        }
        call.responder.respond(Json::array({menu->rid, menu->id}));
    }

    // The node a call names, which must be a Menu; on failure the call is answered.
    std::optional<NodePtr> lookup_menu(const CommandCall& call) const {
        // A failed lookup has already been answered and passes through as an empty optional.
        auto node = lookup(call);
        if (node && (*node)->kind() != MenuKind::Menu) {
            reject(call, wrong_kind(call, **node));
            return std::nullopt;
        }
        // The limit is checked here because both callers show the menu at once.
        if (node && (*node)->shown_items() > kMaxShownItems) {
            reject(call, too_many_items());
            return std::nullopt;
        }
        return node;
    }

    // Answers with the previous application menu, or null when none was set.
    void set_as_app_menu(CommandCall& call) {
        auto node = lookup_menu(call);
        if (!node) {
            return;
        }
        NodePtr previous = std::exchange(m_app_menu, *node);
        // Windows with their own menu keep it; only the others show the new application menu.
        for (const std::string& label : m_runtime->window_labels()) {
            if (m_window_menus.contains(label)) {
                continue;
            }
            if (auto window = m_runtime->window(label)) {
                window->set_menu(m_app_menu->item_entries());
            }
        }
        call.responder.respond(previous ? handle_of(previous) : Json(nullptr));
    }

    // Answers with whatever the window showed before, which is its own menu or, failing that, the
    // application menu.
    void set_as_window_menu(CommandCall& call) {
        auto node = lookup_menu(call);
        if (!node) {
            return;
        }
        std::string label;
        auto window = target_window(call, label);
        if (!window) {
            return;
        }
        // Read before the assignment below, or it would always return the new menu.
        NodePtr previous = shown_root(label);
        m_window_menus[label] = *node;
        window->set_menu((*node)->item_entries());
        call.responder.respond(previous ? handle_of(previous) : Json(nullptr));
    }

    // Window and help menus of another desktop's application menu: nothing to do here.
    void nothing_here(CommandCall& call) {
        // Only checks that the rid names a Submenu, then answers null.
        auto node = lookup(call);
        if (!node) {
            return;
        }
        if ((*node)->kind() != MenuKind::Submenu) {
            return reject(call, wrong_kind(call, **node));
        }
        call.responder.respond(nullptr);
    }

    // The node a call names, when `applies` holds for it; on failure the call is answered.
    std::optional<NodePtr> lookup_for(const CommandCall& call,
                                      const std::function<bool(const MenuNode&)>& applies) const {
        auto node = lookup(call);
        if (node && !applies(**node)) {
            reject(call, wrong_kind(call, **node));
            return std::nullopt;
        }
        return node;
    }

    void text(CommandCall& call) {
        if (auto node = lookup_for(call, [](const MenuNode& n) { return n.has_text(); })) {
            call.responder.respond((*node)->text);
        }
    }

    void set_text(CommandCall& call) {
        auto node = lookup_for(call, [](const MenuNode& n) { return n.has_text(); });
        if (!node) {
            return;
        }
        // `text` is required; an empty string is stored as it is.
        auto text = bridge::require_string(call, "text");
        if (!text) {
            return reject(call, text.error());
        }
        (*node)->text = std::move(*text);
        update(**node);
        call.responder.respond(nullptr);
    }

    void is_enabled(CommandCall& call) {
        if (auto node = lookup_for(call, [](const MenuNode& n) { return n.has_enabled(); })) {
            call.responder.respond((*node)->enabled);
        }
    }

    void set_enabled(CommandCall& call) {
        auto node = lookup_for(call, [](const MenuNode& n) { return n.has_enabled(); });
        if (!node) {
            return;
        }
        auto enabled = bridge::require_bool(call, "enabled");
        if (!enabled) {
            return reject(call, enabled.error());
        }
        (*node)->enabled = *enabled;
        update(**node);
        call.responder.respond(nullptr);
    }

    void set_accelerator(CommandCall& call) {
        auto node = lookup_for(call, [](const MenuNode& n) { return n.has_accelerator(); });
        if (!node) {
            return;
        }
        // An absent or null `accelerator` clears the shortcut; a text that does not parse leaves
        // the old one.
        auto accel = bridge::optional_string(call, "accelerator");
        if (!accel) {
            return reject(call, accel.error());
        }
        if (auto set = set_accelerator_text(**node, std::move(*accel)); !set) {
            return reject(call, set.error());
        }
        update(**node);
        call.responder.respond(nullptr);
    }

    void is_checked(CommandCall& call) {
        if (auto node =
                lookup_for(call, [](const MenuNode& n) { return n.kind() == MenuKind::Check; })) {
            call.responder.respond((*node)->checked);
        }
    }

    void set_checked(CommandCall& call) {
        auto node = lookup_for(call, [](const MenuNode& n) { return n.kind() == MenuKind::Check; });
        if (!node) {
            return;
        }
        // Sets the state without sending anything to the handler, which `activated` only does on a
        // click.
        auto checked = bridge::require_bool(call, "checked");
        if (!checked) {
            return reject(call, checked.error());
        }
        (*node)->checked = *checked;
        update(**node);
        call.responder.respond(nullptr);
    }

    void set_icon(CommandCall& call) {
        auto node = lookup_for(call, [](const MenuNode& n) { return n.kind() == MenuKind::Icon; });
        if (!node) {
            return;
        }
        auto icon = bridge::optional_value(call, "icon");
        if (!icon) {
            return reject(call, icon.error());
        }
        // An absent or null `icon` removes the icon; otherwise it must be the rid of an Image.
        if (*icon == nullptr || (*icon)->is_null()) {
            (*node)->icon.reset();
        } else {
            auto rid = as_rid(**icon);
            if (!rid) {
                return reject(call,
                              bridge::invalid_args("icon", call.command,
                                                   bridge::invalid_type(**icon, "a resource id")));
            }
            auto pixels = icon_of(*rid);
            if (!pixels) {
                return reject(call, pixels.error());
            }
            (*node)->icon = std::move(*pixels);
        }
        update(**node);
        call.responder.respond(nullptr);
    }

    // Shared with the other builtins: rids handed out here name entries in this table.
    const std::shared_ptr<ResourceTable> m_table;
    // Set by initialize(), before any call; they outlive the plugin.
    host::Runtime* m_runtime = nullptr;
    const config::AppContext* m_context = nullptr;

    // Main thread only, like the nodes themselves.
    NodePtr m_app_menu;
    // Keyed by window label; a window listed here ignores `set_as_app_menu`.
    std::map<std::string, NodePtr> m_window_menus;
    // Maps each node's activation key to the node without owning it; filled by `remember`, read by
    // `activated`.
    std::unordered_map<std::uint64_t, std::weak_ptr<MenuNode>> m_by_key;
    // Size at which `remember` next sweeps out expired entries.
    std::size_t m_sweep_at = 64;
};

} // namespace

// The plugin shares `table` with whoever passes it in.
std::unique_ptr<bridge::Plugin> make_menu_plugin(std::shared_ptr<ResourceTable> table) {
    return std::make_unique<MenuPlugin>(std::move(table));
}

} // namespace corvane::builtins
