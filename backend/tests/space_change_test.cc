/*
 * Checks how two scans of one folder tree are boiled down to a short list of size changes. Trees
 * are written as nested entries, built into scan trees under "/r" and compared, and the resulting
 * items are turned into short strings so that an expected answer reads as one line. A table covers
 * single situations, while the later tests check sums, order, the limit and the JSON form on whole
 * reports.
 */
#include "core/query/space_change.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/wire/wire_records.h"
#include "scan_tree_builder.h"

namespace ovelle {
namespace {

using testing::build_tree;
using testing::dir;
using testing::EntryShape;
using testing::file;

// Names count up from 0, so two calls with the same prefix overlap: 12 and then 40 files of "k"
// share k0 to k11, and only k12 to k39 are new.
std::vector<EntryShape> many_files(const std::string& prefix, int n, uint64_t size) {
  std::vector<EntryShape> out;
  for (int i = 0; i < n; ++i) out.push_back(file(prefix + std::to_string(i), size));
  return out;
}

// Works on its own copy of `d`, so a shared tree such as `home` stays unchanged for the cases
// after it.
EntryShape with(EntryShape d, std::vector<EntryShape> more) {
  for (EntryShape& e : more) d.children.push_back(std::move(e));
  return d;
}

/// One answered item as text: "KIND PATH SIZE<-PREV" plus " xN" for a merged folder, "/" after a folder.
std::string describe(const SpaceItem& i) {
  // Indexed by the number of the item's kind, so the order here must follow the enum's.
  static const char* kinds[] = {"grown", "shrunk", "new", "deleted"};
  std::string s = std::string(kinds[static_cast<int>(i.kind)]) + " " + i.path + (i.is_dir ? "/" : "") + " " +
                  std::to_string(i.size) + "<-" + std::to_string(i.prev_size);
  if (i.merged) s += " x" + std::to_string(i.merged);
  return s;
}

// Takes the older tree first, while compare_space wants the newer one first; swapping them there
// would turn every growth into a shrinkage.
std::vector<std::string> items_of(const EntryShape& before, const EntryShape& now, size_t limit = 10) {
  ScanTree b = build_tree("/r", before), n = build_tree("/r", now);
  SpaceReport r = compare_space(n, b, limit);
  std::vector<std::string> out;
  for (const SpaceItem& i : r.items) out.push_back(describe(i));
  return out;
}

struct Case {
  const char* what;
  EntryShape before;
  EntryShape now;
  std::vector<std::string> items;
};

TEST(CompareSpace, AnswersTheFewEntriesThatExplainTheChange) {
  const EntryShape home = dir("r", {dir("docs", {file("a.txt", 100), file("b.txt", 200)}), file("big.iso", 1000)});
  // Merged items carry the sums of their parts. In the case where a file and a folder swap kinds,
  // "same" the file (0<-5), "swap" the folder (0<-3) and "same" the folder (4<-0) become "/r/ 4<-8
  // x3", while the new 9-byte file stays on its own. In the last case both items change by 1000,
  // so the path decides and /r/db comes before /r/logs.
  const Case cases[] = {
      {"nothing changed", home, home, {}},
      {"a file that grew by far the most comes first with its full path",
       home,
       dir("r", {dir("docs", {file("a.txt", 150), file("b.txt", 200)}), file("big.iso", 9000)}),
       {"grown /r/big.iso 9000<-1000", "grown /r/docs/a.txt 150<-100"}},
      {"a deleted folder of 1,000 files is one item",
       with(home, {dir("cache", many_files("f", 1000, 3))}),
       home,
       {"deleted /r/cache/ 0<-3000"}},
      {"a new folder is one item, whatever is inside",
       home,
       with(home, {dir("new", {dir("deeper", many_files("g", 50, 2)), file("h", 5)})}),
       {"new /r/new/ 105<-0"}},
      {"5,000 new small files directly in a folder are one item, a big neighbour keeps its own",
       home,
       dir("r", {dir("docs", with(dir("docs", {file("a.txt", 100), file("b.txt", 200)}), many_files("s", 5000, 1)).children),
                 file("big.iso", 21000)}),
       {"grown /r/big.iso 21000<-1000", "grown /r/docs/ 5000<-0 x5000"}},
      {"a folder is not listed because something deep inside changed",
       dir("r", {dir("a", {dir("b", {dir("c", {file("x", 10)})})})}),
       dir("r", {dir("a", {dir("b", {dir("c", {file("x", 500)})})})}),
       {"grown /r/a/b/c/x 500<-10"}},
      {"a file that became a folder is the file deleted and the folder new",
       dir("r", {file("thing", 40)}),
       dir("r", {dir("thing", {file("inner", 70)})}),
       {"new /r/thing/ 70<-0", "deleted /r/thing 0<-40"}},
      {"empty entries coming and going are no change",
       dir("r", {file("gone-empty", 0), dir("old-empty")}),
       dir("r", {file("new-empty", 0), dir("new-empty-dir")}),
       {}},
      {"small changes that cancel out in a folder are dropped",
       dir("r", with(dir("r"), many_files("old", 20, 5)).children),
       dir("r", with(dir("r"), many_files("new", 20, 5)).children),
       {}},
      {"a single small leftover keeps its own item",
       dir("r", {file("big", 100), file("small", 1)}),
       dir("r", {file("big", 1000), file("small", 2)}),
       {"grown /r/big 1000<-100", "grown /r/small 2<-1"}},
      {"children listed in another order still match by name",
       dir("r", {dir("a", {file("x", 1)}), dir("b", {file("y", 2)}), file("p", 10), file("q", 20)}),
       dir("r", {file("q", 20), file("p", 90), dir("b", {file("y", 2)}), dir("a", {file("x", 7)})}),
       {"grown /r/p 90<-10", "grown /r/a/x 7<-1"}},
      {"a folder whose names are the same but one of them is a file now",
       dir("r", {file("same", 5), dir("swap", {file("in", 3)})}),
       dir("r", {dir("same", {file("in", 4)}), file("swap", 9)}),
       {"new /r/swap 9<-0", "shrunk /r/ 4<-8 x3"}},
      {"shrinking is answered with its size before",
       dir("r", {dir("logs", many_files("l", 10, 100)), file("db", 5000)}),
       dir("r", {dir("logs"), file("db", 4000)}),
       {"shrunk /r/db 4000<-5000", "shrunk /r/logs/ 0<-1000 x10"}},
  };
  for (const Case& c : cases) {
    // Adds the case's description to a failure, since the comparison below is the same line for
    // each case.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(items_of(c.before, c.now), c.items);
  }
}

TEST(CompareSpace, ItemsAddUpToTheRootChangeAndTheLimitKeepsTheLargest) {
  EntryShape before = dir("r", {dir("a", {file("1", 10), file("2", 20), dir("x", many_files("q", 30, 4))}),
                                dir("b", many_files("k", 12, 7)), file("top", 3)});
  // The root goes from 237 to 651 bytes, so the items must add up to 414. They mix growth, such as
  // top's 297, with losses, such as the 120 bytes of folder x.
  EntryShape now = dir("r", {dir("a", {file("1", 11), file("3", 25), dir("y", many_files("q", 3, 9))}),
                             dir("b", many_files("k", 40, 7)), file("top", 300), file("new", 8)});
  ScanTree b = build_tree("/r", before), n = build_tree("/r", now);
  // The limit is far above the number of changes here, so nothing is cut off and the sum and the
  // counts can be checked against the full list.
  SpaceReport all = compare_space(n, b, 1000);
  int64_t sum = 0;
  for (const SpaceItem& i : all.items) sum += i.change();
  // Both sizes become signed before the subtraction, so a root that shrank would give a negative
  // change instead of wrapping around.
  EXPECT_EQ(sum, static_cast<int64_t>(all.size) - static_cast<int64_t>(all.prev_size));
  EXPECT_EQ(all.total_items, all.items.size());
  uint64_t counted = 0;
  for (uint64_t c : all.counts) counted += c;
  EXPECT_EQ(counted, all.total_items);
  // Order goes by the size of the change without its sign, so a large loss ranks above a small
  // gain.
  for (size_t i = 1; i < all.items.size(); ++i)
    EXPECT_GE(std::llabs(all.items[i - 1].change()), std::llabs(all.items[i].change()));

  SpaceReport two = compare_space(n, b, 2);
  // Stops the test here if the count is wrong, because the lines below index both items.
  ASSERT_EQ(two.items.size(), 2u);
  // The total still counts the items that the limit left out.
  EXPECT_EQ(two.total_items, all.total_items);
  EXPECT_EQ(describe(two.items[0]), describe(all.items[0]));
  EXPECT_EQ(describe(two.items[1]), describe(all.items[1]));
}

TEST(CompareSpace, EqualChangesAreOrderedByPathWhateverTheLimit) {
  // One change per folder, so each is an item of its own.
  auto tree = [](uint64_t size) {
    // Folders are listed from d to a, the reverse of the expected order, so the order of the input
    // cannot pass for sorting by path.
    return dir("r", {dir("d", {file("x", size)}), dir("c", {file("x", size)}), dir("b", {file("x", size)}),
                     dir("a", {file("x", size)})});
  };
  // All four files grow by 1 and only two fit: a and b must win although d and c come first in the
  // tree.
  EXPECT_EQ(items_of(tree(1), tree(2), 2), (std::vector<std::string>{"grown /r/a/x 2<-1", "grown /r/b/x 2<-1"}));
}

TEST(CompareSpace, JsonShape) {
  ScanTree b = build_tree("/r", dir("r", {file("a", 5)}));
  ScanTree n = build_tree("/r", dir("r", {file("a", 7), dir("n", {file("z", 1)})}));
  nlohmann::json j = nlohmann::json::parse(ovelle::to_json(compare_space(n, b, 50)));
  // Comparing parsed values ignores spacing and key order, but the order of the items still
  // counts: the change of 2 precedes the change of 1. Kinds that did not occur are still present
  // in the counts, as 0.
  EXPECT_EQ(j, nlohmann::json::parse(R"({"root":"/r","size":8,"prev_size":5,"items":[
      {"path":"/r/a","is_dir":false,"kind":"grown","size":7,"prev_size":5,"change":2,"merged":0},
      {"path":"/r/n","is_dir":true,"kind":"new","size":1,"prev_size":0,"change":1,"merged":0}],
      "total_items":2,"counts":{"grown":1,"shrunk":0,"new":1,"deleted":0}})"));
}

}  // namespace
}  // namespace ovelle
