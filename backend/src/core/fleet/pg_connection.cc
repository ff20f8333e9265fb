// The PostgreSQL door: libpq's C API behind a connection that answers CommandErrors.
#include "core/fleet/pg_connection.h"

#include <cctype>
#include <charconv>
#include <cstdlib>

namespace ovelle {

namespace {

constexpr std::string_view kMask = "***";

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

/// postgresql://user:secret@host/db?password=secret&x=y
std::string mask_uri(std::string_view url, size_t scheme_end) {
  std::string out(url.substr(0, scheme_end));
  const size_t query = url.find('?', scheme_end);
  std::string_view head = url.substr(scheme_end, query == std::string_view::npos ? std::string_view::npos : query - scheme_end);
  // The user part ends at the last "@" before the path; a password is percent-encoded, but a
  // careless one with a raw "/" must still not show, so the whole head is searched.
  const size_t at = head.rfind('@');
  if (at != std::string_view::npos) {
    std::string_view user = head.substr(0, at);
    const size_t colon = user.find(':');
    if (colon != std::string_view::npos) {
      out.append(user.substr(0, colon + 1)).append(kMask);
    } else {
      out.append(user);
    }
    out.append(head.substr(at));
  } else {
    out.append(head);
  }
  if (query == std::string_view::npos) return out;
  std::string_view params = url.substr(query + 1);
  out += '?';
  for (bool first = true; !params.empty() || first; first = false) {
    const size_t amp = params.find('&');
    std::string_view param = params.substr(0, amp);
    if (!first) out += '&';
    if (starts_with_nocase(param, "password=")) {
      out.append(param.substr(0, 9)).append(kMask);
    } else {
      out.append(param);
    }
    if (amp == std::string_view::npos) break;
    params.remove_prefix(amp + 1);
  }
  return out;
}

/// host=h password='it''s' dbname=d: words of key = value, a value quoted with '...' and
/// backslash escapes, or bare up to white space.
std::string mask_words(std::string_view text) {
  std::string out;
  size_t i = 0;
  auto skip_space = [&] {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  };
  while (true) {
    skip_space();
    if (i >= text.size()) break;
    const size_t key_start = i;
    while (i < text.size() && text[i] != '=' && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    std::string_view key = text.substr(key_start, i - key_start);
    skip_space();
    std::string value;
    bool has_value = false;
    if (i < text.size() && text[i] == '=') {
      has_value = true;
      ++i;
      skip_space();
      const size_t value_start = i;
      if (i < text.size() && text[i] == '\'') {
        for (++i; i < text.size() && text[i] != '\''; ++i)
          if (text[i] == '\\') ++i;
        i = std::min(i + 1, text.size());
      } else {
        while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
      }
      value = std::string(text.substr(value_start, i - value_start));
    }
    if (!out.empty()) out += ' ';
    out.append(key);
    if (has_value) out.append("=").append(key == "password" ? std::string(kMask) : value);
  }
  return out;
}

}  // namespace

std::string mask_connection_url(std::string_view url) {
  for (std::string_view scheme : {"postgresql://", "postgres://"})
    if (starts_with_nocase(url, scheme)) return mask_uri(url, scheme.size());
  return mask_words(url);
}

int64_t PgRows::integer(int row, int col) const {
  const char* v = PQgetvalue(r_.get(), row, col);
  int64_t n = 0;
  std::from_chars(v, v + std::char_traits<char>::length(v), n);
  return n;
}

std::optional<int64_t> PgRows::maybe_integer(int row, int col) const {
  if (is_null(row, col)) return std::nullopt;
  return integer(row, col);
}

double PgRows::real(int row, int col) const { return std::strtod(PQgetvalue(r_.get(), row, col), nullptr); }

PgParam pg_param(int64_t n) { return std::to_string(n); }
PgParam pg_param(std::string s) { return s; }
PgParam pg_param(std::string_view s) { return std::string(s); }
PgParam pg_param(const char* s) { return std::string(s); }

Result<std::unique_ptr<PgConnection>> PgConnection::connect(const std::string& url) {
  // libpq's complaint about a malformed string quotes the words around the fault, which may be
  // the password: it is replaced by a message of our own.
  char* parse_error = nullptr;
  PQconninfoOption* options = PQconninfoParse(url.c_str(), &parse_error);
  if (parse_error) PQfreemem(parse_error);
  if (!options)
    return CommandError{ErrorKind::DatabaseGeneralErr,
                        "The fleet store's address cannot be read: give postgresql://USER@HOST/DATABASE or "
                        "\"host=HOST dbname=DATABASE user=USER\""};
  PQconninfoFree(options);
  PGconn* conn = PQconnectdb(url.c_str());
  if (!conn) return CommandError{ErrorKind::DatabaseGeneralErr, "Cannot reach the fleet store: out of memory"};
  if (PQstatus(conn) != CONNECTION_OK) {
    std::string why = PQerrorMessage(conn);
    while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
    PQfinish(conn);
    return CommandError{ErrorKind::DatabaseGeneralErr,
                        "Cannot connect to the fleet store " + mask_connection_url(url) + ": " + why};
  }
  // Notices (a partition that already exists) are not the user's business.
  PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
  std::unique_ptr<PgConnection> db(new PgConnection(conn));
  if (Status s = db->run("SET client_encoding = 'UTF8'; SET TIME ZONE 'UTC'"); !s) return s.error();
  return db;
}

PgConnection::~PgConnection() { PQfinish(conn_); }

CommandError PgConnection::error(const std::string& what) const {
  std::string why = PQerrorMessage(conn_);
  while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
  return CommandError{ErrorKind::DatabaseGeneralErr, what + ": " + why};
}

Result<PgRows> PgConnection::query(const std::string& sql, const std::vector<PgParam>& params) {
  std::vector<const char*> values;
  values.reserve(params.size());
  for (const PgParam& p : params) values.push_back(p ? p->c_str() : nullptr);
  PGresult* r = PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                             nullptr, 0);
  const ExecStatusType status = PQresultStatus(r);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    PQclear(r);
    return error("The fleet store refused a statement");
  }
  return PgRows(r);
}

Status PgConnection::run(const std::string& sql) {
  PGresult* r = PQexec(conn_, sql.c_str());
  const ExecStatusType status = PQresultStatus(r);
  PQclear(r);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) return error("The fleet store refused a statement");
  return success();
}

Status PgConnection::copy_in(const std::string& copy_sql, const std::function<bool(std::string& buffer)>& fill) {
  PGresult* r = PQexec(conn_, copy_sql.c_str());
  const ExecStatusType status = PQresultStatus(r);
  PQclear(r);
  if (status != PGRES_COPY_IN) return error("The fleet store refused a bulk write");
  std::string buffer;
  bool more = true;
  bool sent = true;
  while (more && sent) {
    buffer.clear();
    more = fill(buffer);
    if (!buffer.empty()) sent = PQputCopyData(conn_, buffer.data(), static_cast<int>(buffer.size())) == 1;
  }
  if (PQputCopyEnd(conn_, sent ? nullptr : "send failed") != 1) return error("A bulk write to the fleet store failed");
  bool ok = sent;
  while (PGresult* end = PQgetResult(conn_)) {
    if (PQresultStatus(end) != PGRES_COMMAND_OK) ok = false;
    PQclear(end);
  }
  if (!ok) return error("A bulk write to the fleet store failed");
  return success();
}

Status PgConnection::copy_out(const std::string& copy_sql, const std::function<void(std::string_view line)>& row) {
  PGresult* r = PQexec(conn_, copy_sql.c_str());
  const ExecStatusType status = PQresultStatus(r);
  PQclear(r);
  if (status != PGRES_COPY_OUT) return error("The fleet store refused a bulk read");
  char* line = nullptr;
  int n = 0;
  while ((n = PQgetCopyData(conn_, &line, 0)) > 0) {
    std::string_view text(line, static_cast<size_t>(n));
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    row(text);
    PQfreemem(line);
  }
  bool ok = n == -1;
  while (PGresult* end = PQgetResult(conn_)) {
    if (PQresultStatus(end) != PGRES_COMMAND_OK) ok = false;
    PQclear(end);
  }
  if (!ok) return error("A bulk read from the fleet store failed");
  return success();
}

void append_copy_text(std::string& row, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '\\': row += "\\\\"; break;
      case '\t': row += "\\t"; break;
      case '\n': row += "\\n"; break;
      case '\r': row += "\\r"; break;
      default: row += c;
    }
  }
}

Status in_transaction(PgConnection& db, const std::function<Status()>& work) {
  if (Status s = db.run("BEGIN"); !s) return s;
  Status done = work();
  if (done) done = db.run("COMMIT");
  if (!done) (void)db.run("ROLLBACK");
  return done;
}

}  // namespace ovelle
