// The snapshot commands as every door reaches them: by name, with JSON arguments.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/commands/dispatcher.h"
#include "core/commands/tree_commands.h"
#include "core/snapshot/snapshot_folder.h"
#include "core/snapshot/snapshot_writer.h"
#include "scan_tree_builder.h"
#include "test_support.h"
#include "empty_system.h"

namespace ovelle {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::build_tree;
using testing::dir;
using testing::file;

using NoSystem = testing::EmptySystem;

// Runs commands by name against a state the tests can change directly, mostly by putting a built
// tree where a finished scan would leave one. ctx_ is made from state_ and system_ and so is
// declared after them.
class SnapshotCommands : public ::testing::Test {
 protected:
  // The commands find the snapshot folder through app_data_dir, so it must be set, and the folder
  // made, before the first dispatch.
  void SetUp() override {
    state_.app_data_dir = home_.path();
    fs::create_directories(snapshot_folder(home_.path()));
  }
  // For commands that should succeed. A failure is recorded with the command's name and answer,
  // and a null value comes back so that the text of an error is not parsed as a result.
  json ok(std::string_view name, const json& args = json::object()) {
    CommandAnswer a = dispatch(ctx_, name, args);
    EXPECT_EQ(a.outcome, CommandAnswer::Outcome::Ok) << name << ": " << a.body;
    return a.outcome == CommandAnswer::Outcome::Ok ? json::parse(a.body) : json();
  }

  testing::TempDir home_;
  ScanState state_;
  NoSystem system_;
  CommandContext ctx_{state_, system_, nullptr};
};

// Follows one snapshot through its life, each step using what the one before left on disk: saved,
// listed, read for its history, then deleted.
TEST_F(SnapshotCommands, SaveListHistoryDelete) {
  // The two files hold 40 and 2 bytes, so the root comes to 42, the size expected in the list and
  // in the file name.
  state_.current_tree = std::make_unique<const ScanTree>(
      build_tree("/", dir("/", {dir("home", {file("notes.txt", 40)}), file("vmlinuz", 2)})));

  EXPECT_EQ(ok("write_current_tree", {{"selectedDisk", "/"}}), json(nullptr));

  json list = ok("get_local_snapshot_files");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["drive_letter"], "R");
  EXPECT_EQ(list[0]["size"], 42);
  std::string date_time = list[0]["date_time"];
  // The time of the save is not known beforehand, so the stem is put together from the listed
  // fields: letter, twelve-digit key and size.
  std::string stem = "R_" + std::to_string(list[0]["date_sort_key"].get<uint64_t>()) + "_42";
  EXPECT_TRUE(fs::exists(snapshot_folder(home_.path()) / (stem + ".db")));

  json history = ok("get_path_historical_data", {{"rootPath", "/"}, {"absolutePath", "/home/notes.txt"}});
  // History is a list of pairs of day and size. The first ten characters of date_time are the day,
  // and 40 is the size of the file asked for, not of the whole snapshot.
  EXPECT_EQ(history, json::parse(R"([[")" + date_time.substr(0, 10) + R"(",40]])"));

  EXPECT_EQ(ok("delete_snapshot_file", {{"selectedRowFileName", stem}}), json(nullptr));
  EXPECT_EQ(ok("get_local_snapshot_files"), json::array());
  // With no snapshots left the history is an empty list and not an error.
  EXPECT_EQ(ok("get_path_historical_data", {{"rootPath", ""}, {"absolutePath", "/home/notes.txt"}}), json::array());
}

// Two real saves and one file without readable contents show which fields come from the name and
// which from inside: for the third, root and entry_count are null but it is still listed.
TEST_F(SnapshotCommands, ListSnapshotsCarriesTheStemNewestFirst) {
  const fs::path folder = snapshot_folder(home_.path());
  ScanTree t = build_tree("/", dir("/", {file("a", 5)}));
  ASSERT_TRUE(save_tree(t, folder / "R_202401010000_5.db", "/"));
  ASSERT_TRUE(save_tree(t, folder / "R_202501010000_5.db", "/"));
  testing::write_file(folder / "C_202301010000_7.db");  // no info record to read

  json list = ok("list_snapshots");
  ASSERT_EQ(list.size(), 3u);
  // Parsed again keeping the order of the keys.
  nlohmann::ordered_json first = nlohmann::ordered_json::parse(dispatch(ctx_, "list_snapshots", json::object()).body)[0];
  // The plain json type sorts its keys by name, which would hide the order the command wrote them
  // in; hence the second parse.
  std::vector<std::string> keys;
  for (auto& [key, value] : first.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"stem", "letter", "date_time", "date_sort_key", "size", "root", "entry_count",
                                            "format_version"}));
  EXPECT_EQ(list[0]["stem"], "R_202501010000_5");
  EXPECT_EQ(list[1]["stem"], "R_202401010000_5");
  EXPECT_EQ(list[2]["stem"], "C_202301010000_7");
  EXPECT_EQ(list[0]["letter"], "R");
  EXPECT_EQ(list[0]["date_time"], "2025-01-01 00:00:00");
  EXPECT_EQ(list[0]["date_sort_key"], 202501010000u);
  EXPECT_EQ(list[0]["size"], 5);
  EXPECT_EQ(list[0]["root"], "/");
  // The folder itself counts: the root and the file "a" make two.
  EXPECT_EQ(list[0]["entry_count"], 2);
  EXPECT_EQ(list[0]["format_version"], 3);
  EXPECT_TRUE(list[2]["root"].is_null());
  EXPECT_TRUE(list[2]["entry_count"].is_null());
  // Whatever the page saves is listed under the stem the save wrote.
  state_.current_tree = std::make_unique<const ScanTree>(std::move(t));
  // The result holds an optional, so success and the presence of a stem are checked separately.
  // The new save carries the current time and so comes first in the list.
  Result<std::optional<std::string>> saved = save_snapshot(state_, system_, "/");
  ASSERT_TRUE(saved && *saved);
  EXPECT_EQ(ok("list_snapshots")[0]["stem"], **saved);
}

// Uses dispatch directly, since ok() expects success. The two records mirror each other: a system
// failure fills the library text and leaves the user text "N/A", a refused argument does the
// reverse.
TEST_F(SnapshotCommands, FailuresAreErrorRecords) {
  CommandAnswer a = dispatch(ctx_, "delete_snapshot_file", {{"selectedRowFileName", "R_202501051507_1"}});
  ASSERT_EQ(a.outcome, CommandAnswer::Outcome::Error);
  EXPECT_EQ(a.body,
            R"j({"user_error_string_desc":"N/A","library_generated_error_desc":"No such file or directory (os error 2)","err_code":3})j");

  // A tree is set so that the empty disk name is what the command objects to.
  state_.current_tree = std::make_unique<const ScanTree>(build_tree("/", dir("/")));
  a = dispatch(ctx_, "write_current_tree", {{"selectedDisk", ""}});
  ASSERT_EQ(a.outcome, CommandAnswer::Outcome::Error);
  EXPECT_EQ(a.body, R"({"user_error_string_desc":"Windows disk name is empty","library_generated_error_desc":"N/A","err_code":1})");
}

}  // namespace
}  // namespace ovelle
