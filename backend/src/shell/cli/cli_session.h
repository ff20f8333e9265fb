// One run of the command line: the shared state, start-up, the progress line and the snapshot list.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"
#include "core/commands/scan_state.h"
#include "core/base/system.h"
#include "core/scan/disk_walk.h"
#include "core/scan/progress_counter.h"
#include "shell/cli/cli_output.h"
#include "shell/cli/progress_line.h"

namespace ovelle::cli {

/// A saved snapshot as the command line shows it.
struct SnapshotEntry {
  std::string name;                 // the stem
  std::optional<std::string> root;  // the scanned root, for files that record it
  std::string time;                 // "YYYY-MM-DD HH:MM:SS", local
  uint64_t sort_key = 0;            // the save time as twelve digits
  uint64_t size = 0;
  int64_t finished = 0;             // when its scan ended (ns since 1970), for files that record it
  std::string disk;                 // the mount path of the disk its save recorded, or empty
};

/// One run of the command line: the shared state every door has and the progress line. Commands
/// call the core's commands on the tree (core/commands/tree_commands.h) directly, the functions
/// the dispatcher calls for the page, and get typed answers.
class Session {
 public:
  Session(System& system, OutputStyle style);

  /// Start-up as every door does it (data folder, snapshot folder sweep); messages go to
  /// standard error. False when the program cannot run.
  bool start();

  /// Runs `work` while a terminal shows the live progress line for `label`, with the entries so
  /// far when `counts`; answers what `work` answers.
  template <class Work>
  auto with_progress(const char* label, bool counts, Work&& work) {
    begin_progress(label, counts);
    auto answer = work();
    progress_.end();
    return answer;
  }

  /// Where a scan reports its entries: the progress line and progress_count(). Declining is how
  /// a scan is asked to stop, so it declines once Ctrl-C was pressed.
  ProgressSink scan_progress();

  /// The saved snapshots, newest first.
  Result<std::vector<SnapshotEntry>> snapshots();

  /// The snapshot the user named (the ".db" of a file name may be left on).
  Result<SnapshotEntry> find_snapshot(std::string name);

  /// The newest snapshot of `root`, if any.
  Result<std::optional<SnapshotEntry>> newest_of(const std::string& root);

  /// A typed path as the scan forms paths, so that ids match earlier scans of the same place.
  std::string scan_path(const std::string& typed);

  /// The entry count of the last progress report of the last scan.
  uint64_t progress_count() const { return progress_count_.load(); }

  /// What every scan of this run leaves out and whether it enters other file systems.
  const ScanScope& scope() const { return scope_; }
  void set_scope(ScanScope scope) { scope_ = std::move(scope); }

  ScanState& state() { return state_; }
  System& system() { return system_; }
  const OutputStyle& style() const { return style_; }

 private:
  void begin_progress(const char* label, bool counts);

  System& system_;
  OutputStyle style_;
  ScanState state_;
  ScanScope scope_;
  ProgressLine progress_;
  std::atomic<uint64_t> progress_count_{0};
};

/// The message of an error record: the text written by the backend, else the library's text.
std::string error_message(const CommandError& e);

}  // namespace ovelle::cli
