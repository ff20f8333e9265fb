#include "core/wire/compact_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ovelle {
namespace {

// Folders as "d<size>", files as "f<size>"; a trailing letter tells equal sizes apart.
DirListing listing(const std::vector<std::string>& dirs, const std::vector<std::string>& files) {
  DirListing l;
  for (const std::string& d : dirs) l.subdirviews.push_back(DirView{.name = d, .size = std::stoull(d.substr(1))});
  for (const std::string& f : files) l.files.push_back(FileView{.name = f, .size = std::stoull(f.substr(1))});
  return l;
}

std::vector<std::string> names(const DirListing& l) {
  std::vector<std::string> out;
  for (const DirView& d : l.subdirviews) out.push_back(d.name);
  for (const FileView& f : l.files) out.push_back(f.name);
  return out;
}

TEST(KeepLargest, KeepsTheLargestOfBothListsInTheirOrderAndSumsTheRest) {
  struct Case {
    std::vector<std::string> dirs, files;
    size_t n;
    std::vector<std::string> kept;
    uint64_t rest_count, rest_size;
  };
  const std::vector<Case> cases = {
      // Fewer records than asked: all kept, nothing left out.
      {{"d9"}, {"f3"}, 5, {"d9", "f3"}, 0, 0},
      {{"d9"}, {"f3"}, 2, {"d9", "f3"}, 0, 0},
      // The largest come from either list; each list keeps its own order.
      {{"d50", "d2"}, {"f40", "f30", "f1"}, 3, {"d50", "f40", "f30"}, 2, 3},
      {{"d50", "d2"}, {"f40", "f30", "f1"}, 1, {"d50"}, 4, 73},
      // Lists not in size order (deleted records of a comparison) are cut by size all the same.
      {{"d1", "d70"}, {"f5", "f60"}, 2, {"d70", "f60"}, 2, 6},
      // Of equal sizes a folder stays before a file, and an earlier record before a later one.
      {{"d7"}, {"f7a", "f7b"}, 1, {"d7"}, 2, 14},
      {{}, {"f7a", "f7b", "f7c"}, 2, {"f7a", "f7b"}, 1, 7},
      {{"d4"}, {"f4"}, 0, {}, 2, 8},
      {{}, {}, 0, {}, 0, 0},
      // Sizes past 4 GiB add up.
      {{}, {"f1", "f5000000000", "f6000000000"}, 1, {"f6000000000"}, 2, 5'000'000'001},
  };
  for (const Case& c : cases) {
    DirListing l = listing(c.dirs, c.files);
    SCOPED_TRACE(testing::PrintToString(c.dirs) + testing::PrintToString(c.files) + " n=" + std::to_string(c.n));
    keep_largest(l, c.n);
    EXPECT_EQ(names(l), c.kept);
    ASSERT_TRUE(l.rest);
    EXPECT_EQ(l.rest->count, c.rest_count);
    EXPECT_EQ(l.rest->size, c.rest_size);
  }
}

TEST(CompactJson, TheRestFollowsTheListsOnlyWhenAskedFor) {
  DirListing l = listing({}, {});
  JsonWriter plain;
  write_compact_json(plain, l);
  EXPECT_EQ(plain.take(), R"({"subdirviews":[],"files":[]})");
  JsonWriter cut;
  l.rest = ListingRest{.count = 3, .size = 12};
  write_compact_json(cut, l);
  EXPECT_EQ(cut.take(), R"({"subdirviews":[],"files":[],"rest":{"count":3,"size":12}})");
}

}  // namespace
}  // namespace ovelle
