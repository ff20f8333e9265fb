// The snapshot file's layout: its tables and the statements that write and read them, and the
// records they hold. The reader and the writer share these texts, so a column is named once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/tree/scan_tree.h"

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

/// The version of the names and info tables this program writes and reads. 2 added the
/// disk_usage table, 3 replaced dir_children and disk_usage with entry_chunks; readers look for
/// the tables themselves, not only at this number.
inline constexpr int64_t kSnapshotFormatVersion = 3;

/// The one record about a snapshot that files saved with names carry.
struct SnapshotInfo {
  int64_t format_version = kSnapshotFormatVersion;
  std::string root_path;  // the scanned root, exactly as the scan was given it
  std::string saved_for;  // the disk or folder the save was asked for
  FileTime scan_finished = 0;
  uint64_t entry_count = 0;
  /// The file system holding the root at the save, for forecasts; absent in files saved before
  /// these were recorded, and where the root's disk was not among the system's volumes.
  std::string disk_mount_path;  // with its trailing separator; empty when not recorded
  std::optional<uint64_t> disk_total_bytes;
  std::optional<uint64_t> disk_free_bytes;
};

/// One row as the writer stores it; every column is supplied, none is left to its default.
struct SnapshotRowData {
  uint64_t id = 0;
  uint64_t size = 0;
  uint64_t parent_id = 0;  // 0 for the scan root only
  uint32_t sub_folder_count = 0;
  uint32_t sub_file_count = 0;
  bool dir_flag = false;
};

namespace snapshot_sql {

// The journal mode is stored in the file, so every later reader uses the WAL too; the other two
// settings only speed up the writing connection.
inline constexpr const char* kPragmaBatch =
    "PRAGMA journal_mode = WAL;PRAGMA synchronous = NORMAL;PRAGMA cache_size = 10000;";
// A private file is written once from start to end and thrown away on any failure, so it needs
// no journal; the pages are made durable once, by the caller, before it is published. The
// exclusive lock is taken once instead of at every statement. Every table is appended to in key
// order, so a small cache holds the pages still being filled; a larger one only held pages
// already written, and added its size to the save's memory.
inline constexpr const char* kPrivatePragmaBatch =
    "PRAGMA journal_mode = OFF;PRAGMA synchronous = OFF;PRAGMA locking_mode = EXCLUSIVE;PRAGMA cache_size = -1024;";
inline constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS snapshot ("
    "id INTEGER PRIMARY KEY, "
    "size INTEGER NOT NULL, "
    "dir_flag INTEGER NOT NULL, "
    "sub_folder_count INTEGER DEFAULT 0, "
    "sub_file_count INTEGER DEFAULT 0, "
    "parent_id INTEGER)";
inline constexpr const char* kInsert =
    "INSERT OR REPLACE INTO snapshot (id, size, dir_flag, sub_folder_count, sub_file_count, parent_id) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
// Rows go in groups of this many per statement: one statement keeps its cursor open from row to
// row, so rows in ascending id order are appended without a descent from the root each time.
inline constexpr int kRowsPerStatement = 64;
inline constexpr int kChildrenPerStatement = 32;
inline constexpr const char* kCreateInfo =
    "CREATE TABLE IF NOT EXISTS snapshot_info ("
    "format_version INTEGER NOT NULL, root_path TEXT NOT NULL, saved_for TEXT NOT NULL, "
    "scan_finished INTEGER NOT NULL, entry_count INTEGER NOT NULL, "
    "disk_mount_path TEXT, disk_total_bytes INTEGER, disk_free_bytes INTEGER)";
inline constexpr const char* kCreateChildren =
    "CREATE TABLE IF NOT EXISTS dir_children (dir_id INTEGER PRIMARY KEY, entries BLOB NOT NULL)";
// The record is one row: a second save into the same file replaces it.
inline constexpr const char* kInsertInfo =
    "INSERT OR REPLACE INTO snapshot_info (rowid, format_version, root_path, saved_for, scan_finished, entry_count, "
    "disk_mount_path, disk_total_bytes, disk_free_bytes) VALUES (1, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)";
inline constexpr const char* kInsertChildren = "INSERT OR REPLACE INTO dir_children (dir_id, entries) VALUES (?1, ?2)";
// Disk usage (format 2): per directory its children's bytes on disk, in its own table so that
// the snapshot table and its readers stay as they were.
inline constexpr const char* kCreateUsage =
    "CREATE TABLE IF NOT EXISTS disk_usage (dir_id INTEGER PRIMARY KEY, entries BLOB NOT NULL)";
inline constexpr const char* kInsertUsage = "INSERT OR REPLACE INTO disk_usage (dir_id, entries) VALUES (?1, ?2)";
// Names, times and disk usage of every entry in tree order, compressed in numbered chunks
// (format 3; see entry_chunks.h). Ids, sizes and counts stay in the snapshot table only.
inline constexpr const char* kCreateChunks =
    "CREATE TABLE IF NOT EXISTS entry_chunks (chunk INTEGER PRIMARY KEY, data BLOB NOT NULL)";
inline constexpr const char* kInsertChunk = "INSERT OR REPLACE INTO entry_chunks (chunk, data) VALUES (?1, ?2)";
inline constexpr const char* kHasChunks =
    "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'entry_chunks'";
inline constexpr const char* kSelectChunks = "SELECT data FROM entry_chunks ORDER BY chunk";
// What a chunk leaves to the snapshot table, in the order of the stored ids.
inline constexpr const char* kSelectRowsById =
    "SELECT id, size, dir_flag, sub_folder_count, sub_file_count FROM snapshot ORDER BY id";
inline constexpr const char* kHasUsageTable =
    "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'disk_usage'";
inline constexpr const char* kSelectUsage = "SELECT entries FROM disk_usage WHERE dir_id == ?1";
inline constexpr const char* kSelectAllUsage = "SELECT dir_id, entries FROM disk_usage ORDER BY dir_id";
inline constexpr const char* kHasInfo = "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'snapshot_info'";
inline constexpr const char* kSelectInfo =
    "SELECT format_version, root_path, saved_for, scan_finished, entry_count FROM snapshot_info ORDER BY rowid LIMIT 1";
// Columns added to format 1 later: a file without them fails to prepare this, and reads as
// recording no disk.
inline constexpr const char* kSelectInfoDisk =
    "SELECT disk_mount_path, disk_total_bytes, disk_free_bytes FROM snapshot_info ORDER BY rowid LIMIT 1";
inline constexpr const char* kSelectChildren = "SELECT entries FROM dir_children WHERE dir_id == ?1";
inline constexpr const char* kCountChildren = "SELECT count(*) FROM dir_children";
inline constexpr const char* kSelectAllChildren = "SELECT dir_id, entries FROM dir_children ORDER BY dir_id";
// What the scan walked, one setting a row: an "exclude" row per pattern in the order given, and
// "cross_file_systems" = "1" when the scan entered other file systems. Files without the table
// were saved before either could be chosen, and walked everything on the root's file system.
inline constexpr const char* kCreateScope =
    "CREATE TABLE IF NOT EXISTS scan_scope (position INTEGER PRIMARY KEY, setting TEXT NOT NULL, value TEXT NOT NULL)";
inline constexpr const char* kInsertScope = "INSERT INTO scan_scope (setting, value) VALUES (?1, ?2)";
inline constexpr const char* kHasScope = "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'scan_scope'";
inline constexpr const char* kSelectScope = "SELECT setting, value FROM scan_scope ORDER BY position";
inline constexpr const char* kSelectById = "SELECT * FROM snapshot WHERE id == ?1";
inline constexpr const char* kSelectByParent = "SELECT * FROM snapshot WHERE parent_id == ?";
inline constexpr const char* kSelectAll = "SELECT * FROM snapshot";

}  // namespace snapshot_sql

}  // namespace ovelle
