// Rebuilding a scan tree from a snapshot saved with names, to open it or compare two snapshots.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "core/base/result.h"
#include "core/tree/scan_tree.h"
#include "core/snapshot/snapshot_reader.h"

namespace ovelle {

/// The tree a named snapshot was saved from, laid out as a scan lays it out (a directory's
/// children side by side), with the stored ids, sizes, names and times, its root path and scan
/// time. A damaged blob, or one that does not lead from the root, is an SqliteError; a directory
/// met twice (only a damaged file names one twice) keeps its children the first time only.
Result<std::unique_ptr<ScanTree>> rebuild_tree(const SnapshotNames& names);

/// Reads and rebuilds the tree of the snapshot `stem` of the snapshot folder `folder`. `purpose` ends the refusal of a file saved
/// without names ("cannot be opened as a tree"). GeneralLogicalErr for an unsafe stem, a file
/// without names or a newer format; SqliteError for a missing or damaged file.
Result<std::unique_ptr<ScanTree>> load_snapshot_tree(const std::filesystem::path& folder, const std::string& stem,
                                                     const std::string& purpose);

}  // namespace ovelle
