// The snapshot commands as every door reaches them: by name, with JSON arguments.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/commands/dispatcher.h"
#include "core/snapshot/snapshot_folder.h"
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

class SnapshotCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    state_.app_data_dir = home_.path();
    fs::create_directories(snapshot_folder(home_.path()));
  }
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

TEST_F(SnapshotCommands, SaveListHistoryDelete) {
  state_.current_tree = std::make_unique<const ScanTree>(
      build_tree("/", dir("/", {dir("home", {file("notes.txt", 40)}), file("vmlinuz", 2)})));

  EXPECT_EQ(ok("write_current_tree", {{"selectedDisk", "/"}}), json(nullptr));

  json list = ok("get_local_snapshot_files");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["drive_letter"], "R");
  EXPECT_EQ(list[0]["size"], 42);
  std::string date_time = list[0]["date_time"];
  std::string stem = "R_" + std::to_string(list[0]["date_sort_key"].get<uint64_t>()) + "_42";
  EXPECT_TRUE(fs::exists(snapshot_folder(home_.path()) / (stem + ".db")));

  json history = ok("get_path_historical_data", {{"rootPath", "/"}, {"absolutePath", "/home/notes.txt"}});
  EXPECT_EQ(history, json::parse(R"([[")" + date_time.substr(0, 10) + R"(",40]])"));

  EXPECT_EQ(ok("delete_snapshot_file", {{"selectedRowFileName", stem}}), json(nullptr));
  EXPECT_EQ(ok("get_local_snapshot_files"), json::array());
  EXPECT_EQ(ok("get_path_historical_data", {{"rootPath", ""}, {"absolutePath", "/home/notes.txt"}}), json::array());
}

TEST_F(SnapshotCommands, FailuresAreErrorRecords) {
  CommandAnswer a = dispatch(ctx_, "delete_snapshot_file", {{"selectedRowFileName", "R_202501051507_1"}});
  ASSERT_EQ(a.outcome, CommandAnswer::Outcome::Error);
  EXPECT_EQ(a.body,
            R"j({"user_error_string_desc":"N/A","library_generated_error_desc":"No such file or directory (os error 2)","err_code":3})j");

  state_.current_tree = std::make_unique<const ScanTree>(build_tree("/", dir("/")));
  a = dispatch(ctx_, "write_current_tree", {{"selectedDisk", ""}});
  ASSERT_EQ(a.outcome, CommandAnswer::Outcome::Error);
  EXPECT_EQ(a.body, R"({"user_error_string_desc":"Windows disk name is empty","library_generated_error_desc":"N/A","err_code":1})");
}

}  // namespace
}  // namespace ovelle
