#pragma once

#include <string>
#include <vector>

#include "core/result.h"
#include "core/scan_state.h"
#include "core/wire_records.h"

namespace ovelle {

/// The snapshot folder's path as text.
std::string get_snapshot_storage_path(const ScanState& state);

/// One record per regular file of the snapshot folder, in listing order, read from its name.
/// SQLite's companion files are not snapshots and are skipped. Any unusable name fails the whole
/// list: GeneralLogicalErr (not three parts), DateParseError, ParseIntError.
Result<std::vector<SnapshotFileInfo>> get_local_snapshot_files(const ScanState& state);

/// Deletes the snapshot `stem` and then its companion files. A path-like stem is refused
/// (GeneralLogicalErr) before anything is touched; a missing snapshot is a FileSystemError.
Status delete_snapshot_file(const ScanState& state, const std::string& stem);

}  // namespace ovelle
