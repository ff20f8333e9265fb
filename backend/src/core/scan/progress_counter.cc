// Counts entries from every walking thread and reports each multiple of 10,000 once.
#include "core/scan/progress_counter.h"

namespace ovelle {

bool ProgressCounter::add(uint64_t n, std::string_view folder) {
  uint64_t before = count_.fetch_add(n, std::memory_order_relaxed);
  uint64_t after = before + n;
  if (folder_ && !folder.empty() && after / kNoteEvery != before / kNoteEvery) folder_->note(folder);
  if (after / kEvery == before / kEvery) return !failed();

  // Another thread may have crossed a lower multiple and not reported it yet: whoever takes the
  // lock first reports every multiple not yet reported, so none is sent twice or out of order.
  std::lock_guard<std::mutex> lock(report_mutex_);
  for (uint64_t next = reported_ + kEvery; next <= after && !failed(); next += kEvery) {
    reported_ = next;
    if (sink_ && !sink_(next)) failed_.store(true, std::memory_order_relaxed);
  }
  return !failed();
}

}  // namespace ovelle
