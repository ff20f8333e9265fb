// Snapshots deleted while a comparison may still use them, so the page is told once and browsing
// goes on.
#include "core/commands/dropped_comparisons.h"

namespace ovelle {

void DroppedComparisons::drop(const std::string& stem) {
  std::lock_guard<std::mutex> lock(mutex_);
  told_[stem] = false;
}

void DroppedComparisons::restore(const std::string& stem) {
  std::lock_guard<std::mutex> lock(mutex_);
  told_.erase(stem);
}

void DroppedComparisons::rearm() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& [stem, told] : told_) told = false;
}

DroppedComparisons::Next DroppedComparisons::next(const std::string& stem) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = told_.find(stem);
  if (it == told_.end()) return Next::Compare;
  return it->second ? Next::Uncompared : Next::ReportOnce;
}

void DroppedComparisons::reported(const std::string& stem, bool failed) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = told_.find(stem);
  if (it == told_.end()) return;
  if (failed)
    it->second = true;
  else
    told_.erase(it);
}

}  // namespace ovelle
