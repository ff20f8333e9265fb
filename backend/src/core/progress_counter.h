#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

namespace ovelle {

/// Called with the running entry count every 10,000 entries; returns false when the event
/// could not be delivered, which stops the scan.
using ProgressSink = std::function<bool(uint64_t count)>;

/// The entry count of one scan, shared by every walking thread. Each multiple of 10,000 is
/// reported exactly once and in increasing order, whichever thread reaches it.
class ProgressCounter {
 public:
  static constexpr uint64_t kEvery = 10'000;

  explicit ProgressCounter(const ProgressSink& sink) : sink_(sink) {}

  /// Counts `n` more entries. False once an event could not be delivered.
  bool add(uint64_t n);
  bool failed() const { return failed_.load(std::memory_order_relaxed); }
  uint64_t count() const { return count_.load(std::memory_order_relaxed); }

 private:
  const ProgressSink& sink_;
  std::atomic<uint64_t> count_{0};
  std::atomic<bool> failed_{false};
  std::mutex report_mutex_;
  uint64_t reported_ = 0;  // guarded by report_mutex_
};

}  // namespace ovelle
