// The paths the commands that change files refuse, on any system: nothing is touched, and the
// tree stays as it was.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/base/host_path.h"
#include "core/commands/dispatcher.h"
#include "core/snapshot/snapshot_folder.h"
#include "core/tree/path_id.h"
#include "empty_system.h"
#include "scan_tree_builder.h"
#include "test_support.h"

namespace ovelle {
namespace {

using nlohmann::json;
using testing::dir;
using testing::file;

/// Counts every call: a refused path must reach none.
struct CountingRemoval : EntryRemoval {
  // Each method counts first and then reports success through the comma operator, so a path that
  // slips through meets no failure here that could pass for a refusal.
  Status move_to_trash(const std::string&) override { return ++calls, success(); }
  Status restore_from_trash(const std::string&) override { return ++calls, success(); }
  DeleteLeftovers delete_tree(const std::string&) override { return ++calls, DeleteLeftovers{}; }
  int calls = 0;
};

TEST(RemovalRefusals, EveryRefusedPathRefusesTheWholeCallBeforeAnythingIsTouched) {
  testing::TempDir tmp;
  const std::string root = native_text(tmp.path());
  ScanState state;
  // The snapshot folder inside the tree on screen, as when a person scans their home folder.
  state.app_data_dir = tmp.path() / "data";
  const std::string snapshots = native_text(snapshot_folder(state.app_data_dir));
  const std::string snapshot_name = native_text(snapshot_folder(state.app_data_dir).filename());
  // The tree is built in memory from names; `a.txt` and the others are never written to disk.
  // `data` has the snapshot folder beneath it, which lets one case name a folder that merely holds
  // it.
  state.replace_tree(std::make_unique<ScanTree>(testing::build_tree(
      root, dir("root", {file("a.txt", 5), dir("data", {dir(snapshot_name, {file("h_202612161200_5", 5)})}),
                         dir("docs", {file("b.txt", 7)})}))));
  CountingRemoval removal;
  testing::EmptySystem system;
  CommandContext ctx{state, system, nullptr, &removal};
  // The whole answer is kept as text and compared again at the end, so a change to anything this
  // query reports fails the test.
  auto listing = [&] {
    return dispatch(ctx, "query_new_dir_object", json{{"pathList", json::array()}, {"snapshotFlag", false}, {"prevSnapshotFilePath", ""}})
        .wrapped();
  };
  const std::string before = listing();
  // An acceptable path, put first in each call. A command that worked through its paths one by one
  // would act on it before meeting the refused one, and the count would show that.
  const std::string a = join_path(root, "a.txt");
  const std::string sep(1, kPathSeparator);
  // `root + "x"` begins with the root's text but is a sibling, so a bare prefix comparison would
  // let it in. `docs/../a.txt` would resolve to a file of the tree and is refused for its spelling
  // alone.
  const std::pair<std::string, std::string> cases[] = {
      {root, "is the root of the tree on screen"},
      {root + sep, "is the root of the tree on screen"},
      {root + "x" + sep + "a.txt", "is outside the tree on screen"},
      {native_text(tmp.path().parent_path()), "is outside the tree on screen"},
      {"a.txt", "is outside the tree on screen"},
      {join_path(join_path(root, "docs"), "..") + sep + "a.txt", "has a \".\" or \"..\" in it"},
      {join_path(root, ".."), "has a \".\" or \"..\" in it"},
      {join_path(root, "data"), "is or holds Ovelle's snapshot folder"},
      {snapshots, "is or holds Ovelle's snapshot folder"},
      {join_path(snapshots, "h_202612161200_5"), "is or holds Ovelle's snapshot folder"},
      {join_path(root, "missing"), "is not a file or folder of the tree on screen"},
  };
  for (const char* command : {"move_to_trash", "delete_permanently", "restore_from_trash"}) {
    for (const auto& [path, why] : cases) {
      // Drops only the `missing` case: what is restored need not be in the tree, so that reason
      // does not apply to this command.
      if (std::string(command) == "restore_from_trash" && why.find("not a file") != std::string::npos) continue;
      json answer = json::parse(dispatch(ctx, command, json{{"paths", {a, path}}}).wrapped());
      ASSERT_TRUE(answer.contains("err")) << command << " " << path << ": " << answer;
      const std::string text = answer["err"]["user_error_string_desc"];
      // The path must stand right before its reason, which proves the error names the refused path
      // and not `a`.
      EXPECT_NE(text.find(path + " " + why), std::string::npos) << command << ": " << text;
    }
  }
  EXPECT_EQ(removal.calls, 0);
  EXPECT_EQ(listing(), before);
}

}  // namespace
}  // namespace ovelle
