// Counts entries from every walking thread and reports each multiple of 10,000 once.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string_view>

#include "core/scan/current_folder.h"

namespace ovelle {

/// Called with the running entry count every 10,000 entries; returns false when the event
/// could not be delivered, which stops the scan.
using ProgressSink = std::function<bool(uint64_t count)>;

/// The entry count of one scan, shared by every walking thread. Each multiple of 10,000 is
/// reported exactly once and in increasing order, whichever thread reaches it.
class ProgressCounter {
 public:
  static constexpr uint64_t kEvery = 10'000;

  /// How often, in entries, the folder being listed is noted in `folder`.
  static constexpr uint64_t kNoteEvery = 1'000;

  explicit ProgressCounter(const ProgressSink& sink, CurrentFolder* folder = nullptr) : sink_(sink), folder_(folder) {}

  /// Counts `n` more entries, listed in `folder`. False once an event could not be delivered.
  bool add(uint64_t n, std::string_view folder = {});
  bool failed() const { return failed_.load(std::memory_order_relaxed); }
  uint64_t count() const { return count_.load(std::memory_order_relaxed); }

 private:
  const ProgressSink& sink_;
  CurrentFolder* const folder_;
  std::atomic<uint64_t> count_{0};
  std::atomic<bool> failed_{false};
  std::mutex report_mutex_;
  uint64_t reported_ = 0;  // guarded by report_mutex_
};

}  // namespace ovelle
