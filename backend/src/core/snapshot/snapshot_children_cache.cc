// A snapshot's rows grouped by parent, read once and kept while the file is unchanged, so compared
// queries are cheap.
#include "core/snapshot/snapshot_children_cache.h"

#include <limits>

namespace ovelle {

namespace fs = std::filesystem;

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
  auto table = std::make_unique<Table>();
  std::vector<int64_t> parents;  // of each row
  // Any failure leaves the lookups to the uncached read, with the errors that read gives.
  Status read = for_each_snapshot_row(file, [&](const SnapshotRow& row, int64_t parent) {
    if (table->rows.size() == std::numeric_limits<uint32_t>::max()) return false;
    parents.push_back(parent);
    table->rows.push_back(row);
    return true;
  });
  if (!read) return nullptr;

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
  preparer_ = std::thread([this, file] { prepare(file); });
}

void SnapshotChildrenCache::prepare(const fs::path& file) {
  std::lock_guard<std::mutex> lock(mutex_);
  refresh(file);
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
  auto group = table_->by_parent.find(stored_id(parent_id));
  if (group == table_->by_parent.end()) return rows;
  rows.reserve(group->second.count);
  for (uint32_t i = 0; i < group->second.count; ++i) rows.push_back(table_->rows[table_->positions[group->second.first + i]]);
  return rows;
}

}  // namespace ovelle
