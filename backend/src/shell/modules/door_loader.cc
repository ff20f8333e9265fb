// Opening the window or the server through their modules.
#include "shell/modules/door_loader.h"

#include <iostream>
#include <string>
#include <variant>

#include "shell/modules/entry_points.h"
#include "shell/modules/module_loader.h"

namespace ovelle {

namespace {

/// `linked` when this program holds the module's code (the tests), else the module's entry
/// point; nothing, with the reason printed, when the module cannot be loaded.
template <class Entry>
Entry* entry_point(Entry* linked, const char* module, const char* symbol, const char* what) {
  if (linked) return linked;
  std::variant<void*, std::string> found = module_entry(module, symbol);
  if (const std::string* failure = std::get_if<std::string>(&found)) {
    std::cerr << "ovelle: " << what << ": " << *failure << "\n";
    return nullptr;
  }
  return reinterpret_cast<Entry*>(std::get<void*>(found));
}

}  // namespace

std::optional<int> open_window(int argc, char** argv, ScanState& state, System& system) {
  auto* entry = entry_point(ovelle_window_main, kWindowModule, "ovelle_window_main", "the window cannot open");
  if (!entry) {
    std::cerr << "(ovelle --serve shows the same page in a browser)\n";
    return 1;
  }
  const int status = entry(argc, argv, &state, &system);
  if (status == kNoDisplay) return std::nullopt;
  return status;
}

int serve_page(ScanState& state, System& system, int port, bool allow_changes) {
  auto* entry = entry_point(ovelle_serve_main, kServerModule, "ovelle_serve_main", "the page cannot be served");
  return entry ? entry(&state, &system, port, allow_changes) : 1;
}

bool connect_fleet(ScanState& state, const std::string& url) {
  auto* entry = entry_point(ovelle_fleet_reader_open, kFleetModule, "ovelle_fleet_reader_open", "the fleet store cannot be read");
  if (!entry) return false;
  std::string error;
  FleetReader* reader = entry(url.c_str(), &error);
  if (!reader) {
    std::cerr << "ovelle: " << error << "\n";
    return false;
  }
  state.fleet.reset(reader);
  return true;
}

}  // namespace ovelle
