#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/result.h"
#include "core/wire_records.h"

namespace ovelle {

/// One record per regular file of the snapshot folder `folder`, in listing order, read from its name.
/// SQLite's companion files are not snapshots and are skipped. Any unusable name fails the whole
/// list: GeneralLogicalErr (not three parts), DateParseError, ParseIntError.
Result<std::vector<SnapshotFileInfo>> list_snapshots(const std::filesystem::path& folder);

/// Deletes the snapshot `stem` and then its companion files. A path-like stem is refused
/// (GeneralLogicalErr) before anything is touched; a missing snapshot is a FileSystemError.
Status delete_snapshot(const std::filesystem::path& folder, const std::string& stem);

}  // namespace ovelle
