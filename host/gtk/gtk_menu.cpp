/*
 * Builds GTK menu items from the host's menu entries and keeps them in step with later updates.
 * Each non-separator item carries an ItemData attached to its widget: on_item_activate reads it to
 * route a click to the shared MenuActions, and update_menu_items finds it again by key to reapply
 * an entry's state. make_item and fill_menu_shell call each other to build submenus depth first.
 * With an accelerator group, as for a menu bar, accelerators are bound to that group; with none,
 * as for a popup, they are only drawn in the item's label.
 */
#include "host/gtk/gtk_menu.h"

#include <array>
#include <utility>

#include "host/gtk/gobject_ptr.h"

namespace corvane::host::gtk {
namespace {

// The object-data key ItemData is stored under; widgets without it, such as separators, give
// item_data a null pointer.
constexpr const char* kItemData = "corvane-menu-item";
// Menu icons are drawn at the size GTK gives small menu images, in logical pixels.
constexpr int kIconSize = 16;

// What an item widget remembers of its entry. Owned by the widget (freed with it).
struct ItemData {
    // Matched against MenuEntry::key by update_menu_items and passed to MenuActions::activated.
    std::uint64_t key = 0;
    MenuEntryKind kind = MenuEntryKind::Item;
    // Read only for Predefined items; a Predefined separator gets no ItemData, so this default
    // never reaches a handler.
    PredefinedMenuAction action = PredefinedMenuAction::Separator;
    std::optional<AboutMetadata> about;
    std::shared_ptr<MenuActions> actions;
    // Kept so that set_accelerator can remove exactly the binding it added before it adds a new
    // one.
    GtkAccel bound;             // the accelerator bound to the group (keyval 0: none)
    GtkWidget* label = nullptr; // child widgets, owned by the item
    GtkWidget* image = nullptr;
    // Set while the state is changed from here, so that GTK's own activation on a check
    // change is not taken for the user's.
    bool updating = false;
};

ItemData* item_data(GtkWidget* widget) {
    return static_cast<ItemData*>(g_object_get_data(G_OBJECT(widget), kItemData));
}

// Ignores activations raised while apply_state sets a check item's state, and items with no
// actions; predefined items go to the predefined handler with their about metadata, all others to
// activated with their key. Submenu parents never have this handler connected.
void on_item_activate(GtkMenuItem* item, gpointer) {
    ItemData* data = item_data(GTK_WIDGET(item));
    if (data == nullptr || data->updating || !data->actions) {
        return;
    }
    if (data->kind == MenuEntryKind::Predefined) {
        if (data->actions->predefined) {
            data->actions->predefined(data->action, data->about);
        }
    } else if (data->actions->activated) {
        data->actions->activated(data->key);
    }
}

// Returns an empty pointer when the pixel data is not width × height × 4 bytes; a 16×16 icon needs
// 1024. The result is a square of kIconSize times the widget scale: at scale 2 a 32×32 icon is
// returned as is, a 24×24 one is scaled bilinearly to 32×32, and non-square icons are stretched to
// the square too.
GObjectPtr<GdkPixbuf> icon_pixbuf(const MenuIcon& icon, int scale) {
    if (!icon.rgba || icon.width == 0 || icon.height == 0 ||
        icon.rgba->size() != std::size_t{icon.width} * icon.height * 4) {
        return {};
    }
    GBytes* bytes = g_bytes_new(icon.rgba->data(), icon.rgba->size());
    auto pixbuf = GObjectPtr<GdkPixbuf>::adopt(
        gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
                                  static_cast<int>(icon.height), static_cast<int>(icon.width * 4)));
    // The pixbuf holds its own reference to the bytes, so this one can be dropped at once.
    g_bytes_unref(bytes);
    const int side = kIconSize * scale;
    if (static_cast<int>(icon.width) == side && static_cast<int>(icon.height) == side) {
        return pixbuf;
    }
    return GObjectPtr<GdkPixbuf>::adopt(
        gdk_pixbuf_scale_simple(pixbuf.get(), side, side, GDK_INTERP_BILINEAR));
}

// Only Icon items have an image, so for other items this does nothing. A missing or malformed icon
// clears the image instead of leaving the previous one in place.
void set_icon(ItemData& data, const std::optional<MenuIcon>& icon) {
    if (data.image == nullptr) {
        return;
    }
    GObjectPtr<GdkPixbuf> pixbuf;
    if (icon) {
        pixbuf = icon_pixbuf(*icon, gtk_widget_get_scale_factor(data.image));
    }
    if (!pixbuf) {
        gtk_image_clear(GTK_IMAGE(data.image));
        return;
    }
    // Drawn at the widget's scale: a surface keeps full resolution on scaled displays.
    cairo_surface_t* surface = gdk_cairo_surface_create_from_pixbuf(
        pixbuf.get(), gtk_widget_get_scale_factor(data.image), nullptr);
    gtk_image_set_from_surface(GTK_IMAGE(data.image), surface);
    cairo_surface_destroy(surface);
}

// Accelerators GTK rejects are treated as none. Without a group only the label's display changes
// and bound is left alone; with one, the previously bound key is removed before the new one is
// added, so an update from Ctrl+S to Ctrl+Shift+S leaves only the latter active.
void set_accelerator(GtkWidget* item, ItemData& data, const std::optional<MenuAccelerator>& accel,
                     GtkAccelGroup* group) {
    GtkAccel wanted = accel ? to_gtk_accel(*accel) : GtkAccel{};
    if (wanted.keyval != 0 && !gtk_accelerator_valid(wanted.keyval, wanted.mods)) {
        wanted = GtkAccel{};
    }
    if (group == nullptr) {
        // A popup shows its accelerators; the keys act while the popup has the keyboard.
        gtk_accel_label_set_accel(GTK_ACCEL_LABEL(data.label), wanted.keyval, wanted.mods);
        return;
    }
    if (data.bound.keyval != 0) {
        gtk_widget_remove_accelerator(item, group, data.bound.keyval, data.bound.mods);
    }
    if (wanted.keyval != 0) {
        gtk_widget_add_accelerator(item, "activate", group, wanted.keyval, wanted.mods,
                                   GTK_ACCEL_VISIBLE);
    }
    data.bound = wanted;
}

// Runs for the first build and for every update, so each step sets its state unconditionally; the
// accelerator is skipped for submenus and the icon is applied only to Icon items.
void apply_state(GtkWidget* item, ItemData& data, const MenuEntry& entry, GtkAccelGroup* group) {
    if (data.label != nullptr) {
        gtk_label_set_text_with_mnemonic(GTK_LABEL(data.label),
                                         gtk_mnemonic_text(entry.text).c_str());
    }
    gtk_widget_set_sensitive(item, entry.enabled);
    if (GTK_IS_CHECK_MENU_ITEM(item)) {
        // GTK activates a check item when its state changes; that is not the user's doing.
        data.updating = true;
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), entry.checked);
        data.updating = false;
    }
    if (entry.kind != MenuEntryKind::Submenu && data.label != nullptr) {
        set_accelerator(item, data, entry.accelerator, group);
    }
    if (entry.kind == MenuEntryKind::Icon) {
        set_icon(data, entry.icon);
    }
}

// Separators get no ItemData, so they never activate and update_menu_items skips them. Every other
// item gets an accel label, packed beside a kIconSize image for Icon items.
GtkWidget* make_item(const MenuEntry& entry, GtkAccelGroup* group,
                     const std::shared_ptr<MenuActions>& actions) {
    if (entry.kind == MenuEntryKind::Predefined &&
        entry.action == PredefinedMenuAction::Separator) {
        GtkWidget* separator = gtk_separator_menu_item_new();
        gtk_widget_show(separator);
        return separator;
    }
    GtkWidget* item =
        entry.kind == MenuEntryKind::Check ? gtk_check_menu_item_new() : gtk_menu_item_new();
    auto* data = new ItemData{};
    data->key = entry.key;
    data->kind = entry.kind;
    data->action = entry.action;
    data->about = entry.about;
    data->actions = actions;
    // Ownership of data passes to the widget here; the lambda deletes it when the widget is
    // finalised.
    g_object_set_data_full(G_OBJECT(item), kItemData, data,
                           [](gpointer p) { delete static_cast<ItemData*>(p); });

    data->label = gtk_accel_label_new("");
    gtk_label_set_use_underline(GTK_LABEL(data->label), TRUE);
    gtk_label_set_xalign(GTK_LABEL(data->label), 0.0F);
    // Lets the label display the accelerators bound to the item through the group; popups have no
    // group and instead set the label's accelerator directly in set_accelerator.
    if (group != nullptr) {
        gtk_accel_label_set_accel_widget(GTK_ACCEL_LABEL(data->label), item);
    }
    if (entry.kind == MenuEntryKind::Icon) {
        GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
        data->image = gtk_image_new();
        gtk_widget_set_size_request(data->image, kIconSize, kIconSize);
        gtk_box_pack_start(GTK_BOX(box), data->image, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(box), data->label, TRUE, TRUE, 0);
        gtk_container_add(GTK_CONTAINER(item), box);
    } else {
        gtk_container_add(GTK_CONTAINER(item), data->label);
    }
    gtk_label_set_mnemonic_widget(GTK_LABEL(data->label), item);

    // The submenu shares the parent's group, and its items are built recursively before the
    // parent's own state is applied.
    if (entry.kind == MenuEntryKind::Submenu) {
        GtkWidget* submenu = gtk_menu_new();
        if (group != nullptr) {
            gtk_menu_set_accel_group(GTK_MENU(submenu), group);
        }
        fill_menu_shell(GTK_MENU_SHELL(submenu), entry.children, group, actions);
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), submenu);
    } else {
        // Only leaf items get the activate handler.
        g_signal_connect(item, "activate", G_CALLBACK(on_item_activate), nullptr);
    }
    // Applied last, once the label and image exist, so the first build and later updates share the
    // same code.
    apply_state(item, *data, entry, group);
    gtk_widget_show_all(item);
    return item;
}

} // namespace

// "Save &As" gives "Save _As", "a&&b" gives "a&b", "snake_case" gives "snake__case", and "&_"
// gives "__". A trailing "&" has nothing after it and is kept as a plain "&".
std::string gtk_mnemonic_text(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '_') {
            out += "__";
        } else if (c == '&' && i + 1 < text.size()) {
            char next = text[++i];
            if (next == '&') {
                out += '&';
            } else if (next == '_') {
                out += "__"; // GTK cannot mark "_" itself: shown plain
            } else {
                out += '_';
                out += next;
            }
        } else {
            out += c;
        }
    }
    return out;
}

// Modifiers are set first and stay in the result even when the key cannot be mapped. The key is
// matched exactly, case included, against the named table, then as "F1" to "F24", then as a single
// character; anything else leaves keyval 0.
GtkAccel to_gtk_accel(const MenuAccelerator& accelerator) {
    GtkAccel out;
    int mods = 0;
    if (accelerator.ctrl) {
        mods |= GDK_CONTROL_MASK;
    }
    if (accelerator.shift) {
        mods |= GDK_SHIFT_MASK;
    }
    if (accelerator.alt) {
        mods |= GDK_MOD1_MASK;
    }
    if (accelerator.super) {
        mods |= GDK_SUPER_MASK;
    }
    out.mods = static_cast<GdkModifierType>(mods);

    const std::string& key = accelerator.key;
    static constexpr std::array<std::pair<std::string_view, guint>, 15> kNamed = {{
        {"Enter", GDK_KEY_Return},
        {"Escape", GDK_KEY_Escape},
        {"Space", GDK_KEY_space},
        {"Tab", GDK_KEY_Tab},
        {"Backspace", GDK_KEY_BackSpace},
        {"Delete", GDK_KEY_Delete},
        {"Insert", GDK_KEY_Insert},
        {"Home", GDK_KEY_Home},
        {"End", GDK_KEY_End},
        {"PageUp", GDK_KEY_Page_Up},
        {"PageDown", GDK_KEY_Page_Down},
        {"Up", GDK_KEY_Up},
        {"Down", GDK_KEY_Down},
        {"Left", GDK_KEY_Left},
        {"Right", GDK_KEY_Right},
    }};
    for (const auto& [name, keyval] : kNamed) {
        if (key == name) {
            out.keyval = keyval;
            return out;
        }
    }
    // "F5" gives F1 + 4; "F0" and "F25" keep keyval 0 with the modifiers, while a non-digit such
    // as "Fx" returns an empty accelerator. A lone "F" is too short for this branch and is taken
    // as a letter below.
    if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F') {
        int n = 0;
        for (std::size_t i = 1; i < key.size(); ++i) {
            if (key[i] < '0' || key[i] > '9') {
                return GtkAccel{};
            }
            n = n * 10 + (key[i] - '0');
        }
        if (n >= 1 && n <= 24) {
            out.keyval = GDK_KEY_F1 + static_cast<guint>(n - 1);
        }
        return out;
    }
    // For example a Ctrl accelerator with key "S" binds Ctrl+s, with no Shift added.
    if (key.size() == 1) {
        // GTK binds letters by their lower-case key value.
        out.keyval = gdk_keyval_to_lower(gdk_unicode_to_keyval(static_cast<guchar>(key[0])));
    }
    return out;
}

void fill_menu_shell(GtkMenuShell* shell, const std::vector<MenuEntry>& entries,
                     GtkAccelGroup* accel_group, const std::shared_ptr<MenuActions>& actions) {
    for (const MenuEntry& entry : entries) {
        gtk_menu_shell_append(shell, make_item(entry, accel_group, actions));
    }
}

// Walks the whole tree and keeps going after a match, so every item sharing the key is updated,
// submenus included. The group passed must be the one the shell was built with, since
// set_accelerator removes the old binding from it.
void update_menu_items(GtkMenuShell* shell, const MenuEntry& entry, GtkAccelGroup* accel_group) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
    for (GList* it = children; it != nullptr; it = it->next) {
        auto* item = static_cast<GtkWidget*>(it->data);
        ItemData* data = item_data(item);
        if (data == nullptr) {
            continue; // a separator
        }
        if (data->key == entry.key) {
            apply_state(item, *data, entry, accel_group);
        }
        if (GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(item));
            submenu != nullptr) {
            update_menu_items(GTK_MENU_SHELL(submenu), entry, accel_group);
        }
    }
    // Frees only the list GTK returned, not the widgets it names.
    g_list_free(children);
}

} // namespace corvane::host::gtk
