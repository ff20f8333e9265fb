// The one door to a PostgreSQL server: a connection, parameterised statements, COPY in and out,
// and transactions, with every failure as a CommandError whose text never holds a password.
#pragma once

#include <libpq-fe.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"

namespace ovelle {

/// A connection string with any password replaced by "***", in both of libpq's forms
/// (postgresql://user:secret@host/db?password=secret and key=value words). Every message that
/// names a server goes through here: a password must never reach a terminal or a log.
std::string mask_connection_url(std::string_view url);

/// The rows of one answer, read by row and column as text; NULL reads as nothing.
class PgRows {
 public:
  explicit PgRows(PGresult* r) : r_(r, PQclear) {}
  int size() const { return PQntuples(r_.get()); }
  bool is_null(int row, int col) const { return PQgetisnull(r_.get(), row, col) != 0; }
  std::string text(int row, int col) const { return PQgetvalue(r_.get(), row, col); }
  int64_t integer(int row, int col) const;
  std::optional<int64_t> maybe_integer(int row, int col) const;
  double real(int row, int col) const;

 private:
  std::shared_ptr<PGresult> r_;
};

/// A parameter of a statement: text, or SQL NULL. Numbers go as their decimal text.
using PgParam = std::optional<std::string>;
PgParam pg_param(int64_t n);
PgParam pg_param(std::string s);
PgParam pg_param(std::string_view s);
PgParam pg_param(const char* s);

class PgConnection {
 public:
  /// Connects with `url` (libpq's URI or key=value form). The password comes from the URL or
  /// libpq's usual places (PGPASSWORD, ~/.pgpass, a service file); a refusal is a
  /// DatabaseGeneralErr naming the masked URL. The session speaks UTF-8 and UTC.
  static Result<std::unique_ptr<PgConnection>> connect(const std::string& url);
  ~PgConnection();
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  /// Runs one statement; values only ever travel as parameters, never inside `sql`.
  Result<PgRows> query(const std::string& sql, const std::vector<PgParam>& params = {});
  /// Runs one or more statements without parameters (schema text, transaction control).
  Status run(const std::string& sql);

  /// COPY ... FROM STDIN in text format: `fill` appends rows (tab-separated, "\N" for NULL,
  /// text escaped with copy_text) to the buffer it is given; it is called until it answers
  /// false, and each buffer is sent as it grows.
  Status copy_in(const std::string& copy_sql, const std::function<bool(std::string& buffer)>& fill);
  /// COPY ... TO STDOUT in text format: `row` gets each line without its line feed.
  Status copy_out(const std::string& copy_sql, const std::function<void(std::string_view line)>& row);

  PGconn* raw() { return conn_; }

 private:
  explicit PgConnection(PGconn* conn) : conn_(conn) {}
  CommandError error(const std::string& what) const;
  PGconn* conn_;
};

/// `text` escaped for a COPY text row: backslash, tab, line feed and carriage return.
void append_copy_text(std::string& row, std::string_view text);

/// Runs `work` inside BEGIN ... COMMIT; any failure of `work` or of the commit rolls back, so
/// nothing of it is stored.
Status in_transaction(PgConnection& db, const std::function<Status()>& work);

}  // namespace ovelle
