/*
 * Keeps a snapshot in a SQLite file: a row of numbers per entry, a blob of children per directory
 * and a single info record. The reading functions each open a connection of their own, step one or
 * two statements and copy the values out before the connection goes, handing SQLite's failures
 * back as error results. SnapshotFileWriter works the other way: opening it creates the tables and
 * begins one transaction, inserts queue in memory and go out in groups, and commit() sends what is
 * left of both queues before it ends the transaction. A writer destroyed before that rolls back.
 * Ids pass through stored_id wherever they are bound or searched for, so both sides agree on the
 * signed form in the file.
 */
#include "core/snapshot/snapshot_file.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "core/snapshot/snapshot_stem.h"
#include "core/snapshot/sqlite_connection.h"


namespace ovelle {

namespace fs = std::filesystem;

namespace {

// The journal mode is stored in the file, so every later reader uses the WAL too; the other two
// settings only speed up the writing connection.
constexpr const char* kPragmaBatch =
    "PRAGMA journal_mode = WAL;PRAGMA synchronous = NORMAL;PRAGMA cache_size = 10000;";
// A private file is written once from start to end and thrown away on any failure, so it needs
// no journal; the pages are made durable once, by the caller, before it is published. The
// exclusive lock is taken once instead of at every statement.
constexpr const char* kPrivatePragmaBatch =
    "PRAGMA journal_mode = OFF;PRAGMA synchronous = OFF;PRAGMA locking_mode = EXCLUSIVE;PRAGMA cache_size = -65536;";
// INTEGER PRIMARY KEY makes `id` the rowid itself, so a lookup by id needs no index. The order of
// the first five columns is fixed: decode_row takes them by position.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS snapshot ("
    "id INTEGER PRIMARY KEY, "
    "size INTEGER NOT NULL, "
    "dir_flag INTEGER NOT NULL, "
    "sub_folder_count INTEGER DEFAULT 0, "
    "sub_file_count INTEGER DEFAULT 0, "
    "parent_id INTEGER)";
// OR REPLACE lets a repeated id overwrite the earlier row instead of failing the save. The VALUES
// group has to stay at the end, because open_with appends further groups to this text.
constexpr const char* kInsert =
    "INSERT OR REPLACE INTO snapshot (id, size, dir_flag, sub_folder_count, sub_file_count, parent_id) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
// Rows go in groups of this many per statement: one statement keeps its cursor open from row to
// row, so rows in ascending id order are appended without a descent from the root each time.
constexpr int kRowsPerStatement = 64;
// Up to this many blobs wait in memory before they are written. A full statement binds 32 * 2 = 64
// parameters, against 64 * 6 = 384 for entry rows; SQLite limits how many one statement may have.
constexpr int kChildrenPerStatement = 32;
constexpr const char* kCreateInfo =
    "CREATE TABLE IF NOT EXISTS snapshot_info ("
    "format_version INTEGER NOT NULL, root_path TEXT NOT NULL, saved_for TEXT NOT NULL, "
    "scan_finished INTEGER NOT NULL, entry_count INTEGER NOT NULL)";
constexpr const char* kCreateChildren =
    "CREATE TABLE IF NOT EXISTS dir_children (dir_id INTEGER PRIMARY KEY, entries BLOB NOT NULL)";
// The record is one row: a second save into the same file replaces it.
constexpr const char* kInsertInfo =
    "INSERT OR REPLACE INTO snapshot_info (rowid, format_version, root_path, saved_for, scan_finished, entry_count) "
    "VALUES (1, ?1, ?2, ?3, ?4, ?5)";
constexpr const char* kInsertChildren = "INSERT OR REPLACE INTO dir_children (dir_id, entries) VALUES (?1, ?2)";
// Asking the schema gives a row or no row; selecting from a table that does not exist would be an
// error instead of an answer.
constexpr const char* kHasInfo = "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'snapshot_info'";
constexpr const char* kSelectInfo =
    "SELECT format_version, root_path, saved_for, scan_finished, entry_count FROM snapshot_info ORDER BY rowid LIMIT 1";
constexpr const char* kSelectChildren = "SELECT entries FROM dir_children WHERE dir_id == ?1";
// The order matters: SnapshotNames::children_of searches the result by halves, comparing signed
// ids just as SQLite sorts them here.
constexpr const char* kSelectAllChildren = "SELECT dir_id, entries FROM dir_children ORDER BY dir_id";
constexpr const char* kSelectById = "SELECT * FROM snapshot WHERE id == ?1";
// parent_id has no index, so this walks the whole table on each lookup.
constexpr const char* kSelectByParent = "SELECT * FROM snapshot WHERE parent_id == ?";
constexpr const char* kSelectAll = "SELECT * FROM snapshot";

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
  // Types are checked because SQLite does not enforce declared ones, and the two counts may even
  // be NULL: a NULL sub_folder_count is refused with "Invalid column type Null at index: 3, name:
  // sub_folder_count". The first column at fault is the one reported.
  std::array<int64_t, 5> v{};
  const int columns = sqlite3_column_count(stmt);
  for (int i = 0; i < static_cast<int>(v.size()); ++i) {
    if (i >= columns) return CommandError::sqlite("Invalid column index: " + std::to_string(i));
    int type = sqlite3_column_type(stmt, i);
    // The type is asked before the value is read: sqlite3_column_int64 converts silently and would
    // turn a text such as "abc" into 0.
    if (type != SQLITE_INTEGER)
      return CommandError::sqlite("Invalid column type " + type_name(type) + " at index: " + std::to_string(i) +
                                  ", name: " + sqlite3_column_name(stmt, i));
    v[i] = sqlite3_column_int64(stmt, i);
  }
  return SnapshotRow{v[0], v[1], v[2] != 0, v[3], v[4]};
}

/// A reading connection and one statement with its key bound.
struct KeyedQuery {
  // The key is bound as parameter 1, which both `?1` and a lone `?` mean, so either spelling works
  // in `sql`.
  static Result<KeyedQuery> start(const fs::path& file, const char* sql, uint64_t key) {
    Result<SqliteConnection> c = SqliteConnection::open_for_reading(file);
    if (!c) return c.error();
    Result<sqlite3_stmt*> stmt = c->prepare(sql);
    if (!stmt) return stmt.error();
    if (sqlite3_bind_int64(*stmt, 1, stored_id(key)) != SQLITE_OK) return c->error();
    // The statement is usable only while its connection is open, so the two travel together.
    return KeyedQuery{std::move(*c), *stmt};
  }
  SqliteConnection connection;
  sqlite3_stmt* stmt;
};

// The pointer is fetched before the length, the order SQLite asks for. An empty blob comes back as
// a null pointer and, like NULL, becomes an empty string; bytes after an embedded zero are kept.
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

// Call it only once has_names said yes: without the table the prepare fails. A table without its
// record is an error too, not a file without names.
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
  return info;
}

}  // namespace

// The extension is appended, not replaced, so a stem with a dot keeps all of it: "a.b" gives
// "a.b.db". An empty folder gives the bare file name, which delete_snapshot relies on.
fs::path snapshot_file_path(const fs::path& folder, std::string_view stem) {
  std::string name(stem);
  name += ".db";
  return folder / name;
}

// Each suffix is joined to the full name without a separator, as SQLite names its side files:
// "x.db" with "-wal" gives "x.db-wal". Whether the files exist is not looked at.
std::vector<fs::path> snapshot_companions(const fs::path& snapshot_file) {
  std::vector<fs::path> out;
  for (std::string_view suffix : kSnapshotCompanionSuffixes) {
    fs::path p = snapshot_file;
    p += suffix;
    out.push_back(std::move(p));
  }
  return out;
}

// An entry the snapshot does not hold is an error here, not an empty answer. One step is enough,
// since the id is the primary key.
Result<SnapshotRow> read_snapshot_row(const fs::path& file, uint64_t id) {
  Result<KeyedQuery> q = KeyedQuery::start(file, kSelectById, id);
  if (!q) return q.error();
  Result<bool> has_row = q->connection.step(q->stmt);
  if (!has_row) return has_row.error();
  if (!*has_row) return CommandError::sqlite("Query returned no rows");
  return decode_row(q->stmt);
}

// A parent without rows gives an empty list. One row that cannot be decoded fails the whole call,
// and the rows read before it are dropped.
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

// Rows reach `fn` as they are read, so when an error comes back it may already have seen some of
// them. A caller that collects rows must discard them then.
Status for_each_snapshot_row(const fs::path& file, const std::function<bool(const SnapshotRow&, int64_t)>& fn) {
  Result<SqliteConnection> c = SqliteConnection::open_for_reading(file);
  if (!c) return c.error();
  Result<sqlite3_stmt*> q = c->prepare(kSelectAll);
  if (!q) return q.error();
  // The same columns by position as a lookup by parent reads them.
  const int columns = sqlite3_column_count(*q);
  // decode_row covers only the first five columns, so the parent's place is looked up by name,
  // without regard to case as SQLite compares column names.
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
    // Decoded only after the parent check: a row skipped above cannot fail the walk through its
    // other columns, just as it would not fail a lookup by parent.
    Result<SnapshotRow> row = decode_row(*q);
    if (!row) return row.error();
    // A stop is returned as an error so that a partial read cannot pass for a complete one.
    if (!fn(*row, sqlite3_column_int64(*q, parent_column))) return CommandError::sqlite("Reading the snapshot was stopped");
  }
}

// Nothing means the file was saved without names; a record that is missing or damaged in a file
// that has the table is an error.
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

// Three answers to keep apart: an error, also when the file has no dir_children table; nothing
// when the directory has no row; and an empty string for a directory stored with an empty blob.
Result<std::optional<std::string>> read_dir_children(const fs::path& file, uint64_t dir_id) {
  Result<KeyedQuery> q = KeyedQuery::start(file, kSelectChildren, dir_id);
  if (!q) return q.error();
  Result<bool> row = q->connection.step(q->stmt);
  if (!row) return row.error();
  if (!*row) return std::optional<std::string>();
  return std::optional<std::string>(column_text(q->stmt, 0));
}

// Needs `blobs` in ascending order of signed id, as read_snapshot_names fills it. The view points
// into `bytes`, so it must not outlive this object or a change to it.
std::optional<std::string_view> SnapshotNames::children_of(uint64_t dir_id) const {
  const int64_t key = stored_id(dir_id);
  auto it = std::lower_bound(blobs.begin(), blobs.end(), key, [](const Blob& b, int64_t k) { return b.dir_id < k; });
  if (it == blobs.end() || it->dir_id != key) return std::nullopt;
  return std::string_view(bytes).substr(it->offset, it->length);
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
  // The info record's count sizes the buffers, so a million rows are not copied again and again.
  names.blobs.reserve(names.info.entry_count / 4 + 1);
  Result<sqlite3_stmt*> q = c->prepare(kSelectAllChildren);
  if (!q) return q.error();
  for (;;) {
    Result<bool> row = c->step(*q);
    if (!row) return row.error();
    if (!*row) break;
    const void* data = sqlite3_column_blob(*q, 1);
    const int length = sqlite3_column_bytes(*q, 1);
    // Offsets are kept rather than pointers, because `bytes` moves as it grows. Each blob starts
    // where the last one ended: lengths 10, 0 and 5 give offsets 0, 10 and 10.
    names.blobs.push_back({sqlite3_column_int64(*q, 0), names.bytes.size(), static_cast<uint64_t>(length)});
    if (length > 0) names.bytes.append(static_cast<const char*>(data), length);
  }
  return std::optional<SnapshotNames>(std::move(names));
}

Result<SnapshotFileWriter> SnapshotFileWriter::open(const fs::path& file) { return open_with(file, kPragmaBatch); }

// With the journal off SQLite cannot undo a transaction, so the ROLLBACK issued after a failure
// restores nothing: on any error the caller has to discard the file.
Result<SnapshotFileWriter> SnapshotFileWriter::open_private(const fs::path& file) {
  return open_with(file, kPrivatePragmaBatch);
}

Result<SnapshotFileWriter> SnapshotFileWriter::open_with(const fs::path& file, const char* pragmas) {
  Result<SqliteConnection> c = SqliteConnection::open_for_writing(file);
  if (!c) return c.error();
  // From here on an early return destroys `w`, which finalizes the statements prepared so far and
  // ends an open transaction.
  SnapshotFileWriter w(std::move(*c));
  // The order is needed: SQLite does not change the journal mode inside a transaction, and the
  // inserts below compile only against existing tables. The tables are created before BEGIN, so a
  // rollback leaves them in place.
  for (const char* sql : {pragmas, kCreateTable, kCreateInfo, kCreateChildren, "BEGIN DEFERRED"})
    if (Status s = w.db_.exec(sql); !s) return s.error();
  Result<sqlite3_stmt*> insert = w.db_.prepare(kInsert);
  if (!insert) return insert.error();
  w.insert_ = *insert;
  std::string group = kInsert;
  for (int i = 1; i < kRowsPerStatement; ++i) {
    // Row i takes parameters 6i+1 to 6i+6, the places bind_row fills when given 6i: row 1 has ?7
    // to ?12, and the last, row 63, ?379 to ?384.
    const int p = 6 * i;
    group += ",(?" + std::to_string(p + 1) + ",?" + std::to_string(p + 2) + ",?" + std::to_string(p + 3) + ",?" +
             std::to_string(p + 4) + ",?" + std::to_string(p + 5) + ",?" + std::to_string(p + 6) + ")";
  }
  Result<sqlite3_stmt*> insert_group = w.db_.prepare(group.c_str());
  if (!insert_group) return insert_group.error();
  w.insert_group_ = *insert_group;
  w.pending_.reserve(kRowsPerStatement);
  std::string children_group = kInsertChildren;
  // The same numbering with two parameters an item: item 1 takes ?3 and ?4, item 31 ?63 and ?64.
  for (int i = 1; i < kChildrenPerStatement; ++i)
    children_group += ",(?" + std::to_string(2 * i + 1) + ",?" + std::to_string(2 * i + 2) + ")";
  Result<sqlite3_stmt*> insert_children_group = w.db_.prepare(children_group.c_str());
  if (!insert_children_group) return insert_children_group.error();
  w.insert_children_group_ = *insert_children_group;
  Result<sqlite3_stmt*> insert_children = w.db_.prepare(kInsertChildren);
  if (!insert_children) return insert_children.error();
  w.insert_children_ = *insert_children;
  return w;
}

// The statements are left null in `other`, so its destructor does not finalize them a second time.
SnapshotFileWriter::SnapshotFileWriter(SnapshotFileWriter&& other) noexcept
    : db_(std::move(other.db_)),
      insert_(std::exchange(other.insert_, nullptr)),
      insert_group_(std::exchange(other.insert_group_, nullptr)),
      insert_children_(std::exchange(other.insert_children_, nullptr)),
      insert_children_group_(std::exchange(other.insert_children_group_, nullptr)),
      pending_(std::move(other.pending_)),
      pending_children_(std::move(other.pending_children_)),
      pending_children_bytes_(std::move(other.pending_children_bytes_)) {}

// Statements go first, while the connection is still open. Autocommit being off means a
// transaction is still open, as when commit() was never called; rows still queued are dropped
// unsent.
SnapshotFileWriter::~SnapshotFileWriter() {
  db_.finalize(insert_);
  db_.finalize(insert_group_);
  db_.finalize(insert_children_);
  db_.finalize(insert_children_group_);
  if (db_.handle() && !sqlite3_get_autocommit(db_.handle())) db_.exec("ROLLBACK");
}

namespace {

/// Binds `row` to the six parameters after `first` (0 for the first row of a statement).
void bind_row(sqlite3_stmt* st, int first, const SnapshotRowData& row) {
  sqlite3_bind_int64(st, first + 1, stored_id(row.id));
  sqlite3_bind_int64(st, first + 2, stored_id(row.size));
  sqlite3_bind_int64(st, first + 3, row.dir_flag ? 1 : 0);
  sqlite3_bind_int64(st, first + 4, row.sub_folder_count);
  sqlite3_bind_int64(st, first + 5, row.sub_file_count);
  sqlite3_bind_int64(st, first + 6, stored_id(row.parent_id));
}

// A full group of `group` items goes in one statement of `grouped`, a shorter remainder (the end
// of the save) one item at a time through `single`; `columns` is how many parameters an item binds.
template <typename Item, typename Bind>
Status write_in_groups(SqliteConnection& db, const std::vector<Item>& items, int group, sqlite3_stmt* grouped,
                       sqlite3_stmt* single, int columns, const Bind& bind) {
  // The error is taken before the reset, which is a further call on the same connection. The reset
  // itself is required: SQLite refuses new bindings on a statement that has been stepped and not
  // reset.
  auto run = [&](sqlite3_stmt* st) -> Status {
    int rc = sqlite3_step(st);
    Status out = rc == SQLITE_DONE ? success() : Status(db.error());
    sqlite3_reset(st);
    return out;
  };
  // Only an exactly full queue fits the grouped statement, whose parameters must all be bound.
  // With 6 columns, item 2 starts after parameter 12. Ten leftover rows run `single` ten times,
  // and an empty queue runs nothing and succeeds.
  if (items.size() == static_cast<size_t>(group)) {
    for (size_t i = 0; i < items.size(); ++i) bind(grouped, columns * static_cast<int>(i), items[i]);
    return run(grouped);
  }
  for (const Item& item : items) {
    bind(single, 0, item);
    if (Status out = run(single); !out) return out;
  }
  return success();
}

}  // namespace

// Success may mean only that the row is queued: a failure to write it shows at the call that fills
// the group, or in commit().
Status SnapshotFileWriter::insert(const SnapshotRowData& row) {
  pending_.push_back(row);
  if (pending_.size() < static_cast<size_t>(kRowsPerStatement)) return success();
  return write_pending();
}

// The queue is emptied even when the write fails, so the rows are not tried again and a later
// commit() would not miss them. An error from here has to end the save.
Status SnapshotFileWriter::write_pending() {
  Status out = write_in_groups(db_, pending_, kRowsPerStatement, insert_group_, insert_, 6, bind_row);
  pending_.clear();
  return out;
}

// Written at once, not queued, and part of the save's transaction only when called before
// commit(). The strings are bound without a copy, which holds because the statement is stepped and
// finalized before `info` can go away.
Status SnapshotFileWriter::write_info(const SnapshotInfo& info) {
  Result<sqlite3_stmt*> st = db_.prepare(kInsertInfo);
  if (!st) return st.error();
  sqlite3_bind_int64(*st, 1, info.format_version);
  sqlite3_bind_text(*st, 2, info.root_path.data(), static_cast<int>(info.root_path.size()), SQLITE_STATIC);
  sqlite3_bind_text(*st, 3, info.saved_for.data(), static_cast<int>(info.saved_for.size()), SQLITE_STATIC);
  sqlite3_bind_int64(*st, 4, info.scan_finished);
  sqlite3_bind_int64(*st, 5, stored_id(info.entry_count));
  Result<bool> stepped = db_.step(*st);
  db_.finalize(*st);
  if (!stepped) return stepped.error();
  return success();
}

// The blob is copied to the end of one shared buffer, so the caller may reuse its own at once. As
// with insert, a write error can belong to an earlier directory of the group.
Status SnapshotFileWriter::insert_dir_children(uint64_t dir_id, std::string_view blob) {
  pending_children_.push_back({dir_id, pending_children_bytes_.size(), blob.size()});
  pending_children_bytes_.append(blob);
  if (pending_children_.size() < static_cast<size_t>(kChildrenPerStatement)) return success();
  return write_pending_children();
}

// Pointers into the shared buffer are formed only now, when it no longer grows. They are bound
// without a copy, so the buffer may be cleared only after the statements have run.
Status SnapshotFileWriter::write_pending_children() {
  auto bind = [&](sqlite3_stmt* st, int first, const PendingChildren& c) {
    sqlite3_bind_int64(st, first + 1, stored_id(c.dir_id));
    // An empty directory still gets its row; a null pointer would bind NULL, not an empty blob.
    if (c.length == 0)
      sqlite3_bind_zeroblob(st, first + 2, 0);
    else
      sqlite3_bind_blob64(st, first + 2, pending_children_bytes_.data() + c.offset, c.length, SQLITE_STATIC);
  };
  Status out = write_in_groups(db_, pending_children_, kChildrenPerStatement, insert_children_group_, insert_children_, 2, bind);
  pending_children_.clear();
  pending_children_bytes_.clear();
  return out;
}

// Ends the writer's use for inserts: all four statements are finalized and set to null whether it
// succeeds or not, which also keeps the destructor from finalizing them again. If the entry rows
// fail, the queued directories are not tried.
Status SnapshotFileWriter::commit() {
  Status written = write_pending();
  if (written) written = write_pending_children();
  db_.finalize(std::exchange(insert_group_, nullptr));
  db_.finalize(std::exchange(insert_children_group_, nullptr));
  // The caller gets the error of the write that failed; the outcome of the rollback is not
  // reported.
  if (!written) {
    db_.finalize(std::exchange(insert_, nullptr));
    db_.finalize(std::exchange(insert_children_, nullptr));
    db_.exec("ROLLBACK");
    return written;
  }
  db_.finalize(std::exchange(insert_, nullptr));
  db_.finalize(std::exchange(insert_children_, nullptr));
  Status committed = db_.exec("COMMIT");
  // A failed COMMIT can leave the transaction open; nothing of this save may stay.
  if (!sqlite3_get_autocommit(db_.handle())) db_.exec("ROLLBACK");
  return committed;
}

// Meant to follow commit(), when no statement or transaction is left open. Unlike the destructor,
// it can report a failure to close.
Status SnapshotFileWriter::close() { return db_.close(); }

}  // namespace ovelle
