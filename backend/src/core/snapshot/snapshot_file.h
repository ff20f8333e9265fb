#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"
#include "core/tree/scan_tree.h"

#include "core/snapshot/sqlite_connection.h"

namespace ovelle {

/// One row read back from a snapshot, taken by column position. Ids keep the bit pattern they
/// were stored with: ids of 2^63 and above read back negative.
struct SnapshotRow {
  int64_t id = 0;
  int64_t size = 0;
  bool dir_flag = false;
  int64_t sub_folder_count = 0;
  int64_t sub_file_count = 0;
};

/// Ids are unsigned; SQLite integers are signed. The bit pattern is kept, so an id of 2^63 or
/// more is stored negative and found again by the same conversion. Every id written to or
/// looked up in a snapshot goes through here.
constexpr int64_t stored_id(uint64_t id) { return static_cast<int64_t>(id); }

/// The file of the snapshot `stem`: directly inside the snapshot folder `folder`, named
/// stem + ".db". The caller refuses unsafe stems (is_safe_stem) before forming the path.
std::filesystem::path snapshot_file_path(const std::filesystem::path& folder, std::string_view stem);

/// The companion files `snapshot_file` may have, whether or not they exist.
std::vector<std::filesystem::path> snapshot_companions(const std::filesystem::path& snapshot_file);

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

/// The version of the names and info tables this program writes and reads.
inline constexpr int64_t kSnapshotFormatVersion = 1;

/// The one record about a snapshot that files saved with names carry.
struct SnapshotInfo {
  int64_t format_version = kSnapshotFormatVersion;
  std::string root_path;  // the scanned root, exactly as the scan was given it
  std::string saved_for;  // the disk or folder the save was asked for
  FileTime scan_finished = 0;
  uint64_t entry_count = 0;
};

/// The info record, or nothing for a file saved without names (no snapshot_info table).
/// Opens without creating; a missing file, a damaged table or a missing row is an SqliteError.
Result<std::optional<SnapshotInfo>> read_snapshot_info(const std::filesystem::path& file);

/// The dir_children blob of the directory `dir_id` (0: the blob that holds the root), or
/// nothing when the file has no such row. Fails like read_snapshot_info, and for a file without
/// names.
Result<std::optional<std::string>> read_dir_children(const std::filesystem::path& file, uint64_t dir_id);

/// Everything a named snapshot holds about names: its info record and every dir_children blob,
/// packed into one buffer and indexed in ascending order of the stored (signed) directory id.
struct SnapshotNames {
  struct Blob {
    int64_t dir_id;
    uint64_t offset;
    uint64_t length;
  };
  SnapshotInfo info;
  std::string bytes;
  std::vector<Blob> blobs;

  /// The blob of `dir_id`, or nothing.
  std::optional<std::string_view> children_of(uint64_t dir_id) const;
};

/// Reads the info record and every blob of a named snapshot in one connection. A file without
/// names gives nothing; failures as read_snapshot_info.
Result<std::optional<SnapshotNames>> read_snapshot_names(const std::filesystem::path& file);

/// One row as the writer stores it; every column is supplied, none is left to its default.
struct SnapshotRowData {
  uint64_t id = 0;
  uint64_t size = 0;
  uint64_t parent_id = 0;  // 0 for the scan root only
  uint32_t sub_folder_count = 0;
  uint32_t sub_file_count = 0;
  bool dir_flag = false;
};

/// One save into one snapshot file: opened with the default mode (a missing file is created),
/// the PRAGMA batch run, the table created, one deferred transaction begun and the insert
/// prepared once. Nothing is kept unless commit() succeeds: destroying it uncommitted rolls the
/// transaction back. The connection is closed on destruction in every case.
class SnapshotFileWriter {
 public:
  static Result<SnapshotFileWriter> open(const std::filesystem::path& file);
  /// The same for a new file no one else sees until the caller publishes it: no journal and no
  /// syncing of its own (a failure throws the whole file away, and the caller makes it durable
  /// once, before publishing). The file is kept in rollback-journal mode, so that readers need
  /// no log beside it.
  static Result<SnapshotFileWriter> open_private(const std::filesystem::path& file);

  SnapshotFileWriter(SnapshotFileWriter&& other) noexcept;
  SnapshotFileWriter& operator=(SnapshotFileWriter&&) = delete;
  ~SnapshotFileWriter();

  /// INSERT OR REPLACE: a row with an id already in the file replaces it. Rows are written in
  /// groups: a failure may be answered by a later insert() or by commit().
  Status insert(const SnapshotRowData& row);
  /// The info record; a second call replaces the first.
  Status write_info(const SnapshotInfo& info);
  /// The names blob of the directory `dir_id`, replacing an earlier one. Written in groups, as
  /// rows are.
  Status insert_dir_children(uint64_t dir_id, std::string_view blob);
  Status commit();
  /// Closes the connection after commit(); the error of closing, if any.
  Status close();

 private:
  static Result<SnapshotFileWriter> open_with(const std::filesystem::path& file, const char* pragmas);
  explicit SnapshotFileWriter(SqliteConnection db) : db_(std::move(db)) {}
  Status write_pending();
  Status write_pending_children();

  struct PendingChildren {
    uint64_t dir_id;
    size_t offset;
    size_t length;
  };

  SqliteConnection db_;
  ::sqlite3_stmt* insert_ = nullptr;
  ::sqlite3_stmt* insert_group_ = nullptr;
  ::sqlite3_stmt* insert_children_ = nullptr;
  ::sqlite3_stmt* insert_children_group_ = nullptr;
  std::vector<SnapshotRowData> pending_;  // rows not yet written, fewer than a group
  std::vector<PendingChildren> pending_children_;  // the same for names blobs,
  std::string pending_children_bytes_;             // whose bytes are kept here until then
};

}  // namespace ovelle
