// The invoke door: one command, or one per line, given as JSON and answered as JSON, for scripts
// and tests.
#pragma once

#include "core/commands/scan_state.h"
#include "core/base/system.h"

namespace ovelle {

/// `ovelle invoke NAME [JSON]`: one call. Exit 0 with the result, 1 with an error record on
/// standard output, 2 with a rejection on standard error.
int invoke_once(ScanState& state, System& system, const char* name, const char* args_json);

/// `ovelle invoke -`: one {"cmd","args"} object per input line, one wrapped answer per output
/// line, in order, with events as their own lines; the state lives across calls.
int invoke_session(ScanState& state, System& system);

}  // namespace ovelle
