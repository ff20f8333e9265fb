// What a push reads of two snapshot files without their trees: the same largest files and the
// same largest changes as the trees rebuilt from them answer, in every snapshot format.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "core/fleet/push_source.h"
#include "core/snapshot/snapshot_tree.h"
#include "core/snapshot/snapshot_writer.h"
#include "older_snapshot.h"
#include "scan_tree_builder.h"
#include "test_support.h"

namespace ovelle {
namespace {

using namespace testing;

/// Six folders of four of ten files, sizes from a few values so that many are equal; the second
/// day grows, shrinks, deletes and adds files, turns a file into a folder of the same name,
/// deletes a folder whole and adds one.
std::string numbered(const char* stem, int n) { return std::string(stem).append(std::to_string(n)); }

EntryShape two_days(int day) {
  std::mt19937 shape(7), change(11);
  const uint64_t sizes[] = {0, 10, 100, 100, 4096, 70000};
  std::vector<EntryShape> top;
  for (int d = 0; d < 6; ++d) {
    std::vector<EntryShape> folders;
    for (int e = 0; e < 4; ++e) {
      std::vector<EntryShape> files;
      for (int f = 0; f < 10; ++f) {
        uint64_t size = sizes[shape() % 6];
        const unsigned roll = change() % 10, step = change() % 5;
        if (day == 2 && roll == 0) continue;
        if (day == 2 && roll == 1) size += 1 + step;
        if (day == 2 && roll == 2) size = size / 2;
        if (day == 2 && roll == 3) size += 5000 * step;
        files.push_back(file(numbered("f", f), size));
      }
      if (day == 2 && e == 3) files.push_back(file("late", 100));
      folders.push_back(dir(numbered("e", e), std::move(files)));
    }
    if (d == 5 && day == 2) continue;
    folders.push_back(day == 1 ? file("x", 300) : dir("x", {file("inside", 900)}));
    top.push_back(dir(numbered("d", d), std::move(folders)));
  }
  if (day == 2) top.push_back(dir("d6", {dir("deep", {file("a", 5), file("b", 0)})}));
  return dir("r", std::move(top));
}

ScanTree tree_of(int day) {
  ScanTree t = build_tree("/srv/r", two_days(day));
  for (size_t i = 0; i < t.files.size(); ++i) t.files[i].modified = 1700000000000000000 + static_cast<int64_t>(i) * 7;
  t.scan_finished = 1700000000000000000 + day;
  return t;
}

TEST(PushSource, AnswersWhatTheRebuiltTreesAnswerInEveryFormat) {
  TempDir dir;
  for (const bool packed : {true, false}) {
    const auto now_file = dir.path() / (packed ? "now3.db" : "now1.db");
    const auto before_file = dir.path() / (packed ? "before3.db" : "before1.db");
    if (packed) {
      ASSERT_TRUE(save_tree(tree_of(2), now_file, "/srv/r"));
      ASSERT_TRUE(save_tree(tree_of(1), before_file, "/srv/r"));
    } else {
      ASSERT_TRUE(save_older_snapshot(tree_of(2), now_file, false));
      ASSERT_TRUE(save_older_snapshot(tree_of(1), before_file, false));
    }
    auto now_tree = load_snapshot_tree(dir.path(), now_file.stem().string(), "");
    auto before_tree = load_snapshot_tree(dir.path(), before_file.stem().string(), "");
    ASSERT_TRUE(now_tree && before_tree);
    auto now = PushSource::read(now_file);
    auto before = PushSource::read(before_file);
    ASSERT_TRUE(now && before) << (now ? before.error().text : now.error().text);
    EXPECT_EQ(now->rows().size(), (*now_tree)->dirs.size() + (*now_tree)->files.size());

    for (const size_t limit : {size_t{3}, size_t{12}, size_t{1000}}) {
      SCOPED_TRACE(::testing::Message() << (packed ? "format 3" : "format 1") << ", limit " << limit);
      auto tops = push_tops(*now, &*before, limit, {});
      ASSERT_TRUE(tops) << tops.error().text;

      const ScanTree& t = **now_tree;
      const std::vector<LargestFile> largest = find_largest_files(t, t.root(), t.root_id_path(), limit);
      ASSERT_EQ(tops->largest.size(), largest.size());
      for (size_t i = 0; i < largest.size(); ++i) {
        EXPECT_EQ(tops->largest[i].path, largest[i].path) << i;
        EXPECT_EQ(tops->largest[i].size, largest[i].size) << i;
        EXPECT_EQ(tops->largest[i].modified, largest[i].modified) << i;
      }

      const SpaceReport report = compare_space(t, **before_tree, limit);
      ASSERT_EQ(tops->changes.size(), report.items.size());
      for (size_t i = 0; i < report.items.size(); ++i) {
        const SpaceItem& a = tops->changes[i];
        const SpaceItem& b = report.items[i];
        EXPECT_EQ(a.path, b.path) << i;
        EXPECT_EQ(a.is_dir, b.is_dir) << i;
        EXPECT_EQ(a.kind, b.kind) << i;
        EXPECT_EQ(a.size, b.size) << i;
        EXPECT_EQ(a.prev_size, b.prev_size) << i;
        EXPECT_EQ(a.merged, b.merged) << i;
      }
    }
    // The kinds of change the two days hold all show among the largest.
    auto all = push_tops(*now, &*before, 1000, {});
    ASSERT_TRUE(all);
    std::set<SpaceChangeKind> kinds;
    for (const SpaceItem& item : all->changes) kinds.insert(item.kind);
    EXPECT_EQ(kinds.size(), 4u);

    // Names asked for by id: a folder new on the second day, and one file.
    const int64_t deep = stored_id(path_id("/srv/r/d6/deep"));
    const int64_t inside = stored_id(path_id("/srv/r/d0/x/inside"));
    auto named = push_tops(*now, nullptr, 0, {deep, inside});
    ASSERT_TRUE(named);
    ASSERT_EQ(named->names.count(deep), 1u);
    EXPECT_EQ(named->names[deep].path, "/srv/r/d6/deep");
    EXPECT_EQ(named->names[deep].name(), "deep");
    EXPECT_EQ(named->names[inside].path, "/srv/r/d0/x/inside");
    EXPECT_TRUE(named->changes.empty());
  }
}

}  // namespace
}  // namespace ovelle
