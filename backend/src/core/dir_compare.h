#pragma once

#include <filesystem>
#include <string>

#include "core/result.h"
#include "core/scan_tree.h"
#include "core/snapshot_children_cache.h"
#include "core/wire_records.h"

namespace ovelle {

/// The children of `dir`, each marked found (with its stored size and counts) or new against
/// the snapshot `stem`, plus one "[deleted folder]" or "[deleted file]" record for every row
/// of the snapshot under `dir` that the tree no longer has; largest first. Fails with
/// GeneralLogicalErr for a stem that is not a plain file name and with SqliteError when the
/// snapshot cannot be read (a missing one is not created).
Result<DirListing> compare_children(const std::filesystem::path& app_data_dir, const ScanTree& tree, const Dir& dir,
                                    const std::string& stem, SnapshotChildrenCache& cache);

/// The root's view with its diff against the snapshot `stem`. Never fails: a snapshot that is
/// missing, unreadable, unsafely named or without the root's row counts as an empty root.
/// The root is never new.
DirView compare_root(const std::filesystem::path& app_data_dir, const ScanTree& tree, const Dir& root,
                     const std::string& stem);

}  // namespace ovelle
