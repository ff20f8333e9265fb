// Reading snapshot files: one row, a directory's rows, every row, the info record and the names;
// nothing is ever created by a read.
#include "core/snapshot/snapshot_reader.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "core/snapshot/sqlite_connection.h"

namespace ovelle {

namespace fs = std::filesystem;

using namespace snapshot_sql;

namespace {

std::string type_name(int type) {
  switch (type) {
    case SQLITE_FLOAT: return "Real";
    case SQLITE_TEXT: return "Text";
    case SQLITE_BLOB: return "Blob";
    case SQLITE_NULL: return "Null";
    default: return "Integer";
  }
}

/// The row under the statement, its first five columns taken by position, each an integer.
Result<SnapshotRow> decode_row(sqlite3_stmt* stmt) {
  std::array<int64_t, 5> v{};
  const int columns = sqlite3_column_count(stmt);
  for (int i = 0; i < static_cast<int>(v.size()); ++i) {
    if (i >= columns) return CommandError::sqlite("Invalid column index: " + std::to_string(i));
    int type = sqlite3_column_type(stmt, i);
    if (type != SQLITE_INTEGER)
      return CommandError::sqlite("Invalid column type " + type_name(type) + " at index: " + std::to_string(i) +
                                  ", name: " + sqlite3_column_name(stmt, i));
    v[i] = sqlite3_column_int64(stmt, i);
  }
  return SnapshotRow{v[0], v[1], v[2] != 0, v[3], v[4]};
}

/// A reading connection and one statement with its key bound.
struct KeyedQuery {
  static Result<KeyedQuery> start(const fs::path& file, const char* sql, uint64_t key) {
    Result<SqliteConnection> c = SqliteConnection::open_for_reading(file);
    if (!c) return c.error();
    Result<sqlite3_stmt*> stmt = c->prepare(sql);
    if (!stmt) return stmt.error();
    if (sqlite3_bind_int64(*stmt, 1, stored_id(key)) != SQLITE_OK) return c->error();
    return KeyedQuery{std::move(*c), *stmt};
  }
  SqliteConnection connection;
  sqlite3_stmt* stmt;
};

std::string column_text(sqlite3_stmt* st, int column) {
  const char* p = reinterpret_cast<const char*>(sqlite3_column_blob(st, column));
  return p ? std::string(p, sqlite3_column_bytes(st, column)) : std::string();
}

/// Whether the file was saved with names; nothing else tells the two kinds apart.
Result<bool> has_names(SqliteConnection& c) {
  Result<sqlite3_stmt*> q = c.prepare(kHasInfo);
  if (!q) return q.error();
  return c.step(*q);
}

Result<SnapshotInfo> read_info(SqliteConnection& c) {
  Result<sqlite3_stmt*> q = c.prepare(kSelectInfo);
  if (!q) return q.error();
  Result<bool> row = c.step(*q);
  if (!row) return row.error();
  if (!*row) return CommandError::sqlite("The snapshot's information record is missing");
  sqlite3_stmt* st = *q;
  if (sqlite3_column_type(st, 0) != SQLITE_INTEGER || sqlite3_column_type(st, 1) != SQLITE_TEXT ||
      sqlite3_column_type(st, 2) != SQLITE_TEXT || sqlite3_column_type(st, 3) != SQLITE_INTEGER ||
      sqlite3_column_type(st, 4) != SQLITE_INTEGER)
    return CommandError::sqlite("The snapshot's information record is damaged");
  SnapshotInfo info;
  info.format_version = sqlite3_column_int64(st, 0);
  info.root_path = column_text(st, 1);
  info.saved_for = column_text(st, 2);
  info.scan_finished = sqlite3_column_int64(st, 3);
  info.entry_count = static_cast<uint64_t>(sqlite3_column_int64(st, 4));
  Result<sqlite3_stmt*> disk = c.prepare(kSelectInfoDisk);
  Result<bool> disk_row = disk ? c.step(*disk) : Result<bool>(false);
  if (disk_row && *disk_row && sqlite3_column_type(*disk, 0) == SQLITE_TEXT &&
      sqlite3_column_type(*disk, 1) == SQLITE_INTEGER && sqlite3_column_type(*disk, 2) == SQLITE_INTEGER) {
    const int64_t total = sqlite3_column_int64(*disk, 1);
    const int64_t free = sqlite3_column_int64(*disk, 2);
    // Figures no disk can have are left out rather than trusted by a forecast.
    if (total > 0 && free >= 0 && free <= total) {
      info.disk_mount_path = column_text(*disk, 0);
      info.disk_total_bytes = static_cast<uint64_t>(total);
      info.disk_free_bytes = static_cast<uint64_t>(free);
    }
  }
  return info;
}

}  // namespace

Result<SnapshotRow> read_snapshot_row(const fs::path& file, uint64_t id) {
  Result<KeyedQuery> q = KeyedQuery::start(file, kSelectById, id);
  if (!q) return q.error();
  Result<bool> has_row = q->connection.step(q->stmt);
  if (!has_row) return has_row.error();
  if (!*has_row) return CommandError::sqlite("Query returned no rows");
  return decode_row(q->stmt);
}

Result<std::vector<SnapshotRow>> read_snapshot_children(const fs::path& file, uint64_t parent_id) {
  Result<KeyedQuery> q = KeyedQuery::start(file, kSelectByParent, parent_id);
  if (!q) return q.error();
  std::vector<SnapshotRow> rows;
  for (;;) {
    Result<bool> has_row = q->connection.step(q->stmt);
    if (!has_row) return has_row.error();
    if (!*has_row) return rows;
    Result<SnapshotRow> row = decode_row(q->stmt);
    if (!row) return row.error();
    rows.push_back(*row);
  }
}

Status for_each_snapshot_row(const fs::path& file, const std::function<bool(const SnapshotRow&, int64_t)>& fn) {
  Result<SqliteConnection> c = SqliteConnection::open_for_reading(file);
  if (!c) return c.error();
  Result<sqlite3_stmt*> q = c->prepare(kSelectAll);
  if (!q) return q.error();
  // The same columns by position as a lookup by parent reads them.
  const int columns = sqlite3_column_count(*q);
  int parent_column = -1;
  for (int i = 0; i < columns; ++i)
    if (sqlite3_stricmp(sqlite3_column_name(*q, i), "parent_id") == 0) parent_column = i;
  if (parent_column < 0) return CommandError::sqlite("The snapshot table has no parent_id column");
  for (;;) {
    Result<bool> has_row = c->step(*q);
    if (!has_row) return has_row.error();
    if (!*has_row) return success();
    // A parent that is not an integer never equals the integer a lookup binds.
    if (sqlite3_column_type(*q, parent_column) != SQLITE_INTEGER) continue;
    Result<SnapshotRow> row = decode_row(*q);
    if (!row) return row.error();
    if (!fn(*row, sqlite3_column_int64(*q, parent_column))) return CommandError::sqlite("Reading the snapshot was stopped");
  }
}

Result<std::optional<SnapshotInfo>> read_snapshot_info(const fs::path& file) {
  Result<SqliteConnection> c = SqliteConnection::open_for_reading(file);
  if (!c) return c.error();
  Result<bool> named = has_names(*c);
  if (!named) return named.error();
  if (!*named) return std::optional<SnapshotInfo>();
  Result<SnapshotInfo> info = read_info(*c);
  if (!info) return info.error();
  return std::optional<SnapshotInfo>(std::move(*info));
}

Result<RecordedScope> read_snapshot_scope(const fs::path& file) {
  Result<SqliteConnection> c = SqliteConnection::open_for_reading(file);
  if (!c) return c.error();
  Result<sqlite3_stmt*> has = c->prepare(kHasScope);
  if (!has) return has.error();
  Result<bool> recorded = c->step(*has);
  if (!recorded) return recorded.error();
  RecordedScope scope;
  if (!*recorded) return scope;
  Result<sqlite3_stmt*> q = c->prepare(kSelectScope);
  if (!q) return q.error();
  for (;;) {
    Result<bool> row = c->step(*q);
    if (!row) return row.error();
    if (!*row) return scope;
    const std::string setting = column_text(*q, 0);
    std::string value = column_text(*q, 1);
    // Settings a later program adds are passed over: this one cannot tell what they changed.
    if (setting == "exclude") scope.exclusions.push_back(std::move(value));
    if (setting == "cross_file_systems") scope.crossed_file_systems = value == "1";
  }
}

Result<std::optional<std::string>> read_dir_children(const fs::path& file, uint64_t dir_id) {
  Result<KeyedQuery> q = KeyedQuery::start(file, kSelectChildren, dir_id);
  if (!q) return q.error();
  Result<bool> row = q->connection.step(q->stmt);
  if (!row) return row.error();
  if (!*row) return std::optional<std::string>();
  return std::optional<std::string>(column_text(q->stmt, 0));
}

namespace {

std::optional<std::string_view> blob_of(const std::vector<SnapshotNames::Blob>& blobs, const std::string& bytes,
                                        uint64_t dir_id) {
  const int64_t key = stored_id(dir_id);
  auto it = std::lower_bound(blobs.begin(), blobs.end(), key,
                             [](const SnapshotNames::Blob& b, int64_t k) { return b.dir_id < k; });
  if (it == blobs.end() || it->dir_id != key) return std::nullopt;
  return std::string_view(bytes).substr(it->offset, it->length);
}

/// Whether the file has the disk_usage table (format 2). A file that has it records usage only
/// when the root's holder row is there too.
Result<bool> has_usage_table(SqliteConnection& c) {
  Result<sqlite3_stmt*> q = c.prepare(kHasUsageTable);
  if (!q) return q.error();
  return c.step(*q);
}

}  // namespace

std::optional<std::string_view> SnapshotNames::children_of(uint64_t dir_id) const { return blob_of(blobs, bytes, dir_id); }

std::optional<std::string_view> SnapshotNames::usage_of(uint64_t dir_id) const {
  return blob_of(usage_blobs, usage_bytes, dir_id);
}

Result<std::optional<std::string>> read_dir_usage(const fs::path& file, uint64_t dir_id) {
  Result<SqliteConnection> c = SqliteConnection::open_for_reading(file);
  if (!c) return c.error();
  Result<bool> has_table = has_usage_table(*c);
  if (!has_table) return has_table.error();
  if (!*has_table) return std::optional<std::string>();
  Result<sqlite3_stmt*> q = c->prepare(kSelectUsage);
  if (!q) return q.error();
  if (sqlite3_bind_int64(*q, 1, stored_id(dir_id)) != SQLITE_OK) return c->error();
  Result<bool> row = c->step(*q);
  if (!row) return row.error();
  if (!*row) return std::optional<std::string>();
  return std::optional<std::string>(column_text(*q, 0));
}

Result<std::optional<SnapshotNames>> read_snapshot_names(const fs::path& file) {
  Result<SqliteConnection> c = SqliteConnection::open_for_reading(file);
  if (!c) return c.error();
  Result<bool> named = has_names(*c);
  if (!named) return named.error();
  if (!*named) return std::optional<SnapshotNames>();
  SnapshotNames names;
  Result<SnapshotInfo> info = read_info(*c);
  if (!info) return info.error();
  names.info = std::move(*info);
  // Sized by the rows really there, so a million are not copied again and again. Never by the
  // info record's count: a crafted file can claim any number there.
  Result<sqlite3_stmt*> count = c->prepare(kCountChildren);
  if (!count) return count.error();
  Result<bool> counted = c->step(*count);
  if (!counted) return counted.error();
  if (*counted) names.blobs.reserve(static_cast<size_t>(std::max<int64_t>(0, sqlite3_column_int64(*count, 0))));
  Result<sqlite3_stmt*> q = c->prepare(kSelectAllChildren);
  if (!q) return q.error();
  for (;;) {
    Result<bool> row = c->step(*q);
    if (!row) return row.error();
    if (!*row) break;
    const void* data = sqlite3_column_blob(*q, 1);
    const int length = sqlite3_column_bytes(*q, 1);
    names.blobs.push_back({sqlite3_column_int64(*q, 0), names.bytes.size(), static_cast<uint64_t>(length)});
    if (length > 0) names.bytes.append(static_cast<const char*>(data), length);
  }
  Result<bool> has_usage = has_usage_table(*c);
  if (!has_usage) return has_usage.error();
  if (*has_usage) {
    Result<sqlite3_stmt*> u = c->prepare(kSelectAllUsage);
    if (!u) return u.error();
    for (;;) {
      Result<bool> row = c->step(*u);
      if (!row) return row.error();
      if (!*row) break;
      const void* data = sqlite3_column_blob(*u, 1);
      const int length = sqlite3_column_bytes(*u, 1);
      names.usage_blobs.push_back({sqlite3_column_int64(*u, 0), names.usage_bytes.size(), static_cast<uint64_t>(length)});
      if (length > 0) names.usage_bytes.append(static_cast<const char*>(data), length);
    }
    if (!names.usage_of(0)) names.usage_blobs.clear();  // the table without the root's row: no usage recorded
  }
  return std::optional<SnapshotNames>(std::move(names));
}

}  // namespace ovelle
