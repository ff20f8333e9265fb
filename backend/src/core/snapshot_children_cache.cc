#include "core/snapshot_children_cache.h"

#include <sqlite3.h>

#include <limits>

namespace ovelle {

namespace fs = std::filesystem;

namespace {

// Without the create flag: reading a snapshot that does not exist must not leave one behind.
constexpr int kReadFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;

class Connection {
 public:
  ~Connection() {
    sqlite3_finalize(stmt);
    sqlite3_close(db);
  }
  sqlite3* db = nullptr;
  sqlite3_stmt* stmt = nullptr;
};

}  // namespace

std::optional<SnapshotChildrenCache::Version> SnapshotChildrenCache::version_of(const fs::path& file) {
  std::error_code ec;
  Version v;
  v.file = file;
  v.size = fs::file_size(file, ec);
  if (ec) return std::nullopt;
  v.written = fs::last_write_time(file, ec);
  if (ec) return std::nullopt;
  fs::path log = file;
  log += "-wal";
  v.log_size = fs::file_size(log, ec);
  v.has_log = !ec;
  if (v.has_log) v.log_written = fs::last_write_time(log, ec);
  return v;
}

std::unique_ptr<const SnapshotChildrenCache::Table> SnapshotChildrenCache::load(const fs::path& file) {
  Connection c;
  if (sqlite3_open_v2(file.c_str(), &c.db, kReadFlags, nullptr) != SQLITE_OK) return nullptr;
  sqlite3_busy_timeout(c.db, 5000);  // another reader may be rebuilding the WAL index
  // The same columns by position as a lookup by parent reads them.
  if (sqlite3_prepare_v2(c.db, "SELECT * FROM snapshot", -1, &c.stmt, nullptr) != SQLITE_OK) return nullptr;
  const int columns = sqlite3_column_count(c.stmt);
  int parent_column = -1;
  for (int i = 0; i < columns; ++i)
    if (sqlite3_stricmp(sqlite3_column_name(c.stmt, i), "parent_id") == 0) parent_column = i;
  if (columns < 5 || parent_column < 0) return nullptr;

  auto table = std::make_unique<Table>();
  std::vector<int64_t> parents;  // of each row
  int rc;
  while ((rc = sqlite3_step(c.stmt)) == SQLITE_ROW) {
    // A parent that is not an integer never equals the integer a lookup binds.
    if (sqlite3_column_type(c.stmt, parent_column) != SQLITE_INTEGER) continue;
    int64_t v[5];
    for (int i = 0; i < 5; ++i) {
      // A lookup of this row's parent fails on it; leave that error to the uncached read.
      if (sqlite3_column_type(c.stmt, i) != SQLITE_INTEGER) return nullptr;
      v[i] = sqlite3_column_int64(c.stmt, i);
    }
    if (table->rows.size() == std::numeric_limits<uint32_t>::max()) return nullptr;
    parents.push_back(sqlite3_column_int64(c.stmt, parent_column));
    table->rows.push_back(SnapshotRow{v[0], v[1], v[2] != 0, v[3], v[4]});
  }
  if (rc != SQLITE_DONE) return nullptr;

  // Grouping by counting is linear; sorting a million rows by parent took several times longer.
  for (int64_t p : parents) ++table->by_parent[p].count;
  uint32_t next = 0;
  for (auto& [parent, span] : table->by_parent) {
    span.first = next;
    next += span.count;
    span.count = 0;
  }
  table->positions.resize(parents.size());
  for (uint32_t i = 0; i < parents.size(); ++i) {
    Table::Span& span = table->by_parent[parents[i]];
    table->positions[span.first + span.count++] = i;
  }
  return table;
}

bool SnapshotChildrenCache::refresh(const fs::path& file) {
  // Taken before reading, so a write that lands while the table is read shows next time.
  std::optional<Version> now = version_of(file);
  if (!now) return false;
  if (now != version_) {
    table_.reset();  // before loading: never two tables of a million rows at once
    table_ = load(file);
    version_ = now;
  }
  return true;
}

void SnapshotChildrenCache::prepare_in_background(const fs::path& file) {
  std::lock_guard<std::mutex> lock(preparer_mutex_);
  if (preparer_.joinable()) preparer_.join();
  preparer_ = std::thread([this, file] {
    std::lock_guard<std::mutex> table_lock(mutex_);
    refresh(file);
  });
}

SnapshotChildrenCache::~SnapshotChildrenCache() {
  std::lock_guard<std::mutex> lock(preparer_mutex_);
  if (preparer_.joinable()) preparer_.join();
}

Result<std::vector<SnapshotRow>> SnapshotChildrenCache::children(const fs::path& file, uint64_t parent_id) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!refresh(file)) return read_snapshot_children(file, parent_id);  // its error; no file is created
  // A file that cannot be held whole is read the slow way, with the errors that way gives.
  if (!table_) return read_snapshot_children(file, parent_id);
  std::vector<SnapshotRow> rows;
  auto group = table_->by_parent.find(static_cast<int64_t>(parent_id));
  if (group == table_->by_parent.end()) return rows;
  rows.reserve(group->second.count);
  for (uint32_t i = 0; i < group->second.count; ++i) rows.push_back(table_->rows[table_->positions[group->second.first + i]]);
  return rows;
}

}  // namespace ovelle
