// The live progress line on a terminal while long work runs.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace ovelle::cli {

/// The live line on standard error while long work runs: what is being done, the entries so
/// far, entries per second, the time taken and the folder at hand, redrawn in place and cleared
/// at the end. Only on
/// a terminal: in a pipe or a log it would be noise.
class ProgressLine {
 public:
  explicit ProgressLine(int fd);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  bool shown() const { return shown_; }

  /// Starts a line for `label` ("Scanning"); with `counts` the entries are shown as they come.
  /// `folder`, when given, answers the folder at hand at each redraw (empty for none).
  void begin(std::string label, bool counts, std::function<std::string()> folder = {});
  /// The running number of entries; called from any thread.
  void count(uint64_t entries);
  /// Clears the line.
  void end();

 private:
  void draw(std::chrono::steady_clock::time_point now);  // with mutex_ held
  void tick();

  const int fd_;
  const bool shown_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::thread ticker_;
  bool active_ = false;  // guarded by mutex_, as is everything below
  bool quit_ = false;
  bool counts_ = false;
  std::string label_;
  std::function<std::string()> folder_;
  uint64_t entries_ = 0;
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::time_point drawn_;
};

}  // namespace ovelle::cli
