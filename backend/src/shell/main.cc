#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "core/scan_state.h"
#include "core/startup.h"
#include "platform/system.h"
#include "shell/invoke_cli.h"

namespace {

void usage() {
  std::cerr << "usage: ovelle                     open the window (or serve when there is no display)\n"
               "       ovelle --serve [--port N]  serve the page on 127.0.0.1\n"
               "       ovelle invoke NAME [JSON]  run one command\n"
               "       ovelle invoke -            run commands read one per line from standard input\n";
}

/// Start-up without a window: messages go to standard error. Returns false when the program
/// cannot run.
bool start_headless(ovelle::ScanState& state, ovelle::System& system) {
  ovelle::StartupReport report = ovelle::prepare_startup(system);
  if (report.message) std::cerr << ovelle::kStartupErrorTitle << ": " << *report.message << "\n";
  if (!report.app_data_dir) {
    std::cerr << ovelle::fatal_startup_text() << "\n";
    return false;
  }
  state.app_data_dir = *report.app_data_dir;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  ovelle::System& system = ovelle::host_system();
  if (argc >= 2 && std::strcmp(argv[1], "invoke") == 0) {
    if (argc < 3 || argc > 4) {
      usage();
      return 2;
    }
    ovelle::ScanState state;
    if (!start_headless(state, system)) return 1;
    if (std::strcmp(argv[2], "-") == 0) return ovelle::invoke_session(state, system);
    return ovelle::invoke_once(state, system, argv[2], argc == 4 ? argv[3] : nullptr);
  }
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    usage();
    return 0;
  }
  std::cerr << "the window and the local server are not available yet in this build\n";
  usage();
  return 2;
}
