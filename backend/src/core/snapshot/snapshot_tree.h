#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "core/scan/disk_walk.h"
#include "core/base/result.h"
#include "core/commands/scan_state.h"
#include "core/tree/scan_tree.h"
#include "core/snapshot/snapshot_file.h"
#include "core/wire/wire_records.h"

namespace ovelle {

/// The tree a named snapshot was saved from, laid out as a scan lays it out (a directory's
/// children side by side), with the stored ids, sizes, names and times, its root path and scan
/// time. A damaged blob, or one that does not lead from the root, is an SqliteError; a directory
/// met twice (only a damaged file names one twice) keeps its children the first time only.
Result<std::unique_ptr<ScanTree>> rebuild_tree(const SnapshotNames& names);

/// Reads and rebuilds the tree of the snapshot `stem`. `purpose` ends the refusal of a file saved
/// without names ("cannot be opened as a tree"). GeneralLogicalErr for an unsafe stem, a file
/// without names or a newer format; SqliteError for a missing or damaged file.
Result<std::unique_ptr<ScanTree>> load_snapshot_tree(const std::filesystem::path& app_data_dir, const std::string& stem,
                                                     const std::string& purpose);

/// Installs the tree of the named snapshot `stem` as the current tree and answers its root's
/// view, as a scan without comparison would. A failure keeps the previous tree, and so does a
/// `cancel_scan` that arrives while the snapshot is read (answered scan_cancelled()).
Result<DirView> open_snapshot(ScanState& state, const std::string& stem);
Result<DirView> open_snapshot(ScanState& state, const std::string& stem, const CancelCheck& cancelled);

/// The refusal of comparing a snapshot of `snapshot_root` with a tree of `tree_root`.
CommandError other_root_error(const std::string& stem, const std::string& snapshot_root, const std::string& tree_root);

}  // namespace ovelle
