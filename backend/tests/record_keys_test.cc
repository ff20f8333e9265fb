// The answers of the page's original commands, key by key: names and order exactly as an older
// page reads them, nothing added. New information lives in new commands and in the compact form.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/base/host_path.h"
#include "core/commands/dispatcher.h"
#include "core/snapshot/snapshot_folder.h"
#include "platform/host_system.h"
#include "test_support.h"

namespace ovelle {
namespace {

namespace fs = std::filesystem;
using ordered = nlohmann::ordered_json;
using Keys = std::vector<std::string>;

// Works only on ordered_json, which keeps the order of the text. The plain json type sorts its
// keys, and a change of order would go unseen.
Keys keys_of(const ordered& object) {
  Keys keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

// The parser gives an unsigned number only for a whole number without a minus sign, so a negative
// or fractional time fails here.
void expect_timestamp(const ordered& t) {
  EXPECT_EQ(keys_of(t), (Keys{"secs_since_epoch", "nanos_since_epoch"}));
  EXPECT_TRUE(t["secs_since_epoch"].is_number_unsigned());
  EXPECT_TRUE(t["nanos_since_epoch"].is_number_unsigned());
}

/// A DirView or FileView, with its diff exactly when `compared`.
void expect_view(const ordered& v, bool is_dir, bool compared) {
  SCOPED_TRACE(v.dump());
  EXPECT_EQ(keys_of(v), (Keys{"meta", "name", "id"}));
  EXPECT_TRUE(v["name"].is_string());
  EXPECT_TRUE(v["id"].is_string());
  const ordered& m = v["meta"];
  // Built in the order expected of the answer. For a compared folder that is size, num_files,
  // num_subdir, diff, created, modified; a plain file has just size, created, modified.
  Keys meta = is_dir ? Keys{"size", "num_files", "num_subdir"} : Keys{"size"};
  if (compared) meta.push_back("diff");
  meta.insert(meta.end(), {"created", "modified"});
  EXPECT_EQ(keys_of(m), meta);
  for (const char* count : {"size", "num_files", "num_subdir"})
    if (m.contains(count)) EXPECT_TRUE(m[count].is_number_unsigned()) << count;
  expect_timestamp(m["created"]);
  expect_timestamp(m["modified"]);
  if (!compared) return;
  const ordered& d = m["diff"];
  // File diffs have three keys and folder diffs five, the last two for the earlier counts.
  EXPECT_EQ(keys_of(d), is_dir ? (Keys{"new_dir_flag", "deleted_dir_flag", "previous_size", "prev_num_files", "prev_num_subdir"})
                               : (Keys{"new_file_flag", "deleted_file_flag", "previous_size"}));
  EXPECT_TRUE(d[is_dir ? "new_dir_flag" : "new_file_flag"].is_boolean());
}

// An empty list passes without a check, so callers also look up by name the entries that they rely
// on.
void expect_listing(const ordered& l, bool compared) {
  EXPECT_EQ(keys_of(l), (Keys{"subdirviews", "files"}));
  for (const ordered& d : l["subdirviews"]) expect_view(d, true, compared);
  for (const ordered& f : l["files"]) expect_view(f, false, compared);
}

// Snapshots go to home_ and the scanned files lie in tree_, so saving a snapshot doesn't change
// the tree being scanned.
class RecordKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    state_.app_data_dir = home_.path();
    fs::create_directories(snapshot_folder(home_.path()));
  }

  // A failed command is recorded as a test failure and gives null, so the caller's own checks
  // still run on a defined value.
  ordered ok(std::string_view name, const nlohmann::json& args = nlohmann::json::object()) {
    CommandAnswer a = dispatch(ctx_, name, args);
    EXPECT_EQ(a.outcome, CommandAnswer::Outcome::Ok) << name << ": " << a.body;
    return a.outcome == CommandAnswer::Outcome::Ok ? ordered::parse(a.body) : ordered();
  }
  // An empty stem asks for a plain listing, any other for a comparison with that snapshot. The key
  // "compact" is left out unless wanted, so the plain calls send just the three original
  // arguments.
  ordered query(std::vector<std::string> path, const std::string& stem, bool compact = false) {
    nlohmann::json args = {{"pathList", path}, {"snapshotFlag", !stem.empty()}, {"prevSnapshotFilePath", stem}};
    if (compact) args["compact"] = true;
    return ok("query_new_dir_object", args);
  }
  std::string root() const { return tree_.path().string(); }
  void put(const std::string& rel, size_t bytes) { testing::write_file(tree_.path() / rel, std::string(bytes, 'x')); }

  testing::TempDir home_;
  testing::TempDir tree_;
  ScanState state_;
  CommandContext ctx_{state_, host_system(), nullptr};
};

// The pointer leads into `list`, so the list must outlive it; pass a named listing, not a
// temporary. It is null when no entry has the name.
const ordered* named(const ordered& list, const std::string& name) {
  for (const ordered& e : list)
    if (e["name"] == name) return &e;
  return nullptr;
}

TEST_F(RecordKeys, ScanListingAndCatalogueAnswerExactlyTheirKeys) {
  put("keep/a.txt", 10);
  put("gone/b.txt", 20);
  put("shared.bin", 300);
  // One file under two names: its link count is 2, which the plain records must not show and the
  // compact rows must.
  fs::create_hard_link(tree_.path() / "shared.bin", tree_.path() / "keep" / "alias.bin");

  // The scan comes first because the next command saves the tree that it leaves in memory.
  expect_view(ok("disk_scan", {{"target", root()}, {"snapshotFile", ""}, {"snapshotFlag", false}}), true, false);
  ASSERT_EQ(ok("write_current_tree", {{"selectedDisk", root()}}), ordered(nullptr));
  const ordered catalogue = ok("get_local_snapshot_files");
  ASSERT_EQ(catalogue.size(), 1u);
  EXPECT_EQ(keys_of(catalogue[0]), (Keys{"drive_letter", "date_time", "date_sort_key", "size"}));
  // The stem comes from list_snapshots because the catalogue record, as checked above, has no key
  // for it.
  const std::string stem = ok("list_snapshots")[0]["stem"];

  // Plain listings of files with several links stay the plain record.
  const ordered plain = query({"keep"}, "");
  expect_listing(plain, false);
  ASSERT_TRUE(named(plain["files"], "alias.bin"));
  expect_listing(query({}, ""), false);

  // One removal and one addition after the snapshot, so the comparison has a deleted folder and a
  // new file to show.
  fs::remove_all(tree_.path() / "gone");
  put("keep/new.txt", 5);
  expect_view(ok("disk_scan", {{"target", root()}, {"snapshotFile", stem}, {"snapshotFlag", true}}), true, true);
  // The comparison runs against the saved stem, so "gone" can still be listed though it is no
  // longer on the disk.
  const ordered top = query({}, stem);
  expect_listing(top, true);
  const ordered* gone = named(top["subdirviews"], "gone");
  ASSERT_TRUE(gone) << "a deleted folder is listed";
  EXPECT_TRUE((*gone)["meta"]["diff"]["deleted_dir_flag"].get<bool>());
  const ordered keep = query({"keep"}, stem);
  expect_listing(keep, true);
  ASSERT_TRUE(named(keep["files"], "new.txt"));
  ASSERT_TRUE(named(keep["files"], "alias.bin"));

  // The links live in the compact rows: the value after the times, before the diff.
  const ordered rows = query({"keep"}, "", true);
  bool found = false;
  for (const ordered& row : rows["files"])
    if (row[0] == "alias.bin") {
      found = true;
      // No comparison was asked for, so the row has no diff and the link count is its last value,
      // at index 7 of 8.
      EXPECT_EQ(row.size(), 8u);
#ifndef _WIN32
      EXPECT_EQ(row[7], 2);  // Wine reports one link for every file
#endif
    }
  EXPECT_TRUE(found) << rows.dump();

  // Only one snapshot was saved, and the second scan stored none, so the history has one point: a
  // pair of date text and whole-number size.
  const ordered history = ok("get_path_historical_data", {{"rootPath", root()}, {"absolutePath", root() + kPathSeparator + "keep" + kPathSeparator + "a.txt"}});
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].size(), 2u);
  EXPECT_TRUE(history[0][0].is_string());
  EXPECT_TRUE(history[0][1].is_number_integer());
}

}  // namespace
}  // namespace ovelle
