#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/snapshot/snapshot_schema.h"
#include "core/snapshot/snapshot_stem.h"
#include "core/wire/wire_records.h"

namespace ovelle {

/// Calls `fn(name, path)` for every snapshot of the folder `folder`, in listing order: a regular
/// file (not a link) whose whole name parse_snapshot_file_name reads. Everything else
/// (companions, files being written, stray names, folders) is passed over. Only a folder that
/// cannot be listed is an error (FileSystemError). The one walk of the folder: the catalogue
/// and the history count the same files.
Status for_each_snapshot_file(const std::filesystem::path& folder,
                              const std::function<void(const SnapshotName&, const std::filesystem::path&)>& fn);

/// A snapshot as the catalogue knows it: what its name says, and its info record when the
/// file was saved with names and can be read.
struct CatalogueEntry {
  SnapshotName name;
  std::optional<SnapshotInfo> info;
};

/// Every snapshot of `folder` (for_each_snapshot_file), in listing order.
Result<std::vector<CatalogueEntry>> catalogue_snapshots(const std::filesystem::path& folder);

/// The same as the page's catalogue records, in listing order.
Result<std::vector<SnapshotFileInfo>> list_snapshots(const std::filesystem::path& folder);

/// Deletes the snapshot `stem` and then its companion files; a link of that name is removed
/// itself, never followed. A stem that is no snapshot's (path-like, or not a name the catalogue
/// lists) is refused (GeneralLogicalErr) before anything is touched; a missing snapshot is a
/// FileSystemError.
Status delete_snapshot(const std::filesystem::path& folder, const std::string& stem);

}  // namespace ovelle
