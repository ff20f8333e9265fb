// The Windows door: the local server opened in the default browser, since there is no window there.
#pragma once

#include "core/commands/scan_state.h"
#include "core/base/system.h"

namespace ovelle {

/// `ovelle.exe` without arguments on Windows, where no web view is built in: starts the local
/// server as `--serve` does and opens its address in the default browser. Start-up problems
/// are shown in message boxes. Serves until the console window is closed; returns the exit
/// status.
int browser_door(ScanState& state, System& system);

}  // namespace ovelle
