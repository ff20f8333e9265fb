// The window door: start-up, then the window and the GTK main loop.
#include "shell/window/window_door.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "core/snapshot/startup.h"
#include "platform/host_removal.h"
#include "shell/window/app_window.h"
#include "shell/window/startup_message.h"

namespace ovelle {

bool open_display(int& argc, char**& argv) {
  g_set_prgname("ovelle");
  g_set_application_name("ovelle");
  return gtk_init_check(&argc, &argv);
}

int window_door(ScanState& state, System& system) {
  std::optional<std::filesystem::path> data = start_up(
      system, [](const std::string& message) { show_startup_message(message, true); },
      [](const std::string& text) { std::cerr << text << "\n"; });
  if (!data) return 1;
  state.app_data_dir = *data;

  WindowOptions options;
  options.commands.removal = &host_removal();
  options.web_data_dir = state.app_data_dir / "webview";
  AppWindow window(state, system, std::move(options));
  g_signal_connect(window.window(), "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  window.open();
  gtk_main();

  // Closing the window ends the process at once, even while a scan still runs on a worker:
  // nothing is saved at exit.
  std::fflush(nullptr);
  std::_Exit(0);
}

}  // namespace ovelle
