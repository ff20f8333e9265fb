// The desktop's trash itself, through the command line door, in a child process whose data
// folder and home are temporary: a test must never touch the real trash.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "test_support.h"

namespace ovelle {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

/// Runs the calls through `ovelle invoke -` with the data folder and home in `tmp`; one
/// answer per call.
std::vector<json> invoke(const testing::TempDir& tmp, const std::vector<json>& calls) {
  const fs::path input = tmp / "calls.txt";
  {
    std::ofstream out(input);
    for (const json& c : calls) out << c.dump() << "\n";
  }
  const std::string command = "XDG_DATA_HOME='" + (tmp / "data").string() + "' HOME='" + (tmp / "home").string() +
                              "' " OVELLE_BINARY " invoke - < '" + input.string() + "'";
  FILE* out = popen(command.c_str(), "r");
  std::vector<json> answers;
  if (!out) return answers;
  char line[65536];
  while (fgets(line, sizeof line, out)) answers.push_back(json::parse(line));
  pclose(out);
  return answers;
}

json call(const std::string& name, const json& args) { return json{{"cmd", name}, {"args", args}}; }

std::string read_text(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(TrashInvoke, TrashedEntriesCarryTheirOriginalPathAndComeBack) {
  testing::TempDir tmp;
  const std::string tree = (tmp / "tree").string();
  testing::write_file(tree + "/big file.bin", std::string(1000, 'b'));
  testing::write_file(tree + "/box/a.txt", std::string(30, 'a'));
  testing::write_file(tree + "/box/inner/b.txt", std::string(4, 'b'));
  testing::write_file(tree + "/stay.txt", std::string(2, 's'));
  fs::create_directories(tmp / "home");
  const json scan = call("disk_scan", {{"target", tree}, {"snapshotFile", ""}, {"snapshotFlag", false}});
  const json trash = call("move_to_trash", {{"paths", {tree + "/big file.bin", tree + "/box"}}});
  const json restore = call("restore_from_trash", {{"paths", {tree + "/big file.bin", tree + "/box"}}});
  const json root = call("query_new_dir_object", {{"pathList", json::array()}, {"snapshotFlag", false},
                                                  {"prevSnapshotFilePath", ""}});

  std::vector<json> answers = invoke(tmp, {scan, trash, root});
  ASSERT_EQ(answers.size(), 3u);
  ASSERT_EQ(answers[0]["ok"]["meta"]["size"], 1036) << answers[0];
  ASSERT_TRUE(answers[1].contains("ok")) << answers[1];
  for (const json& e : answers[1]["ok"]["entries"]) EXPECT_EQ(e["done"], true) << e;
  EXPECT_EQ(answers[1]["ok"]["root"]["meta"]["size"], 2);
  EXPECT_EQ(answers[1]["ok"]["root"]["meta"]["num_files"], 1);
  EXPECT_EQ(answers[1]["ok"]["root"]["meta"]["num_subdir"], 0);
  EXPECT_EQ(answers[2]["ok"]["files"].size(), 1u);

  // In the trash as the file manager expects it: the entry under files/, its record under info/
  // naming where it was.
  const fs::path trash_folder = tmp / "data" / "Trash";
  EXPECT_EQ(fs::file_size(trash_folder / "files" / "big file.bin"), 1000u);
  EXPECT_TRUE(fs::exists(trash_folder / "files" / "box" / "inner" / "b.txt"));
  const std::string info = read_text(trash_folder / "info" / "big file.bin.trashinfo");
  EXPECT_NE(info.find("Path=" + tree + "/big%20file.bin"), std::string::npos) << info;
  EXPECT_NE(read_text(trash_folder / "info" / "box.trashinfo").find("Path=" + tree + "/box\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(tree + "/box"));

  // A new process: the trash is found again by the records, not by memory.
  answers = invoke(tmp, {scan, restore});
  ASSERT_EQ(answers.size(), 2u);
  for (const json& e : answers[1]["ok"]["entries"]) EXPECT_EQ(e["done"], true) << e;
  EXPECT_EQ(answers[1]["ok"]["root"]["meta"]["size"], 1036);
  EXPECT_EQ(fs::file_size(tree + "/box/inner/b.txt"), 4u);
  EXPECT_FALSE(fs::exists(trash_folder / "info" / "box.trashinfo"));
  EXPECT_FALSE(fs::exists(trash_folder / "files" / "box"));

  // Trashed again, and something new stands at its place: the restore leaves both as they are.
  answers = invoke(tmp, {scan, call("move_to_trash", {{"paths", {tree + "/stay.txt"}}})});
  testing::write_file(tree + "/stay.txt", "new text");
  answers = invoke(tmp, {scan, call("restore_from_trash", {{"paths", {tree + "/stay.txt"}}}),
                         call("restore_from_trash", {{"paths", {tree + "/never-there.txt"}}})});
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[1]["ok"]["entries"][0]["done"], false);
  EXPECT_NE(answers[1]["ok"]["entries"][0]["error"].get<std::string>().find("Something now stands at"),
            std::string::npos);
  EXPECT_EQ(read_text(tree + "/stay.txt"), "new text");
  EXPECT_EQ(fs::file_size(trash_folder / "files" / "stay.txt"), 2u);
  EXPECT_EQ(answers[2]["ok"]["entries"][0]["done"], false);
}

}  // namespace
}  // namespace ovelle
