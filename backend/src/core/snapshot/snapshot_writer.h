#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "core/base/result.h"
#include "core/commands/scan_state.h"
#include "core/tree/scan_tree.h"
#include "core/snapshot/snapshot_file.h"

namespace ovelle {

/// Saves the current tree as the snapshot LETTER_STAMP_ROOTSIZE, the letter taken from
/// `selected_disk` and the stamp from the local time. Holds the tree lock throughout. No tree
/// yet: nothing is written. A disk name that gives no letter: GeneralLogicalErr, nothing opened.
/// A database failure: SqliteError; a file failure: FileSystemError; either way no file is left.
Status save_snapshot(ScanState& state, const std::string& selected_disk);

/// Publishes the snapshot file `file` whole or not at all. `write` fills a new private file
/// under a temporary name in the same folder (unfinished_save_name), which is then committed,
/// made durable and renamed over `file` in one step, and the folder made durable. An earlier
/// file of that name is replaced whole, never merged into; a link there is replaced, never
/// followed; a folder there is an error. On any failure (`write`'s error, a full disk, a missing
/// folder) the error is answered and no file of this save is left.
Status publish_snapshot(const std::filesystem::path& file, const std::function<Status(SnapshotFileWriter&)>& write);

/// Publishes `file` (publish_snapshot) holding one row for every entry of `tree`, every
/// directory's names blob and the info record (`saved_for` the disk or folder the save is for).
Status save_tree(const ScanTree& tree, const std::filesystem::path& file, const std::string& saved_for = "");

}  // namespace ovelle
