// A comparison attached to the tree in memory, so choosing a snapshot never walks the disk again.
#pragma once

#include <optional>
#include <string>

#include "core/base/result.h"
#include "core/commands/scan_state.h"
#include "core/wire/wire_records.h"

namespace ovelle {

/// Compares the tree on screen with the snapshot `stem` without walking the disk again: reads the
/// snapshot's rows for the directory queries that follow and answers the root's view with its
/// diff, as `disk_scan` with comparison answers it. The tree stays installed as it is.
/// GeneralLogicalErr when there is no tree, for a stem that is not a plain file name, and for a
/// named snapshot of another root; SqliteError for a missing or damaged file (none is created).
/// With `usage`, sizes in that basis as far as both sides know it, and the view says which.
Result<DirView> compare_current_tree(ScanState& state, const std::string& stem,
                                     std::optional<SizeBasis> usage = std::nullopt);

/// Starts reading the rows of the snapshot `stem` in the background, for a comparison the user
/// is about to choose (the page's menu is open): compare_current_tree with it then finds them
/// read or being read. A read of another snapshot still running is stopped. Nothing is checked
/// beyond the name (GeneralLogicalErr when it is not a plain file name): a guess that misses
/// costs nothing but the read.
Result<bool> prepare_comparison(ScanState& state, const std::string& stem);

}  // namespace ovelle
