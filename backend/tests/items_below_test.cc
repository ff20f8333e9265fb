/*
 * Checks the count of everything below a folder, at any depth, for the folder itself and for its
 * direct subfolders. One fixed tree serves both tests: the first calls the query directly, the
 * second goes through the dispatcher and compares the JSON.
 */
#include "core/query/items_below.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/commands/dispatcher.h"
#include "empty_system.h"
#include "scan_tree_builder.h"

namespace ovelle {
namespace {

using nlohmann::json;
using testing::build_tree;
using testing::dir;
using testing::file;

// Below p lie 5 files and 5 folders, 10 items in all. Below node_modules are 7: a and b, the files
// 1, 2, 3 and 4, and lib.
const testing::EntryShape kProject = dir("p", {
    file("README", 1),
    dir("node_modules", {dir("a", {file("1", 1), file("2", 1), dir("lib", {file("3", 1)})}), dir("b", {file("4", 1)})}),
    dir("empty"),
});

TEST(ItemsBelow, CountsEveryDepthForTheFolderAndEachSubfolder) {
  ScanTree t = build_tree("/p", kProject);
  struct Case {
    std::vector<std::string> path;
    uint64_t items, files;
    std::vector<std::pair<std::string, uint64_t>> subfolders;
  } cases[] = {
      {{}, 10, 5, {{"node_modules", 7}, {"empty", 0}}},
      {{"node_modules"}, 7, 4, {{"a", 4}, {"b", 1}}},
      {{"node_modules", "a", "lib"}, 1, 1, {}},
      {{"empty"}, 0, 0, {}},
  };
  for (const Case& c : cases) {
    Result<ItemsBelow> got = items_below(t, c.path);
    ASSERT_TRUE(got) << c.path.size();
    EXPECT_EQ(got->items, c.items) << c.path.size();
    EXPECT_EQ(got->files, c.files) << c.path.size();
    std::vector<std::pair<std::string, uint64_t>> subfolders;
    for (const ItemsBelow::Subfolder& s : got->subfolders) subfolders.emplace_back(s.name, s.items);
    EXPECT_EQ(subfolders, c.subfolders) << c.path.size();
  }
  // README exists but is a file, and a path must lead to a folder.
  EXPECT_EQ(items_below(t, {"README"}).error().kind, ErrorKind::GeneralLogicalErr);
}

TEST(ItemsBelow, AnsweredByName) {
  ScanState state;
  testing::EmptySystem system;
  CommandContext ctx{state, system, nullptr};
  // Asked before a tree is installed: an error, not a rejection, since the arguments are fine.
  EXPECT_EQ(dispatch(ctx, "get_items_below", {{"pathList", json::array()}}).outcome, CommandAnswer::Outcome::Error);
  state.current_tree = std::make_unique<const ScanTree>(build_tree("/p", kProject));
  CommandAnswer a = dispatch(ctx, "get_items_below", {{"pathList", {"node_modules"}}});
  ASSERT_EQ(a.outcome, CommandAnswer::Outcome::Ok) << a.body;
  // The folders are the items that are not files, 7 - 4 = 3. Subfolders are pairs of name and
  // count.
  EXPECT_EQ(json::parse(a.body), json::parse(R"({"items":7,"files":4,"folders":3,"subfolders":[["a",4],["b",1]]})"));
}

}  // namespace
}  // namespace ovelle
