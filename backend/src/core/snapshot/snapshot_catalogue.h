// The snapshots of the folder: the one walk over it, the page's catalogue, and deleting a snapshot
// with its companions.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/base/json_writer.h"
#include "core/base/result.h"
#include "core/snapshot/snapshot_schema.h"
#include "core/snapshot/snapshot_stem.h"
#include "core/wire/wire_records.h"

namespace ovelle {

/// Calls `fn(name, path)` for every snapshot of the folder `folder`, in listing order: a regular
/// file (not a link) whose whole name parse_snapshot_file_name reads. A file or link whose name
/// fails the naming rule fails the walk with GeneralLogicalErr `malformed`: the next start's
/// sweep removes it, as the message asks. Names the sweep keeps but that are no snapshot
/// (companions, copies, other extensions), saves in progress and folders are passed over, since
/// no restart would change them. A folder that cannot be listed is a FileSystemError. The one
/// walk of the folder: the catalogue and the history count the same files.
Status for_each_snapshot_file(const std::filesystem::path& folder, const std::string& malformed,
                              const std::function<void(const SnapshotName&, const std::filesystem::path&)>& fn);

/// The refusals of a name the sweep would remove, by the catalogue and by the history.
inline constexpr const char* kMalformedInCatalogue =
    "Invalid formatted snapshot file found in app local storage. Restart App.";
inline constexpr const char* kMalformedInHistory = "Cannot parse malformed snapshot filename. Restart application";

/// A snapshot as the catalogue knows it: what its name says, and its info record when the
/// file was saved with names and can be read.
struct CatalogueEntry {
  SnapshotName name;
  std::optional<SnapshotInfo> info;
};

/// Every snapshot of `folder` (for_each_snapshot_file, refusing as the catalogue), in listing
/// order.
Result<std::vector<CatalogueEntry>> catalogue_snapshots(const std::filesystem::path& folder);

/// The same as the page's catalogue records, in listing order.
Result<std::vector<SnapshotFileInfo>> list_snapshots(const std::filesystem::path& folder);

/// One entry as list_snapshots answers it: stem, letter, time, size, and root, entry count and
/// format version (null for files saved without names).
void write_json(JsonWriter& w, const CatalogueEntry& e);

/// Deletes the snapshot `stem` and then its companion files; a link of that name is removed
/// itself, never followed. A stem that is no snapshot's (path-like, or not a name the catalogue
/// lists) is refused (GeneralLogicalErr) before anything is touched; a missing snapshot is a
/// FileSystemError.
Status delete_snapshot(const std::filesystem::path& folder, const std::string& stem);

}  // namespace ovelle
