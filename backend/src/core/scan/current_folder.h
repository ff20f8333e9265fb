// The folder a scan is listing, noted by the walkers without waiting, for progress displays.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

namespace ovelle {

/// The folder a scan is listing, for a progress display. The walking threads note it now and
/// then without ever waiting (a note is skipped while the display reads); the display reads it
/// when it redraws.
class CurrentFolder {
 public:
  void note(std::string_view path) {
    std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    if (lock) path_.assign(path);
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    path_.clear();
  }
  std::string read() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return path_;
  }

 private:
  mutable std::mutex mutex_;
  std::string path_;
};

}  // namespace ovelle
