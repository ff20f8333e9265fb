// The command line people type: its words, options and usage text, and the command each runs.
#pragma once

#include <string>
#include <string_view>

#include "core/base/system.h"

namespace ovelle {

/// How the program starts besides the commands: the doors, the exit status and where snapshots
/// live. Shown under --help, and by a start with words no door takes.
std::string door_usage();

/// True when `word`, the first argument, is for the command line rather than a door
/// (nothing, `--serve`, `invoke`).
bool is_cli_word(std::string_view word);

/// `ovelle COMMAND ...`, `ovelle --help`, `ovelle --version`: the command line people type.
/// Exit status 0 done, 1 failed (one line on standard error), 2 bad usage (with the usage
/// text), 128 + N when stopped by signal N (Ctrl-C: 130).
int run_cli(int argc, char** argv, System& system);

}  // namespace ovelle
