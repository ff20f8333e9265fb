// The entry points of the window's and the server's modules, and the fleet module's reader (its
// command line's entry is in fleet/fleet_cli.h),
// as C functions so that they can be looked up by name.
// Each is weak: a program linked with the module's code (the tests) calls it directly; the
// program `ovelle` has none and loads the module (module_loader.h).
#pragma once

#include <string>

#include "core/base/system.h"
#include "core/commands/fleet_reader.h"
#include "core/commands/scan_state.h"

namespace ovelle {

/// What the window's entry point answers when no display opens.
inline constexpr int kNoDisplay = -1;
}  // namespace ovelle

extern "C" {

/// The window door (window/window_entry.cc): opens the display, then the window until it is
/// closed (the process ends there). kNoDisplay when there is no display; the exit status when
/// start-up fails.
__attribute__((weak)) int ovelle_window_main(int argc, char** argv, ovelle::ScanState* state, ovelle::System* system);

/// The server door (server/serve_entry.cc): serves the page until the process is stopped;
/// answers the exit status.
__attribute__((weak)) int ovelle_serve_main(ovelle::ScanState* state, ovelle::System* system, int port, bool allow_changes);

/// The fleet module's reader (fleet/fleet_store_reader.cc): a read-only connection to the store
/// at `url`, owned by the caller; null with the reason (its URL masked) in `error`.
__attribute__((weak)) ovelle::FleetReader* ovelle_fleet_reader_open(const char* url, std::string* error);
}
