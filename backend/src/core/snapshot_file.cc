/*
 * Keeps one disk snapshot in a SQLite file: a row per entry, a packed blob of children per
 * directory, and one information record. Saving goes through SnapshotFileWriter: open prepares the
 * tables and begins a transaction, the inserts and the information record join it, and commit ends
 * it; a writer destroyed earlier rolls back. Each read function opens its own connection and
 * closes it before returning, so calls share no state. A file with no snapshot_info table counts
 * as saved without names, which the readers of the record and of all names answer with an empty
 * optional.
 */
#include "core/snapshot_file.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "core/snapshot_folder.h"

namespace ovelle {

namespace fs = std::filesystem;

namespace {

// Writers use SQLite's default mode: a missing file is created. Readers drop the create flag:
// looking into a snapshot that does not exist must not leave an empty one behind.
constexpr int kWriteFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
constexpr int kReadFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;

// The journal mode is stored in the file, so every later reader uses the WAL too; the other two
// settings only speed up the writing connection.
constexpr const char* kPragmaBatch =
    "PRAGMA journal_mode = WAL;PRAGMA synchronous = NORMAL;PRAGMA cache_size = 10000;";
// Column order matters here: the readers use SELECT * and take the first five columns by position,
// so a new column may only go after them. An existing table is left as it is, so its rows stay.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS snapshot ("
    "id INTEGER PRIMARY KEY, "
    "size INTEGER NOT NULL, "
    "dir_flag INTEGER NOT NULL, "
    "sub_folder_count INTEGER DEFAULT 0, "
    "sub_file_count INTEGER DEFAULT 0, "
    "parent_id INTEGER)";
constexpr const char* kInsert =
    "INSERT OR REPLACE INTO snapshot (id, size, dir_flag, sub_folder_count, sub_file_count, parent_id) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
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
constexpr const char* kHasInfo = "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'snapshot_info'";
// The column order is the one info() reads by index.
constexpr const char* kSelectInfo =
    "SELECT format_version, root_path, saved_for, scan_finished, entry_count FROM snapshot_info ORDER BY rowid LIMIT 1";
constexpr const char* kSelectChildren = "SELECT entries FROM dir_children WHERE dir_id == ?1";
// The order by dir_id is signed and ascending, which the binary search in
// SnapshotNames::children_of depends on.
constexpr const char* kSelectAllChildren = "SELECT dir_id, entries FROM dir_children ORDER BY dir_id";
constexpr const char* kSelectById = "SELECT * FROM snapshot WHERE id == ?1";
constexpr const char* kSelectByParent = "SELECT * FROM snapshot WHERE parent_id == ?";

constexpr int kBusyWaitMs = 5000;

// SQLite appends these to the whole database file name, extension included, so "x.db" has
// "x.db-wal" beside it.
constexpr std::array<const char*, 3> kCompanionSuffixes = {"-wal", "-shm", "-journal"};

// The message belongs to the latest call on the connection, so it must be taken before a reset,
// finalize or close.
CommandError sqlite_error(sqlite3* db) { return CommandError::sqlite(sqlite3_errmsg(db)); }

/// Ids are unsigned; SQLite integers are signed. The bit pattern is kept, so an id of 2^63 or
/// more is stored negative and found again by the same conversion.
int64_t as_stored(uint64_t v) { return static_cast<int64_t>(v); }

/// Opens `file` with `flags`; the handle is closed again when opening fails.
Result<sqlite3*> open_connection(const fs::path& file, int flags) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open usually still yields a handle, which holds the detailed message and has to be
    // closed. Without one, only the text for the result code is available.
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    return CommandError::sqlite(std::move(message));
  }
  // The first connection to a WAL file rebuilds its index under a brief lock; a reader that
  // arrives meanwhile (a query beside the scan's background read) waits instead of failing.
  sqlite3_busy_timeout(db, kBusyWaitMs);
  return db;
}

/// A reading connection and its one statement, both released on every path.
class ReadQuery {
 public:
  ReadQuery() = default;
  ReadQuery(const ReadQuery&) = delete;
  ReadQuery& operator=(const ReadQuery&) = delete;
  ~ReadQuery() {
    // The statement goes first, because sqlite3_close refuses to close a connection that still has
    // one. Both calls accept null, so a query whose start failed halfway is released as well.
    sqlite3_finalize(stmt_);
    sqlite3_close(db_);
  }

  // Call once per object, before step(). The handle is stored in db_ before anything else can
  // fail, so the destructor closes it on each error path.
  Status start(const fs::path& file, const char* sql, uint64_t key) {
    Result<sqlite3*> db = open_connection(file, kReadFlags);
    if (!db) return db.error();
    db_ = *db;
    if (sqlite3_prepare_v2(db_, sql, -1, &stmt_, nullptr) != SQLITE_OK) return sqlite_error(db_);
    if (sqlite3_bind_int64(stmt_, 1, as_stored(key)) != SQLITE_OK) return sqlite_error(db_);
    return success();
  }

  /// True with a row to read, false when done.
  Result<bool> step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return sqlite_error(db_);
  }

  // Valid only after step() returned true. The types are checked because SQLite would otherwise
  // convert silently, turning a NULL into 0. A NULL sub_folder_count, which the table allows,
  // gives "Invalid column type Null at index: 3, name: sub_folder_count".
  Result<SnapshotRow> row() const {
    std::array<int64_t, 5> v{};
    const int columns = sqlite3_column_count(stmt_);
    for (int i = 0; i < static_cast<int>(v.size()); ++i) {
      if (i >= columns) return CommandError::sqlite("Invalid column index: " + std::to_string(i));
      int type = sqlite3_column_type(stmt_, i);
      if (type != SQLITE_INTEGER)
        return CommandError::sqlite("Invalid column type " + type_name(type) + " at index: " + std::to_string(i) +
                                    ", name: " + sqlite3_column_name(stmt_, i));
      v[i] = sqlite3_column_int64(stmt_, i);
    }
    return SnapshotRow{v[0], v[1], v[2] != 0, v[3], v[4]};
  }

 private:
  static std::string type_name(int type) {
    switch (type) {
      case SQLITE_FLOAT: return "Real";
      case SQLITE_TEXT: return "Text";
      case SQLITE_BLOB: return "Blob";
      case SQLITE_NULL: return "Null";
      default: return "Integer";
    }
  }

  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
};

/// A reading connection for the names tables; statements are finalized before it closes.
class NamesConnection {
 public:
  NamesConnection() = default;
  NamesConnection(const NamesConnection&) = delete;
  NamesConnection& operator=(const NamesConnection&) = delete;
  ~NamesConnection() {
    for (sqlite3_stmt* s : stmts_) sqlite3_finalize(s);
    sqlite3_close(db_);
  }

  Status open(const fs::path& file) {
    Result<sqlite3*> db = open_connection(file, kReadFlags);
    if (!db) return db.error();
    db_ = *db;
    return success();
  }

  // The statement stays owned by this connection and lives until its destructor, so callers must
  // not finalize it. A failed prepare leaves nothing to keep.
  Result<sqlite3_stmt*> prepare(const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) return sqlite_error(db_);
    stmts_.push_back(stmt);
    return stmt;
  }

  /// True with a row, false when done.
  Result<bool> step(sqlite3_stmt* stmt) {
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return sqlite_error(db_);
  }

  /// Whether the file was saved with names; nothing else tells the two kinds apart.
  Result<bool> has_names() {
    // Asking the schema table works on both kinds of file, whereas selecting from a missing
    // snapshot_info would already fail in prepare.
    Result<sqlite3_stmt*> q = prepare(kHasInfo);
    if (!q) return q.error();
    return step(*q);
  }

  // Call after has_names() has answered true; on a file without the table, prepare fails. A table
  // with no row is an error here, not an empty answer.
  Result<SnapshotInfo> info() {
    Result<sqlite3_stmt*> q = prepare(kSelectInfo);
    if (!q) return q.error();
    Result<bool> row = step(*q);
    if (!row) return row.error();
    if (!*row) return CommandError::sqlite("The snapshot's information record is missing");
    sqlite3_stmt* st = *q;
    // SQLite columns accept values of other types than declared, and reading such a value as an
    // integer would quietly give a converted number.
    if (sqlite3_column_type(st, 0) != SQLITE_INTEGER || sqlite3_column_type(st, 1) != SQLITE_TEXT ||
        sqlite3_column_type(st, 2) != SQLITE_TEXT || sqlite3_column_type(st, 3) != SQLITE_INTEGER ||
        sqlite3_column_type(st, 4) != SQLITE_INTEGER)
      return CommandError::sqlite("The snapshot's information record is damaged");
    SnapshotInfo info;
    info.format_version = sqlite3_column_int64(st, 0);
    info.root_path = text(st, 1);
    info.saved_for = text(st, 2);
    info.scan_finished = sqlite3_column_int64(st, 3);
    info.entry_count = static_cast<uint64_t>(sqlite3_column_int64(st, 4));
    return info;
  }

  // Copies the bytes, since SQLite's pointer dies with the next step or finalize. The explicit
  // length keeps embedded zero bytes, and a null pointer, which an empty blob also gives, becomes
  // an empty string.
  static std::string text(sqlite3_stmt* st, int column) {
    const char* p = reinterpret_cast<const char*>(sqlite3_column_blob(st, column));
    return p ? std::string(p, sqlite3_column_bytes(st, column)) : std::string();
  }

  sqlite3* db() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
  std::vector<sqlite3_stmt*> stmts_;
};

Status exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) return sqlite_error(db);
  return success();
}

}  // namespace

// The suffix is appended as text, not set as an extension, so a stem that contains a dot keeps all
// of its characters.
fs::path snapshot_file_path(const fs::path& folder, std::string_view stem) {
  std::string name(stem);
  name += ".db";
  return folder / name;
}

bool is_snapshot_companion(std::string_view file_name) {
  for (const char* suffix : kCompanionSuffixes) {
    std::string tail = std::string(".db") + suffix;
    // The strict comparison demands something before the suffix: "a.db-wal" is a companion, a bare
    // ".db-wal" is not.
    if (file_name.size() > tail.size() && file_name.ends_with(tail)) return true;
  }
  return false;
}

// Forms the names only, without looking at the disk, so a returned path may not exist.
std::vector<fs::path> snapshot_companions(const fs::path& snapshot_file) {
  std::vector<fs::path> out;
  for (const char* suffix : kCompanionSuffixes) {
    fs::path p = snapshot_file;
    p += suffix;
    out.push_back(std::move(p));
  }
  return out;
}

Result<SnapshotRow> read_snapshot_row(const fs::path& file, uint64_t id) {
  ReadQuery q;
  if (Status s = q.start(file, kSelectById, id); !s) return s.error();
  Result<bool> has_row = q.step();
  if (!has_row) return has_row.error();
  // An unknown id is an error here, whereas read_snapshot_children answers an unknown parent with
  // an empty list.
  if (!*has_row) return CommandError::sqlite("Query returned no rows");
  return q.row();
}

// All or nothing: a failing step or a badly typed row discards the rows read so far and returns
// the error.
Result<std::vector<SnapshotRow>> read_snapshot_children(const fs::path& file, uint64_t parent_id) {
  ReadQuery q;
  if (Status s = q.start(file, kSelectByParent, parent_id); !s) return s.error();
  std::vector<SnapshotRow> rows;
  for (;;) {
    Result<bool> has_row = q.step();
    if (!has_row) return has_row.error();
    if (!*has_row) return rows;
    Result<SnapshotRow> row = q.row();
    if (!row) return row.error();
    rows.push_back(*row);
  }
}

Result<std::optional<SnapshotInfo>> read_snapshot_info(const fs::path& file) {
  NamesConnection c;
  if (Status s = c.open(file); !s) return s.error();
  Result<bool> named = c.has_names();
  if (!named) return named.error();
  if (!*named) return std::optional<SnapshotInfo>();
  Result<SnapshotInfo> info = c.info();
  if (!info) return info.error();
  return std::optional<SnapshotInfo>(std::move(*info));
}

// Three answers are kept apart: no row for the directory gives an empty optional, an empty
// directory gives an empty string, and a file without the dir_children table gives an error from
// prepare.
Result<std::optional<std::string>> read_dir_children(const fs::path& file, uint64_t dir_id) {
  NamesConnection c;
  if (Status s = c.open(file); !s) return s.error();
  Result<sqlite3_stmt*> q = c.prepare(kSelectChildren);
  if (!q) return q.error();
  sqlite3_bind_int64(*q, 1, as_stored(dir_id));
  Result<bool> row = c.step(*q);
  if (!row) return row.error();
  if (!*row) return std::optional<std::string>();
  return std::optional<std::string>(NamesConnection::text(*q, 0));
}

// The key is converted to its signed form first, because the blobs are sorted by stored value: an
// id of 2^63 or more sorts before 0. The returned view points into `bytes`, so it is valid only
// while this object lives unchanged.
std::optional<std::string_view> SnapshotNames::children_of(uint64_t dir_id) const {
  const int64_t key = as_stored(dir_id);
  auto it = std::lower_bound(blobs.begin(), blobs.end(), key, [](const Blob& b, int64_t k) { return b.dir_id < k; });
  if (it == blobs.end() || it->dir_id != key) return std::nullopt;
  return std::string_view(bytes).substr(it->offset, it->length);
}

Result<std::optional<SnapshotNames>> read_snapshot_names(const fs::path& file) {
  NamesConnection c;
  if (Status s = c.open(file); !s) return s.error();
  Result<bool> named = c.has_names();
  if (!named) return named.error();
  if (!*named) return std::optional<SnapshotNames>();
  SnapshotNames names;
  Result<SnapshotInfo> info = c.info();
  if (!info) return info.error();
  names.info = std::move(*info);
  // The info record's count sizes the buffers, so a million rows are not copied again and again.
  names.blobs.reserve(names.info.entry_count / 4 + 1);
  Result<sqlite3_stmt*> q = c.prepare(kSelectAllChildren);
  if (!q) return q.error();
  for (;;) {
    Result<bool> row = c.step(*q);
    if (!row) return row.error();
    if (!*row) break;
    const void* data = sqlite3_column_blob(*q, 1);
    const int length = sqlite3_column_bytes(*q, 1);
    // The offset is the length of `bytes` before this blob is added: blobs of 10, 0 and 5 bytes
    // get offsets 0, 10 and 10. Offsets stay right when the buffer grows, where pointers would
    // not.
    names.blobs.push_back({sqlite3_column_int64(*q, 0), names.bytes.size(), static_cast<uint64_t>(length)});
    // An empty blob comes back as a null pointer, so it is recorded above but not appended.
    if (length > 0) names.bytes.append(static_cast<const char*>(data), length);
  }
  return std::optional<SnapshotNames>(std::move(names));
}

Result<SnapshotFileWriter> SnapshotFileWriter::open(const fs::path& file) {
  Result<sqlite3*> db = open_connection(file, kWriteFlags);
  if (!db) return db.error();
  // From here the writer owns the handle, and every early return closes it through the destructor.
  SnapshotFileWriter w(*db);
  if (Status s = exec(w.db_, kPragmaBatch); !s) return s.error();
  if (Status s = exec(w.db_, kCreateTable); !s) return s.error();
  if (Status s = exec(w.db_, kCreateInfo); !s) return s.error();
  if (Status s = exec(w.db_, kCreateChildren); !s) return s.error();
  if (Status s = exec(w.db_, "BEGIN DEFERRED"); !s) return s.error();
  if (sqlite3_prepare_v2(w.db_, kInsert, -1, &w.insert_, nullptr) != SQLITE_OK) return sqlite_error(w.db_);
  if (sqlite3_prepare_v2(w.db_, kInsertChildren, -1, &w.insert_children_, nullptr) != SQLITE_OK)
    return sqlite_error(w.db_);
  return w;
}

// The source is left with null pointers, so its destructor does nothing; otherwise the connection
// and statements would be released twice.
SnapshotFileWriter::SnapshotFileWriter(SnapshotFileWriter&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      insert_(std::exchange(other.insert_, nullptr)),
      insert_children_(std::exchange(other.insert_children_, nullptr)) {}

SnapshotFileWriter::~SnapshotFileWriter() {
  sqlite3_finalize(insert_);
  sqlite3_finalize(insert_children_);
  // Autocommit is off only while a transaction is open, so this undoes an uncommitted save and
  // does nothing after commit().
  if (db_ && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(db_);
}

// Usable between open() and commit(). A row with an id already in the file replaces it. A failure
// leaves the transaction open, and destroying the writer then discards the whole save.
Status SnapshotFileWriter::insert(const SnapshotRowData& row) {
  sqlite3_bind_int64(insert_, 1, as_stored(row.id));
  sqlite3_bind_int64(insert_, 2, as_stored(row.size));
  sqlite3_bind_int64(insert_, 3, row.dir_flag ? 1 : 0);
  sqlite3_bind_int64(insert_, 4, row.sub_folder_count);
  sqlite3_bind_int64(insert_, 5, row.sub_file_count);
  sqlite3_bind_int64(insert_, 6, as_stored(row.parent_id));
  int rc = sqlite3_step(insert_);
  if (rc != SQLITE_DONE) {
    // The error is captured before the reset, which is needed on both paths so that the statement
    // can be bound again for the next row.
    CommandError e = sqlite_error(db_);
    sqlite3_reset(insert_);
    return e;
  }
  sqlite3_reset(insert_);
  return success();
}

Status SnapshotFileWriter::write_info(const SnapshotInfo& info) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, kInsertInfo, -1, &st, nullptr) != SQLITE_OK) return sqlite_error(db_);
  sqlite3_bind_int64(st, 1, info.format_version);
  // SQLITE_STATIC means SQLite does not copy the text; `info` outlives the statement, which is
  // finalized before returning.
  sqlite3_bind_text(st, 2, info.root_path.data(), static_cast<int>(info.root_path.size()), SQLITE_STATIC);
  sqlite3_bind_text(st, 3, info.saved_for.data(), static_cast<int>(info.saved_for.size()), SQLITE_STATIC);
  sqlite3_bind_int64(st, 4, info.scan_finished);
  sqlite3_bind_int64(st, 5, as_stored(info.entry_count));
  int rc = sqlite3_step(st);
  // The status is built before the finalize so that it still carries this step's message.
  Status out = rc == SQLITE_DONE ? success() : Status(sqlite_error(db_));
  sqlite3_finalize(st);
  return out;
}

Status SnapshotFileWriter::insert_dir_children(uint64_t dir_id, std::string_view blob) {
  sqlite3_bind_int64(insert_children_, 1, as_stored(dir_id));
  // An empty directory still gets its row; a null pointer would bind NULL, not an empty blob.
  if (blob.empty())
    sqlite3_bind_zeroblob(insert_children_, 2, 0);
  else
    sqlite3_bind_blob64(insert_children_, 2, blob.data(), blob.size(), SQLITE_STATIC);
  int rc = sqlite3_step(insert_children_);
  Status out = rc == SQLITE_DONE ? success() : Status(sqlite_error(db_));
  // The binding survives the reset and still points at the caller's blob, but both parameters are
  // bound anew before the next step.
  sqlite3_reset(insert_children_);
  return out;
}

// Ends the writer's use for rows: both insert statements are gone afterwards, while the connection
// stays open until destruction.
Status SnapshotFileWriter::commit() {
  sqlite3_finalize(std::exchange(insert_, nullptr));
  sqlite3_finalize(std::exchange(insert_children_, nullptr));
  Status committed = exec(db_, "COMMIT");
  // A failed COMMIT can leave the transaction open; nothing of this save may stay.
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  return committed;
}

}  // namespace ovelle
