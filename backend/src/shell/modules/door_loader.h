// Opening the window or the server from the program: their modules are loaded here, and only here.
#pragma once

#include <optional>
#include <string>

#include "core/base/system.h"
#include "core/commands/scan_state.h"

namespace ovelle {

/// `ovelle` without words: the window until it is closed. Nothing when no display opens (the
/// server takes over); the exit status when the window cannot open or start-up failed.
std::optional<int> open_window(int argc, char** argv, ScanState& state, System& system);

/// `ovelle --serve` (or no display): the page served until the process is stopped (see
/// server/serve_door.h); the exit status, 1 with the reason when the server's module is missing.
int serve_page(ScanState& state, System& system, int port, bool allow_changes);

/// `--fleet URL`: connects to the fleet store read-only through the fleet module and hands the
/// reader to `state`, for the page's fleet commands. False, with the reason printed (never the
/// URL's password), when the module or the store cannot be reached.
bool connect_fleet(ScanState& state, const std::string& url);

}  // namespace ovelle
