#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/wire/wire_records.h"

namespace ovelle {

/// One record per snapshot of the folder `folder`, in listing order, read from its name: a
/// regular file (not a link) whose whole name parse_snapshot_file_name reads. Everything else
/// (companions, files being written, stray names, folders) is passed over. Only a folder that
/// cannot be listed is an error (FileSystemError).
Result<std::vector<SnapshotFileInfo>> list_snapshots(const std::filesystem::path& folder);

/// Deletes the snapshot `stem` and then its companion files; a link of that name is removed
/// itself, never followed. A stem that is no snapshot's (path-like, or not a name the catalogue
/// lists) is refused (GeneralLogicalErr) before anything is touched; a missing snapshot is a
/// FileSystemError.
Status delete_snapshot(const std::filesystem::path& folder, const std::string& stem);

}  // namespace ovelle
