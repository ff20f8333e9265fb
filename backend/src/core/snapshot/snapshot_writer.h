// Writing snapshot files: the SQL writer, a tree's rows and names, and publishing a file whole or
// not at all.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"
#include "core/base/system.h"
#include "core/tree/scan_tree.h"
#include "core/snapshot/snapshot_schema.h"
#include "core/snapshot/sqlite_connection.h"

namespace ovelle {

/// One save into one snapshot file: opened with the default mode (a missing file is created),
/// the PRAGMA batch run, the table created, one deferred transaction begun and the insert
/// prepared once. Nothing is kept unless commit() succeeds: destroying it uncommitted rolls the
/// transaction back. The connection is closed on destruction in every case.
class SnapshotFileWriter {
 public:
  static Result<SnapshotFileWriter> open(const std::filesystem::path& file);
  /// The same for a new file no one else sees until the caller publishes it: no journal and no
  /// syncing of its own (a failure throws the whole file away, and the caller makes it durable
  /// once, before publishing). Before it is published the caller switches it to write-ahead
  /// logging (use_write_ahead_log), as every snapshot file is recorded.
  static Result<SnapshotFileWriter> open_private(const std::filesystem::path& file);

  SnapshotFileWriter(SnapshotFileWriter&& other) noexcept;
  SnapshotFileWriter& operator=(SnapshotFileWriter&&) = delete;
  ~SnapshotFileWriter();

  /// INSERT OR REPLACE: a row with an id already in the file replaces it. Rows are written in
  /// groups: a failure may be answered by a later insert() or by commit().
  Status insert(const SnapshotRowData& row);
  /// The info record; a second call replaces the first.
  Status write_info(const SnapshotInfo& info);
  /// What the scan walked (the scan_scope table), replacing an earlier record.
  Status write_scope(const RecordedScope& scope);
  /// The names blob of the directory `dir_id`, replacing an earlier one. Written in groups, as
  /// rows are.
  Status insert_dir_children(uint64_t dir_id, std::string_view blob);
  /// The disk usage blob of the directory `dir_id` (format 2), written the same way.
  Status insert_dir_usage(uint64_t dir_id, std::string_view blob);
  /// The chunk number `chunk` of the entries' names, times and disk usage (format 3), written at
  /// once (a chunk is large enough alone). The table is made at its first chunk.
  Status insert_entry_chunk(uint64_t chunk, std::string_view blob);
  Status commit();
  /// After commit(): records write-ahead logging in the file, as every snapshot file has it. The
  /// log is folded back when the connection closes, so none is left beside the file.
  Status use_write_ahead_log();
  /// Closes the connection after commit(); the error of closing, if any.
  Status close();

 private:
  static Result<SnapshotFileWriter> open_with(const std::filesystem::path& file, const char* pragmas);
  explicit SnapshotFileWriter(SqliteConnection db) : db_(std::move(db)) {}
  Status write_pending();

  struct PendingBlob {
    uint64_t dir_id;
    size_t offset;
    size_t length;
  };
  /// A table of one blob per directory (names, disk usage), written in groups as rows are.
  struct BlobTable {
    ::sqlite3_stmt* single = nullptr;
    ::sqlite3_stmt* group = nullptr;
    std::vector<PendingBlob> pending;  // blobs not yet written, fewer than a group,
    std::string bytes;                 // whose bytes are kept here until then
  };
  Status prepare_blob_table(BlobTable& table, const char* create, const char* insert);
  Status insert_blob(BlobTable& table, uint64_t dir_id, std::string_view blob);
  Status write_pending(BlobTable& table);
  void finalize(BlobTable& table);

  SqliteConnection db_;
  ::sqlite3_stmt* insert_ = nullptr;
  ::sqlite3_stmt* insert_group_ = nullptr;
  std::vector<SnapshotRowData> pending_;  // rows not yet written, fewer than a group
  BlobTable children_;
  BlobTable usage_;
  BlobTable chunks_;
};

/// Publishes the snapshot file `file` whole or not at all. `write` fills a new private file
/// under a temporary name in the same folder (unfinished_save_name), which is then committed,
/// made durable and renamed over `file` in one step, and the folder made durable. An earlier
/// file of that name is replaced whole, never merged into; a link there is replaced, never
/// followed; a folder there is an error. On any failure (`write`'s error, a full disk, a missing
/// folder) the error is answered and no file of this save is left.
Status publish_snapshot(const std::filesystem::path& file, const std::function<Status(SnapshotFileWriter&)>& write);

/// Publishes `file` (publish_snapshot) holding one row for every entry of `tree`, the names,
/// times and disk usage of every entry in chunks (entry_chunks) and the info record (`saved_for` the disk or folder the save is for,
/// `disk` the file system holding the root now, recorded for forecasts when known).
Status save_tree(const ScanTree& tree, const std::filesystem::path& file, const std::string& saved_for = "",
                 const std::optional<Volume>& disk = std::nullopt);

}  // namespace ovelle
