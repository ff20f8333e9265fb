// The window door: start-up, then the window and the GTK main loop.
#pragma once

#include "core/commands/scan_state.h"
#include "core/base/system.h"

namespace ovelle {

/// Opens a display for the window; false when there is none (then the server takes over).
bool open_display(int& argc, char**& argv);

/// `ovelle` with a display: start-up with its message boxes, then the window until it is
/// closed. Returns the exit status when start-up fails; otherwise ends the process itself.
int window_door(ScanState& state, System& system);

}  // namespace ovelle
