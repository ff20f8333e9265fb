// Reading snapshot files: one row, a directory's rows, every row, the info record and the names.
// Every read opens the file without creating it and answers SqliteError on any failure.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"
#include "core/snapshot/snapshot_schema.h"
#include "core/tree/scan_tree.h"

namespace ovelle {

/// The row of `id`. Opens without creating: a missing file is an SqliteError and no file is
/// left behind. Every failure (no file, not a database, no table, no such row, a column that is
/// not an integer) is an SqliteError with the database layer's message.
Result<SnapshotRow> read_snapshot_row(const std::filesystem::path& file, uint64_t id);

/// Every row whose parent_id is `parent_id`, in the file's order. Fails like read_snapshot_row,
/// except that no row at all is an empty list.
Result<std::vector<SnapshotRow>> read_snapshot_children(const std::filesystem::path& file, uint64_t parent_id);

/// Calls `fn(row, parent_id)` for every row of the snapshot table in the file's order, rows
/// decoded as read_snapshot_children decodes them. Rows whose parent_id is not an integer are
/// passed over: no lookup by parent finds them. Fails (SqliteError) where read_snapshot_children
/// would fail for some parent, on a table without parent_id, and when `fn` answers false.
Status for_each_snapshot_row(const std::filesystem::path& file,
                             const std::function<bool(const SnapshotRow&, int64_t parent_id)>& fn);

/// The info record, or nothing for a file saved without names (no snapshot_info table).
/// Opens without creating; a missing file, a damaged table or a missing row is an SqliteError.
Result<std::optional<SnapshotInfo>> read_snapshot_info(const std::filesystem::path& file);

/// The row of `id` and the info record, read through one connection: the row fails as
/// read_snapshot_row fails; an info record that cannot be read is nothing.
struct RowWithInfo {
  SnapshotRow row;
  std::optional<SnapshotInfo> info;
};
Result<RowWithInfo> read_snapshot_row_with_info(const std::filesystem::path& file, uint64_t id);

/// What the scan of the snapshot walked. A file without the record (saved before it was kept)
/// answers the default scope, which is what its scan walked. Fails like read_snapshot_info.
Result<RecordedScope> read_snapshot_scope(const std::filesystem::path& file);

/// The dir_children blob of the directory `dir_id` (0: the blob that holds the root), or
/// nothing when the file has no such row. A file of format 3 answers the same blob, made from its
/// entry_chunks (unpacked whole once and kept while the file is unchanged). Fails like
/// read_snapshot_info, for a file without names, and for damaged chunks.
Result<std::optional<std::string>> read_dir_children(const std::filesystem::path& file, uint64_t dir_id);

/// The disk_usage blob of the directory `dir_id` (0: the blob that holds the root), or nothing
/// when the file records no disk usage (saved before format 2, or from a tree that did not know
/// it) or has no such row; from a file of format 3 as read_dir_children says. Fails like
/// read_snapshot_info.
Result<std::optional<std::string>> read_dir_usage(const std::filesystem::path& file, uint64_t dir_id);

/// Everything a named snapshot holds about names: its info record and every dir_children blob,
/// packed into one buffer and indexed in ascending order of the stored (signed) directory id;
/// the disk_usage blobs the same way when the file records disk usage. A file of format 3 gives
/// the same blobs, made from its entry_chunks and its snapshot table.
struct SnapshotNames {
  struct Blob {
    int64_t dir_id;
    uint64_t offset;
    uint64_t length;
  };
  SnapshotInfo info;
  std::string bytes;
  std::vector<Blob> blobs;
  std::string usage_bytes;
  std::vector<Blob> usage_blobs;  // empty: the file records no disk usage

  /// The blob of `dir_id`, or nothing.
  std::optional<std::string_view> children_of(uint64_t dir_id) const;
  /// The disk usage blob of `dir_id`, or nothing.
  std::optional<std::string_view> usage_of(uint64_t dir_id) const;
};

/// Reads the info record and every blob of a named snapshot in one connection. A file without
/// names gives nothing; failures as read_snapshot_info.
Result<std::optional<SnapshotNames>> read_snapshot_names(const std::filesystem::path& file);

/// The tree of a named snapshot of format 3, built straight from its entry_chunks and snapshot
/// table, with the root path and scan time of `info` (its info record); null for a file of
/// format 1 or 2, whose tree rebuild_tree makes from read_snapshot_names. Fails like
/// read_snapshot_names, and when the tree does not hold the entries `info` records.
Result<std::unique_ptr<ScanTree>> read_chunked_tree(const std::filesystem::path& file, const SnapshotInfo& info);

}  // namespace ovelle
