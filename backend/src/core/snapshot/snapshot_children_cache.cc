// A snapshot's rows grouped by parent, read once and kept while the file is unchanged, so compared
// queries are cheap.
#include "core/snapshot/snapshot_children_cache.h"

#include <algorithm>
#include <limits>

namespace ovelle {

namespace fs = std::filesystem;

namespace {
const std::atomic<bool> kNeverStop{false};
// No row of the snapshot table takes fewer bytes in the file than this (a cell header, a key and
// five integers); a row count above the file's size over this is damaged.
constexpr uintmax_t kSmallestRowBytes = 8;
}  // namespace

std::unique_ptr<const SnapshotChildrenCache::Table> SnapshotChildrenCache::load(const fs::path& file,
                                                                                 const std::atomic<bool>& stop,
                                                                                 bool& stopped) {
  stopped = false;
  auto table = std::make_unique<Table>();
  std::vector<int64_t> parents;  // of each row
  // A million rows grown one at a time were copied twenty times over and faulted in page by
  // page; the count the file records sizes them once. It is a hint only: a damaged count is
  // bounded by what the file could hold, so it can never ask for more than a few bytes a row.
  if (Result<std::optional<SnapshotInfo>> info = read_snapshot_info(file); info && *info) {
    std::error_code ec;
    const uintmax_t bytes = fs::file_size(file, ec);
    const uint64_t rows = ec ? 0 : std::min<uint64_t>((*info)->entry_count, bytes / kSmallestRowBytes);
    table->rows.reserve(rows);
    parents.reserve(rows);
  }
  // Any failure leaves the lookups to the uncached read, with the errors that read gives.
  Status read = for_each_snapshot_row(file, [&](const SnapshotRow& row, int64_t parent) {
    if (table->rows.size() == std::numeric_limits<uint32_t>::max()) return false;
    // Checked once every few thousand rows: cheap, and a stop still lands within a millisecond.
    if ((table->rows.size() & 0xfff) == 0 && stop.load(std::memory_order_relaxed)) {
      stopped = true;
      return false;
    }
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

bool SnapshotChildrenCache::refresh(const fs::path& file, const std::atomic<bool>& stop) {
  // Taken before reading, so a write that lands while the table is read shows next time.
  std::optional<Version> now = snapshot_file_version(file);
  if (!now) return false;
  if (now != version_) {
    table_.reset();  // before loading: never two tables of a million rows at once
    version_.reset();
    bool stopped = false;
    table_ = load(file, stop, stopped);
    // A stopped read holds nothing: the next lookup reads the file again.
    if (!stopped) version_ = now;
  }
  return true;
}

void SnapshotChildrenCache::stop_preparer_unless(const fs::path& file) {
  if (!preparer_.joinable()) return;
  if (preparer_running_ && preparing_ == file) return;
  stop_preparer_ = true;
  preparer_.join();
  stop_preparer_ = false;
}

void SnapshotChildrenCache::prepare_in_background(const fs::path& file) {
  std::lock_guard<std::mutex> lock(preparer_mutex_);
  stop_preparer_unless(file);
  if (preparer_.joinable()) return;  // already reading this file
  preparing_ = file;
  preparer_running_ = true;
  preparer_ = std::thread([this, file] {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      refresh(file, stop_preparer_);
    }
    preparer_running_ = false;
  });
}

void SnapshotChildrenCache::prepare(const fs::path& file) {
  {
    std::lock_guard<std::mutex> lock(preparer_mutex_);
    stop_preparer_unless(file);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  refresh(file, kNeverStop);
}

SnapshotChildrenCache::~SnapshotChildrenCache() {
  std::lock_guard<std::mutex> lock(preparer_mutex_);
  stop_preparer_ = true;
  if (preparer_.joinable()) preparer_.join();
}

Result<std::vector<SnapshotRow>> SnapshotChildrenCache::children(const fs::path& file, uint64_t parent_id) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!refresh(file, kNeverStop)) return read_snapshot_children(file, parent_id);  // its error; no file is created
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
