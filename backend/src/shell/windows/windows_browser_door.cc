// The Windows door: the local server opened in the default browser, since there is no window there.
#include <windows.h>

#include <cstdio>
#include <iostream>

#include "core/snapshot/startup.h"
#include "platform/host_removal.h"
#include "platform/windows_text.h"
#include "shell/windows/browser_door.h"
#include "shell/bridge/link_opener.h"
#include "shell/server/serve_door.h"
#include "shell/server/web_server.h"

namespace ovelle {

namespace {

/// A blocking error box, as at every start-up problem of the desktop program.
void show_startup_message(const std::string& text) {
  MessageBoxW(nullptr, to_wide(text).c_str(), to_wide(kStartupErrorTitle).c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace

int browser_door(ScanState& state, System& system) {
  std::optional<std::filesystem::path> data = start_up(system, show_startup_message, show_startup_message);
  if (!data) return 1;
  state.app_data_dir = *data;

  // The desktop door on Windows: the page it opens acts on files, as the window does on Linux.
  CommandSet commands;
  commands.removal = &host_removal();
  WebServer server(state, system, embedded_page_file, std::move(commands));
  // The usual port keeps the address the same from run to run; when another program holds it
  // (or another ovelle.exe), any free port serves as well.
  if (!server.bind(kDefaultServePort) && !server.bind(0)) {
    show_startup_message("Cannot serve the page: " + server.bind_failure());
    return 1;
  }
  std::printf("%s\n", server.url().c_str());
  std::fflush(stdout);
  std::cerr << "ovelle serves the page on 127.0.0.1 only, at the address above. Close this window to stop it.\n";
  if (std::optional<std::string> failure = open_url(server.url()))
    std::cerr << *failure << ". Open the address above in a browser.\n";
  server.serve();
  return 0;
}

}  // namespace ovelle
