// The server door: start-up, the web server on 127.0.0.1 and its address printed.
#pragma once

#include "core/commands/scan_state.h"
#include "core/base/system.h"

namespace ovelle {

/// The port `ovelle --serve` takes when none is given.
inline constexpr int kDefaultServePort = 6835;

/// `ovelle --serve`: prints the address with its token as the first line of standard output,
/// then serves the embedded page until the process is stopped. Returns the exit status.
/// With `allow_changes` the page may move entries of the tree on screen to the trash and delete
/// them; without it those commands are refused.
int serve_door(ScanState& state, System& system, int port, bool allow_changes);

}  // namespace ovelle
