// Running work on the GTK thread from any other thread.
#include "shell/window/gtk_thread.h"

#include <glib.h>

namespace ovelle {

void run_on_gtk_thread(std::function<void()> task) {
  // One priority for every task keeps them in posting order; it is below redrawing, so a burst
  // of answers or events never starves the window.
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(task)), [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace ovelle
