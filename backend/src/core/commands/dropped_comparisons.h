// Snapshots deleted while a comparison may still use them, so the page is told once and browsing
// goes on.
#pragma once

#include <map>
#include <mutex>
#include <string>

namespace ovelle {

/// The snapshots deleted while a comparison may still be using them. The page learns that its
/// comparison is gone from the first query compared with such a snapshot, which answers the
/// snapshot's error; every later one answers plain rows, so that browsing goes on without it.
class DroppedComparisons {
 public:
  enum class Next {
    Compare,      // compare as usual
    ReportOnce,   // compare as usual; a failure is the one error that tells of the drop
    Uncompared,   // the drop was told: answer plain rows
  };

  /// The snapshot `stem` was deleted.
  void drop(const std::string& stem);
  /// A save published `stem` again: it is compared as any other.
  void restore(const std::string& stem);
  /// A new tree is installed: its first query compared with a deleted snapshot tells again.
  void rearm();

  /// What a query compared with `stem` does.
  Next next(const std::string& stem);
  /// After a ReportOnce query: `failed` says whether it answered an error (later queries are
  /// then Uncompared) or compared after all (the file is back: compared as any other).
  void reported(const std::string& stem, bool failed);

 private:
  std::mutex mutex_;
  std::map<std::string, bool> told_;  // deleted stem -> its error was answered to this tree
};

}  // namespace ovelle
