// Ctrl-C during a command line run: noted, so a scan stops cleanly and the exit status says so.
#pragma once

namespace ovelle::cli {

/// Catches Ctrl-C (SIGINT) and SIGTERM. The first one only asks the running work to stop, so a
/// scan ends cleanly and nothing half-done is saved; a second one ends the program at once.
void catch_interrupts();

/// The signal that asked to stop, or 0.
int interrupting_signal();

/// The exit status for a run stopped by `signal`, as a shell reports it: 128 + the number.
inline int interrupted_exit_code(int signal) { return 128 + signal; }

}  // namespace ovelle::cli
