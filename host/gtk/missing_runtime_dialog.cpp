#include "host/gtk/missing_runtime_dialog.h"

#include <gtk/gtk.h>

#include <string>

namespace corvane::host::gtk {
namespace {

gboolean open_link(GtkLabel*, const gchar* uri, gpointer data) {
    // Handled here, so GTK does not open it too; a failure leaves the dialog as it is.
    (void)static_cast<Shell*>(data)->open_uri(uri);
    return TRUE;
}

} // namespace

std::string missing_runtime_markup() {
    std::string url(kEngineDownloadUrl);
    return "Could not find the WebKitGTK Runtime.\n\nMake sure it is installed or download it "
           "from <a href=\"" +
           url + "\">" + url +
           "</a>\n\nYou may have it installed on another user account, but it is not available "
           "for this one.\n";
}

void show_missing_runtime_dialog(Shell& shell) {
    // Built by hand rather than as a GTK message dialog, which no longer shows the
    // message type's icon.
    GtkWidget* dialog = gtk_dialog_new();
    gtk_window_set_title(GTK_WINDOW(dialog), "Error");
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);

    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    gtk_container_set_border_width(GTK_CONTAINER(row), 12);
    GtkWidget* icon = gtk_image_new_from_icon_name("dialog-error", GTK_ICON_SIZE_DIALOG);
    gtk_widget_set_valign(icon, GTK_ALIGN_START);
    GtkWidget* text = gtk_label_new(nullptr);
    gtk_label_set_markup(GTK_LABEL(text), missing_runtime_markup().c_str());
    gtk_label_set_line_wrap(GTK_LABEL(text), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(text), 60);
    gtk_label_set_xalign(GTK_LABEL(text), 0.0);
    g_signal_connect(text, "activate-link", G_CALLBACK(open_link), &shell);
    gtk_box_pack_start(GTK_BOX(row), icon, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), text, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), row, TRUE, TRUE,
                       0);

    GtkWidget* ok = gtk_dialog_add_button(GTK_DIALOG(dialog), "_OK", GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    gtk_widget_show_all(dialog);
    gtk_widget_grab_focus(ok);
    // Returns on OK, on the close button and on Escape alike.
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
}

} // namespace corvane::host::gtk
