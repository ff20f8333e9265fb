// The fleet store as the page reads it (--fleet URL): one read-only connection, shared by the
// page's commands one at a time, opened again when the server dropped it.
#include <memory>
#include <mutex>
#include <string>

#include "core/commands/fleet_reader.h"
#include "core/fleet/fleet_queries.h"
#include "core/fleet/pg_connection.h"
#include "shell/modules/entry_points.h"

namespace ovelle {

namespace {

/// Opens `url` for reading only: every transaction of the session is read-only, so no command
/// of the page can write to the store whatever it sends.
Result<std::unique_ptr<PgConnection>> open_read_only(const std::string& url) {
  Result<std::unique_ptr<PgConnection>> db = PgConnection::connect(url);
  if (!db) return db.error();
  if (Status s = (*db)->run("SET default_transaction_read_only = on"); !s) return s.error();
  return db;
}

class PgFleetReader final : public FleetReader {
 public:
  PgFleetReader(std::string url, std::unique_ptr<PgConnection> db) : url_(std::move(url)), db_(std::move(db)) {
    PGconn* c = db_->raw();
    info_ = {PQhost(c) ? PQhost(c) : "", PQdb(c) ? PQdb(c) : "", PQuser(c) ? PQuser(c) : ""};
  }

  FleetStoreInfo store() const override { return info_; }

  Result<std::vector<FleetHost>> hosts() override {
    return with_store([&](PgConnection& db) { return fleet_hosts(db); });
  }
  Result<FolderHistory> history(const std::string& host, const std::string& path) override {
    return with_store([&](PgConnection& db) { return folder_history(db, host, path); });
  }
  Result<FleetChanges> changes(const FleetChangesQuery& q) override {
    return with_store([&](PgConnection& db) { return fleet_changes(db, q.host, q.root, q.from, q.to, q.limit); });
  }
  Result<FleetTree> tree(const FleetTreeQuery& q) override {
    return with_store([&](PgConnection& db) { return fleet_tree(db, q.host, q.root, q.stem, q.path, q.compare_to); });
  }

 private:
  /// Runs `ask` alone on the connection (libpq's connection is not for two threads at once),
  /// connecting again first when the last answer found it broken.
  template <class Ask>
  auto with_store(Ask ask) -> decltype(ask(std::declval<PgConnection&>())) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (PQstatus(db_->raw()) != CONNECTION_OK) {
      Result<std::unique_ptr<PgConnection>> again = open_read_only(url_);
      if (!again) return again.error();
      db_ = std::move(*again);
    }
    return ask(*db_);
  }

  const std::string url_;
  FleetStoreInfo info_;
  std::mutex mutex_;
  std::unique_ptr<PgConnection> db_;
};

}  // namespace

}  // namespace ovelle

extern "C" ovelle::FleetReader* ovelle_fleet_reader_open(const char* url, std::string* error) {
  ovelle::Result<std::unique_ptr<ovelle::PgConnection>> db = ovelle::open_read_only(url);
  if (!db) {
    *error = db.error().text;
    return nullptr;
  }
  return new ovelle::PgFleetReader(url, std::move(*db));
}
