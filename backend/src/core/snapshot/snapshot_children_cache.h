// A snapshot's rows grouped by parent, read once and kept while the file is unchanged, so compared
// queries are cheap.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/base/result.h"
#include "core/snapshot/file_version.h"
#include "core/snapshot/snapshot_reader.h"

namespace ovelle {

/// The rows of one snapshot grouped by parent, read once and kept while the file is unchanged.
/// A snapshot has no index on parent_id, so every lookup by parent costs a scan of the whole
/// table; a snapshot is only written when saved, so the rows can be read once and every later
/// directory query answered from memory. One snapshot is kept: the one compared with now.
class SnapshotChildrenCache {
 public:
  /// Exactly what read_snapshot_children(file, parent_id) answers, rows in the file's order.
  /// The file is read again once it or its write-ahead log changed in size or time of last
  /// write. A file that cannot be cached whole (missing, no such table, a value that is not an
  /// integer) is read as read_snapshot_children reads it, with its errors.
  Result<std::vector<SnapshotRow>> children(const std::filesystem::path& file, uint64_t parent_id);

  /// Starts reading `file` on a thread of its own, so that a scan compared with it finds the
  /// rows ready when its first directory is opened. Lookups meanwhile wait for the read. A
  /// background read of another file is stopped first; one of the same file goes on.
  void prepare_in_background(const std::filesystem::path& file);

  /// Reads `file` now, unless its current state is held already. A background read of another
  /// file is stopped first, so a choice never waits for a guess that was wrong.
  void prepare(const std::filesystem::path& file);

  SnapshotChildrenCache() = default;
  SnapshotChildrenCache(const SnapshotChildrenCache&) = delete;
  SnapshotChildrenCache& operator=(const SnapshotChildrenCache&) = delete;
  ~SnapshotChildrenCache();

 private:
  using Version = SnapshotFileVersion;

  /// Every row, and for each parent where its rows' positions are listed.
  struct Table {
    struct Span {
      uint32_t first = 0;
      uint32_t count = 0;
    };
    std::vector<SnapshotRow> rows;                 // in the file's order
    std::vector<uint32_t> positions;               // grouped by parent, each group in file order
    std::unordered_map<int64_t, Span> by_parent;   // where each parent's group is in positions
  };

  /// Nothing when the file cannot be held whole, or when `stop` was set meanwhile (`stopped`).
  static std::unique_ptr<const Table> load(const std::filesystem::path& file, const std::atomic<bool>& stop,
                                           bool& stopped);
  /// Reads the file again unless the table held is of its current state. Needs mutex_.
  /// False when the file's state cannot be read.
  bool refresh(const std::filesystem::path& file, const std::atomic<bool>& stop);
  /// Stops and joins the background read unless it is reading `file` now. Needs preparer_mutex_.
  void stop_preparer_unless(const std::filesystem::path& file);

  std::mutex mutex_;
  std::optional<Version> version_;      // guarded by mutex_
  std::unique_ptr<const Table> table_;  // guarded by mutex_; empty when version_ cannot be held
  std::mutex preparer_mutex_;
  std::thread preparer_;               // guarded by preparer_mutex_
  std::filesystem::path preparing_;    // guarded by preparer_mutex_: the file preparer_ reads
  std::atomic<bool> preparer_running_{false};
  std::atomic<bool> stop_preparer_{false};
};

}  // namespace ovelle
