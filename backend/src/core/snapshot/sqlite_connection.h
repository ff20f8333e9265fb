// The one seam to SQLite: opening for reading or writing, statements, and its errors as
// CommandErrors.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/base/result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace ovelle {

/// One SQLite connection and the statements prepared on it, all released on every path.
/// Every failure is an SqliteError with the database layer's message.
class SqliteConnection {
 public:
  /// Opens an existing file for reading only: a missing file is an error and nothing is created
  /// or left beside it. A file with no log beside it is read immutable; one with a log is read
  /// through it, and immutable where the log's shared-memory file cannot be made (a folder the
  /// user cannot write).
  static Result<SqliteConnection> open_for_reading(const std::filesystem::path& file);
  /// Opens `file` for writing, creating it when missing; a link at its name is refused.
  static Result<SqliteConnection> open_for_writing(const std::filesystem::path& file);

  SqliteConnection(SqliteConnection&& other) noexcept;
  SqliteConnection& operator=(SqliteConnection&&) = delete;
  SqliteConnection(const SqliteConnection&) = delete;
  ~SqliteConnection();

  /// A statement owned by the connection, finalized when it closes unless released before.
  Result<::sqlite3_stmt*> prepare(const char* sql);
  void finalize(::sqlite3_stmt* stmt);
  /// True with a row to read, false when done.
  Result<bool> step(::sqlite3_stmt* stmt);
  Status exec(const char* sql);
  CommandError error() const;
  ::sqlite3* handle() const { return db_; }

  /// Releases the statements and closes the connection; the error of closing, if any.
  Status close();

 private:
  explicit SqliteConnection(::sqlite3* db) : db_(db) {}
  static Result<SqliteConnection> open(const std::string& name, int flags);

  ::sqlite3* db_ = nullptr;
  std::vector<::sqlite3_stmt*> stmts_;
};

/// `file` as an SQLite URI that reads it immutable; every byte that could end the path or
/// start a query is percent-encoded.
std::string immutable_uri(const std::filesystem::path& file);

}  // namespace ovelle
