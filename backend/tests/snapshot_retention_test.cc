/*
 * Checks which snapshots a retention policy deletes, using a table of cases written as short text
 * lines. Each line becomes a dated snapshot, a case's whole list goes to snapshots_to_prune
 * together with its policy, and the stems that come back are compared, in order, with those of the
 * expected deletions. No snapshot file is opened: stem, root and date are all the pruning gets to
 * see.
 */
#include "core/snapshot/snapshot_retention.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace ovelle {
namespace {

/// "ROOT STAMP [SIZE]" with STAMP as in snapshot names; the stem is "s_STAMP_SIZE", SIZE being
/// the root's length unless given, so that two roots saved in one minute differ.
DatedSnapshot dated(const std::string& text) {
  std::istringstream in(text);
  std::string root, stamp, size;
  in >> root >> stamp >> size;
  // With no third word, "/a 202601010800" becomes the stem s_202601010800_2, as "/a" has two
  // characters. The case of two snapshots in one minute gives its own sizes, 200 and 100.
  if (size.empty()) size = std::to_string(root.size());
  Result<LocalDateTime> saved = parse_stamp(stamp);
  EXPECT_TRUE(saved) << text;
  // ASSERT_TRUE cannot be used in a function that returns a value, so a stamp that does not parse
  // is reported above and a default date lets the run go on.
  return {"s_" + stamp + "_" + size, root, saved ? *saved : LocalDateTime{}};
}

struct Case {
  const char* what;
  RetentionPolicy policy;
  // In no fixed order: some cases list the oldest first, others mix the dates, so the pruning has
  // to sort for itself.
  std::vector<std::string> snapshots;
  std::vector<std::string> deleted;  // as "ROOT STAMP", newest first
};

// The case where rules add up, traced: last 1 keeps 03-10 09:00, daily 2 adds 03-09, and monthly 3
// adds 02-02 and 01-15. What is left over is 03-10 08:00, 02-01 and 12-20.
TEST(SnapshotRetention, TableOfSnapshotDates) {
  const std::vector<Case> cases = {
      {"keep-last keeps the newest N",
       {.last = 2},
       {"/a 202601010800", "/a 202601020800", "/a 202601030800", "/a 202601040800"},
       {"/a 202601020800", "/a 202601010800"}},
      {"the newest of a root survives a policy that keeps nothing",
       {},
       {"/a 202601010800", "/b 202512310900", "/b 202512300900"},
       {"/b 202512300900"}},
      {"roots are pruned apart: keep-last 1 keeps one of each",
       {.last = 1},
       {"/a 202601010800", "/a 202601020800", "/b 202601010800", "/b 202601020800"},
       {"/a 202601010800", "/b 202601010800"}},
      {"keep-daily keeps the newest of each day, days without snapshots do not count",
       {.daily = 2},
       {"/a 202601010800", "/a 202601012200", "/a 202601050700", "/a 202601050900", "/a 202601100000"},
       {"/a 202601050700", "/a 202601012200", "/a 202601010800"}},
      {"keep-weekly uses ISO weeks: Sunday and the Monday after are different weeks",
       {.weekly = 2},
       {"/a 202601040800", "/a 202601050800", "/a 202601060800"},  // Sun, Mon, Tue
       {"/a 202601050800"}},
      {"an ISO week spans the new year: Thursday 2026-12-31 and Friday 2027-01-01 share week 53",
       {.weekly = 1, .monthly = 0},
       {"/a 202612310800", "/a 202701010800"},
       {"/a 202612310800"}},
      {"keep-monthly keeps the newest of each month",
       {.monthly = 2},
       {"/a 202601010800", "/a 202601310800", "/a 202602150800", "/a 202602200800", "/a 202512010800"},
       {"/a 202602150800", "/a 202601010800", "/a 202512010800"}},
      {"rules add up: a snapshot kept by any rule stays",
       {.last = 1, .daily = 2, .monthly = 3},
       {"/a 202603100800", "/a 202603100900", "/a 202603090800", "/a 202602010800", "/a 202602020800",
        "/a 202601150800", "/a 202512200800"},
       {"/a 202603100800", "/a 202602010800", "/a 202512200800"}},
      {"more buckets asked than exist: nothing is deleted",
       {.last = 10, .daily = 10},
       {"/a 202601010800", "/a 202601010900"},
       {}},
      {"two snapshots in one minute: the greater stem counts as the newer one",
       {.last = 1},
       {"/a 202601010800 200", "/a 202601010800 100"},
       {"/a 202601010800 100"}},
  };
  for (const Case& c : cases) {
    std::vector<DatedSnapshot> snapshots;
    for (const std::string& s : c.snapshots) snapshots.push_back(dated(s));
    std::vector<std::string> expected;
    // The expected stems go through dated as well, so a deletion must repeat the size if its
    // snapshot gave one.
    for (const std::string& s : c.deleted) expected.push_back(dated(s).stem);
    EXPECT_EQ(snapshots_to_prune(snapshots, c.policy), expected) << c.what;
  }
}

}  // namespace
}  // namespace ovelle
