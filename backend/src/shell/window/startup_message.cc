// The error box shown when start-up went wrong, before the window opens.
#include "shell/window/startup_message.h"

#include <gtk/gtk.h>

#include <iostream>

#include "core/snapshot/startup.h"

namespace ovelle {

void show_startup_message(const std::string& text, bool have_display) {
  if (!have_display) {
    std::cerr << kStartupErrorTitle << ": " << text << "\n";
    return;
  }
  GtkWidget* box =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(box), kStartupErrorTitle);
  // GTK 3 no longer draws the kind's icon by itself; an error box should show one.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(box),
                               gtk_image_new_from_icon_name("dialog-error", GTK_ICON_SIZE_DIALOG));
  G_GNUC_END_IGNORE_DEPRECATIONS
  gtk_widget_show_all(box);
  gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  // Let the closed box leave the screen before anything else happens.
  while (gtk_events_pending()) gtk_main_iteration();
}

}  // namespace ovelle
