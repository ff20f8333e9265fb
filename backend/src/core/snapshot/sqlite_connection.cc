// The one seam to SQLite: opening for reading or writing, statements, and its errors as
// CommandErrors.
#include "core/snapshot/sqlite_connection.h"

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "core/base/host_path.h"

namespace ovelle {

namespace {

// Readers never create or change a file; writers create a missing one. URI names are taken so
// that the immutable fallback can be asked for; NOFOLLOW keeps a planted link from redirecting
// a connection to a file elsewhere.
constexpr int kReadFlags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX;
constexpr int kWriteFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX;

// The first connection to a WAL file rebuilds its index under a brief lock; a reader that
// arrives meanwhile (a query beside the scan's background read) waits instead of failing.
constexpr int kBusyWaitMs = 5000;

/// Failures that mean the log's shared memory could not be made or written, not a bad file.
bool needs_immutable_read(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN;
}

/// An error when `file` is there but is no regular file. A pipe of the snapshot's name would
/// hold the reader until something writes to it, and a link or a device could be anything.
std::optional<CommandError> unreadable_kind(const std::filesystem::path& file) {
  std::error_code ec;
  const std::filesystem::file_type type = std::filesystem::symlink_status(file, ec).type();
  if (type == std::filesystem::file_type::regular || type == std::filesystem::file_type::not_found) return std::nullopt;
  return CommandError::sqlite("unable to open database file: " + native_text(file.filename()) + " is not a regular file");
}

}  // namespace

std::string immutable_uri(const std::filesystem::path& file) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  const std::string text = native_text(file);
  // A URI path starts with "/"; SQLite's Windows layer drops it again before a drive letter.
  if (kPathSeparator == '\\' && !text.starts_with('/')) uri += '/';
  for (unsigned char c : text) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
                       c == '.' || c == '_' || c == '-' || c == '~';
    if (plain) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 0xf];
    }
  }
  uri += "?immutable=1";
  return uri;
}

Result<SqliteConnection> SqliteConnection::open(const std::string& name, int flags) {
  // No page cache laid out ahead: its 20 pages, written through at the first read, cost a
  // short command such as the snapshot list more than the reads themselves. Once, before
  // SQLite starts; later calls would be refused.
  static const bool no_bulk_cache = sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0) == SQLITE_OK;
  (void)no_bulk_cache;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    return CommandError::sqlite(std::move(message));
  }
  sqlite3_busy_timeout(db, kBusyWaitMs);
  return SqliteConnection(db);
}

Result<SqliteConnection> SqliteConnection::open_for_reading(const std::filesystem::path& file) {
  std::filesystem::path log = file;
  log += "-wal";
  for (const std::filesystem::path& p : {file, log})
    if (std::optional<CommandError> refused = unreadable_kind(p)) return *refused;
  // Without a log beside it the file holds every committed page, so reading it immutable gives
  // the same rows and, unlike a read-only connection in WAL mode, leaves no log or index file
  // behind. Published snapshots are replaced by a rename, never changed in place.
  std::error_code ec;
  if (std::filesystem::symlink_status(log, ec).type() == std::filesystem::file_type::not_found) {
    // An unopenable file gives the message a plain open gives ("unable to open database file").
    return open(immutable_uri(file), kReadFlags);
  }
  // A plain path, not a URI: a name holding "?" or "%" must reach the file system as it is.
  Result<SqliteConnection> c = open(native_text(file), kReadFlags & ~SQLITE_OPEN_URI);
  if (!c) return c;
  // Opening touches nothing yet; reading the schema is what opens the log and its index.
  int rc = sqlite3_exec(c->db_, "PRAGMA schema_version", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK || !needs_immutable_read(sqlite3_extended_errcode(c->db_))) return c;
  Result<SqliteConnection> immutable = open(immutable_uri(file), kReadFlags);
  if (!immutable) return c;  // the first error says more
  return immutable;
}

Result<SqliteConnection> SqliteConnection::open_for_writing(const std::filesystem::path& file) {
  return open(native_text(file), kWriteFlags);
}

SqliteConnection::SqliteConnection(SqliteConnection&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), stmts_(std::move(other.stmts_)) {}

SqliteConnection::~SqliteConnection() { close(); }

Status SqliteConnection::close() {
  for (sqlite3_stmt* s : stmts_) sqlite3_finalize(s);
  stmts_.clear();
  if (!db_) return success();
  int rc = sqlite3_close(std::exchange(db_, nullptr));
  if (rc != SQLITE_OK) return CommandError::sqlite(sqlite3_errstr(rc));
  return success();
}

Result<sqlite3_stmt*> SqliteConnection::prepare(const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) return error();
  stmts_.push_back(stmt);
  return stmt;
}

void SqliteConnection::finalize(sqlite3_stmt* stmt) {
  auto it = std::find(stmts_.begin(), stmts_.end(), stmt);
  if (it == stmts_.end()) return;
  stmts_.erase(it);
  sqlite3_finalize(stmt);
}

Result<bool> SqliteConnection::step(sqlite3_stmt* stmt) {
  int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return error();
}

Status SqliteConnection::exec(const char* sql) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) return error();
  return success();
}

CommandError SqliteConnection::error() const { return CommandError::sqlite(sqlite3_errmsg(db_)); }

}  // namespace ovelle
