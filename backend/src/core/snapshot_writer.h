#pragma once

#include <filesystem>
#include <string>

#include "core/result.h"
#include "core/scan_state.h"
#include "core/scan_tree.h"

namespace ovelle {

/// Saves the current tree as the snapshot LETTER_STAMP_ROOTSIZE, the letter taken from
/// `selected_disk` and the stamp from the local time. Holds the tree lock throughout. No tree
/// yet: nothing is written. A disk name that gives no letter: GeneralLogicalErr, nothing opened.
/// A database failure: SqliteError, and none of this save's rows remain.
Status save_snapshot(ScanState& state, const std::string& selected_disk);

/// Writes one row for every entry of `tree` into `file`, with every directory's names blob and
/// the info record (`saved_for` the disk or folder the save is for), in one transaction: rows
/// already in the file with the same id are replaced, others are kept. On failure nothing of
/// this save remains (SqliteError).
Status save_tree(const ScanTree& tree, const std::filesystem::path& file, const std::string& saved_for = "");

}  // namespace ovelle
