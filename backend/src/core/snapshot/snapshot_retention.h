// Which snapshots a keep-last/daily/weekly/monthly policy deletes: pure, so the rules are table-
// tested.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/local_time.h"

namespace ovelle {

/// How many snapshots of one root to keep: the newest `last`, and the newest of each of the
/// newest `daily` days, `weekly` ISO weeks and `monthly` months that hold a snapshot. A snapshot
/// kept by any rule stays.
struct RetentionPolicy {
  unsigned last = 0;
  unsigned daily = 0;
  unsigned weekly = 0;
  unsigned monthly = 0;

  bool keeps_anything() const { return last || daily || weekly || monthly; }
};

/// A saved snapshot as retention sees it: which root it belongs to and when it was saved.
struct DatedSnapshot {
  std::string stem;
  std::string root;  // snapshots are kept or dropped among those of the same root
  LocalDateTime saved;
  int64_t finished = 0;  // when its scan ended (ns since 1970); 0 for files that do not record it
};

/// The stems to delete, newest first. Each root is handled on its own, and the newest snapshot
/// of every root is always kept, whatever the policy: pruning must never leave a root without
/// its latest state. Snapshots saved in the same minute are ordered by when their scans ended, and
/// by stem where a file does not record that.
std::vector<std::string> snapshots_to_prune(std::vector<DatedSnapshot> snapshots, const RetentionPolicy& policy);

}  // namespace ovelle
