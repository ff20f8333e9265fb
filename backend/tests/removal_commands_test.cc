#include "core/commands/removal_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "core/commands/dispatcher.h"
#include "core/commands/tree_commands.h"
#include "core/snapshot/snapshot_folder.h"
#include "platform/host_removal.h"
#include "platform/host_system.h"
#include "test_support.h"

namespace ovelle {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

/// A trash that keeps what it is given in one folder by its full path, and remembers each call:
/// the real trash is tried in a child process with its own data folder (see below).
struct FolderTrash : EntryRemoval {
  // The parameter hides the member and has been moved from by the time the body runs, so the body
  // must say this->folder.
  explicit FolderTrash(fs::path folder) : folder(std::move(folder)) { fs::create_directories(this->folder); }
  // Turns the full path into one flat name, so /t/docs/a.txt is held as _t_docs_a.txt. A restore
  // can then find the entry from its old path alone. Paths used in one test must still differ
  // after this change.
  fs::path held(const std::string& path) const {
    std::string name = path;
    for (char& c : name)
      if (c == '/') c = '_';
    return folder / name;
  }
  // The call is noted before the attempt, so failed moves are recorded too. The rename works
  // because the trash and the tree share one temporary folder, and so one file system.
  Status move_to_trash(const std::string& path) override {
    calls.push_back("trash " + path);
    std::error_code ec;
    fs::rename(path, held(path), ec);
    if (ec) return CommandError::file_system(ec);
    return success();
  }
  Status restore_from_trash(const std::string& path) override {
    calls.push_back("restore " + path);
    std::error_code ec;
    // A rename would silently replace a file standing at the path. symlink_status looks at the
    // entry itself, so even a link that points nowhere counts as standing there.
    if (fs::exists(fs::symlink_status(path))) return CommandError::general("something stands there");
    fs::rename(held(path), path, ec);
    if (ec) return CommandError::file_system(ec);
    return success();
  }
  // Deletes for real through the platform's own code, so the delete tests show what truly happens
  // to links and folders.
  DeleteLeftovers delete_tree(const std::string& path) override {
    calls.push_back("delete " + path);
    return host_removal().delete_tree(path);
  }
  // Only notes the call; no program is started by the tests.
  Status open_with_default_app(const std::string& path) override {
    calls.push_back("open " + path);
    return success();
  }
  fs::path folder;
  std::vector<std::string> calls;
};

class RemovalCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = (tmp_ / "tree").string();
    // The sizes differ so that a total tells which files are gone: 100, 20, 3 and 7 bytes here,
    // and 4 for the snapshot below.
    testing::write_file(root_ + "/a.txt", std::string(100, 'a'));
    testing::write_file(root_ + "/docs/b.txt", std::string(20, 'b'));
    testing::write_file(root_ + "/docs/deep/c.txt", std::string(3, 'c'));
    testing::write_file(root_ + "/keep/d.txt", std::string(7, 'd'));
    // Beside the root, not in it: a target for links and for paths that must be refused. Its 50
    // bytes show later that it was left whole.
    testing::write_file((tmp_ / "outside/x.txt").string(), std::string(50, 'x'));
    // The snapshot folder inside the scanned tree, as when a person scans their home folder.
    state_.app_data_dir = fs::path(root_) / "data";
    fs::create_directories(snapshot_folder(state_.app_data_dir));
    testing::write_file(snapshot_folder(state_.app_data_dir) / "h_202612161200_5", "snap");
    // The tree in memory is fixed here. A test that adds files and wants them known must scan
    // again.
    scan();
  }

  void scan() {
    ASSERT_TRUE(scan_and_install(state_, host_system(), root_, "", false, [](uint64_t) { return true; }));
  }

  // The fourth member of the context is what permits changes. The wrapped answer has "ok" or "err"
  // at its top, and callers check which one they got.
  json call(const std::string& name, const std::vector<std::string>& paths) {
    CommandContext ctx{state_, host_system(), nullptr, &trash_};
    return json::parse(dispatch(ctx, name, json{{"paths", paths}}).wrapped());
  }

  // An empty list of paths removes nothing, yet the answer still carries the root's record, from
  // which the total is read.
  uint64_t root_size() { return json::parse(call("move_to_trash", {}).dump())["ok"]["root"]["meta"]["size"]; }

  /// The current tree's listing of one folder, as the page asks for it.
  std::string listing(const std::vector<std::string>& path) {
    // Built without a trash, as a listing needs no leave to change anything.
    CommandContext ctx{state_, host_system(), nullptr};
    return dispatch(ctx, "query_new_dir_object", json{{"pathList", path}, {"snapshotFlag", false}, {"prevSnapshotFilePath", ""}})
        .wrapped();
  }

  testing::TempDir tmp_;
  std::string root_;
  ScanState state_;
  // Declared after tmp_, whose path it needs when it is built. The folder lies outside the scanned
  // root, so a trashed entry really leaves the tree.
  FolderTrash trash_{tmp_ / "held"};
};

TEST_F(RemovalCommands, RefusedPathsChangeNothing) {
  // The link must exist before this second scan, so that its refusal is for being a link and not
  // for being new.
  ASSERT_EQ(symlink((tmp_ / "outside").c_str(), (root_ + "/link").c_str()), 0);
  scan();
  const std::string before = listing({});
  const std::string snapshots = (snapshot_folder(state_.app_data_dir)).string();
  // Each row pairs a path with the words that must follow it in the message. The spellings with
  // dots are refused even where they lead to a real file of the tree, as /docs/../a.txt does.
  const std::pair<std::string, std::string> cases[] = {
      {(tmp_ / "outside/x.txt").string(), "is outside the tree on screen"},
      {root_ + "x/a.txt", "is outside the tree on screen"},  // beside the root, sharing its text
      {root_, "is the root of the tree on screen"},
      {root_ + "/", "is the root of the tree on screen"},
      {root_ + "/docs/../a.txt", "has a \".\" or \"..\" in it"},
      {root_ + "/docs/..", "has a \".\" or \"..\" in it"},
      {root_ + "/./a.txt", "has a \".\" or \"..\" in it"},
      {snapshots, "is or holds Ovelle's snapshot folder"},
      {root_ + "/data", "is or holds Ovelle's snapshot folder"},
      {snapshots + "/h_202612161200_5", "is or holds Ovelle's snapshot folder"},
      {root_ + "/link", "is not a file or folder of the tree on screen"},  // links are never entered
      {root_ + "/link/x.txt", "is not a file or folder of the tree on screen"},
      {root_ + "/missing.txt", "is not a file or folder of the tree on screen"},
      {"a.txt", "is outside the tree on screen"},
  };
  for (const char* command : {"move_to_trash", "delete_permanently"}) {
    for (const auto& [path, why] : cases) {
      // A good path beside a refused one is not touched either.
      json answer = call(command, {root_ + "/a.txt", path});
      // One bad path turns the whole answer into an error, not just its own entry.
      ASSERT_TRUE(answer.contains("err")) << command << " " << path << ": " << answer;
      EXPECT_EQ(answer["err"]["err_code"], 1);
      const std::string text = answer["err"]["user_error_string_desc"];
      EXPECT_NE(text.find(path + " " + why), std::string::npos) << text;
    }
  }
  // Not even the good /a.txt reached the trash, so every path of a request must be checked before
  // the first one is touched.
  EXPECT_TRUE(trash_.calls.empty());
  EXPECT_EQ(listing({}), before);
  for (const char* p : {"/a.txt", "/docs/deep/c.txt", "/data"}) EXPECT_TRUE(fs::exists(root_ + p)) << p;
  EXPECT_TRUE(fs::exists(tmp_ / "outside/x.txt"));
}

TEST_F(RemovalCommands, WithoutATreeOrWithoutLeaveNothingIsTouched) {
  // Has the same data folder but no scan, so the missing tree is the one reason for the refusal.
  ScanState empty;
  empty.app_data_dir = state_.app_data_dir;
  CommandContext no_tree{empty, host_system(), nullptr, &trash_};
  json answer = json::parse(dispatch(no_tree, "move_to_trash", json{{"paths", {root_ + "/a.txt"}}}).wrapped());
  EXPECT_EQ(answer["err"]["user_error_string_desc"], "There is no root Dir object in backend memory state");

  // Without the fourth member the changing commands must refuse, and their message must name the
  // option that allows them.
  CommandContext not_allowed{state_, host_system(), nullptr};
  for (const char* command : {"move_to_trash", "delete_permanently", "restore_from_trash"}) {
    answer = json::parse(dispatch(not_allowed, command, json{{"paths", {root_ + "/a.txt"}}}).wrapped());
    EXPECT_NE(answer["err"]["user_error_string_desc"].get<std::string>().find("--allow-changes"), std::string::npos);
  }
  // Lets a caller learn beforehand whether changes are allowed, without trying one.
  EXPECT_EQ(dispatch(not_allowed, "changes_allowed", json::object()).wrapped(), R"({"ok":false})");
  CommandContext allowed{state_, host_system(), nullptr, &trash_};
  EXPECT_EQ(dispatch(allowed, "changes_allowed", json::object()).wrapped(), R"({"ok":true})");
  EXPECT_TRUE(trash_.calls.empty());
  EXPECT_TRUE(fs::exists(root_ + "/a.txt"));
}

TEST_F(RemovalCommands, OpenTakesOnlyPlainFilesOfTheTreeAsTheyWereScanned) {
  testing::write_file(root_ + "/moved/e.txt", "e");
  testing::write_file(root_ + "/swapped.txt", "s");
  // Both entries are plain when scanned, so the tree goes on listing them after they are swapped
  // below.
  scan();
  // Since the scan: a folder and a file of the tree became links out of it.
  fs::remove_all(root_ + "/moved");
  // The tree still holds /moved/e.txt, but its parent now leads elsewhere. The refusal must come
  // from looking at the disk, and for the folders on the way as well as the file itself.
  fs::create_directory_symlink(tmp_ / "outside", root_ + "/moved");
  fs::remove(root_ + "/swapped.txt");
  fs::create_symlink(tmp_ / "outside/x.txt", root_ + "/swapped.txt");
  // Unlike the removal commands, this one takes a single "path" and not a list.
  auto open = [&](const std::string& path) {
    CommandContext ctx{state_, host_system(), nullptr, &trash_};
    return json::parse(dispatch(ctx, "open_entry", json{{"path", path}}).wrapped());
  };
  const std::pair<std::string, std::string> refused[] = {
      {root_, "is the root of the tree on screen"},
      {(tmp_ / "outside/x.txt").string(), "is outside the tree on screen"},
      {root_ + "/docs/../a.txt", "has a \".\" or \"..\" in it"},
      {snapshot_folder(state_.app_data_dir).string() + "/h_202612161200_5", "is or holds Ovelle's snapshot folder"},
      {root_ + "/missing.txt", "is not a file or folder of the tree on screen"},
      {root_ + "/docs", "it is a folder"},
      {root_ + "/moved/e.txt", "is a link now, so nothing was opened"},
      {root_ + "/swapped.txt", "it is a link now, so nothing was opened"},
  };
  for (const auto& [path, why] : refused) {
    json answer = open(path);
    ASSERT_TRUE(answer.contains("err")) << path << ": " << answer;
    EXPECT_NE(answer["err"]["user_error_string_desc"].get<std::string>().find(why), std::string::npos) << answer;
  }
  EXPECT_TRUE(trash_.calls.empty());
  EXPECT_EQ(open(root_ + "/docs/b.txt"), json::parse(R"({"ok":null})"));
  // The full list of calls, so the refused paths opened nothing and the good one was opened just
  // once.
  EXPECT_EQ(trash_.calls, std::vector<std::string>{"open " + root_ + "/docs/b.txt"});

  // Opening changes no file, yet it needs the same leave as the removals.
  CommandContext not_allowed{state_, host_system(), nullptr};
  json answer = json::parse(dispatch(not_allowed, "open_entry", json{{"path", root_ + "/a.txt"}}).wrapped());
  EXPECT_NE(answer["err"]["user_error_string_desc"].get<std::string>().find("--allow-changes"), std::string::npos);
}

TEST_F(RemovalCommands, TrashAndRestoreUpdateTheTreeInPlace) {
  const std::string before = listing({});
  const std::string docs_before = listing({"docs"});
  const uint64_t size = root_size();
  json answer = call("move_to_trash", {root_ + "/docs/deep", root_ + "/a.txt"});
  ASSERT_TRUE(answer.contains("ok")) << answer;
  EXPECT_EQ(answer["ok"]["entries"],
            json::parse(R"([{"path":")" + root_ + R"(/docs/deep","done":true,"error":null},)"
                        R"({"path":")" + root_ + R"(/a.txt","done":true,"error":null}])"));
  // /docs/deep held 3 bytes and /a.txt 100, so the root loses 103.
  EXPECT_EQ(answer["ok"]["root"]["meta"]["size"], size - 103);
  // a.txt was the only file directly in the root; the count leaves out the files further down.
  EXPECT_EQ(answer["ok"]["root"]["meta"]["num_files"], 0);
  EXPECT_FALSE(fs::exists(root_ + "/a.txt"));

  json docs = json::parse(listing({"docs"}))["ok"];
  EXPECT_TRUE(docs["subdirviews"].empty());
  json top = json::parse(listing({}))["ok"];
  for (const json& d : top["subdirviews"])
    if (d["name"] == "docs") EXPECT_EQ(d["meta"]["size"], 20);
  // The trashed folder is gone from the tree in memory too, without a new scan, so listing it is
  // an error.
  EXPECT_EQ(json::parse(listing({"docs", "deep"}))["err"]["err_code"], 1);

  answer = call("restore_from_trash", {root_ + "/docs/deep", root_ + "/a.txt"});
  ASSERT_TRUE(answer.contains("ok")) << answer;
  EXPECT_EQ(answer["ok"]["root"]["meta"]["size"], size);
  // The whole text is compared, so a restored entry must come back with the same names, ids, times
  // and order as before, not only the same size.
  EXPECT_EQ(listing({}), before);
  EXPECT_EQ(listing({"docs"}), docs_before);

  // Restoring over something that stands there now is refused and leaves it.
  call("move_to_trash", {root_ + "/a.txt"});
  testing::write_file(root_ + "/a.txt", "new");
  // Makes the tree count the new three-byte file before the restore is tried.
  scan();
  answer = call("restore_from_trash", {root_ + "/a.txt"});
  // A failure on the disk marks its own entry as not done while the answer as a whole stays "ok";
  // only a refused path gives "err".
  EXPECT_EQ(answer["ok"]["entries"][0]["done"], false);
  // `size` was taken with the first a.txt in place: its 100 bytes are gone and the 3 of the new
  // file are counted.
  EXPECT_EQ(answer["ok"]["root"]["meta"]["size"], size - 100 + 3);
  EXPECT_EQ(fs::file_size(root_ + "/a.txt"), 3u);
}

TEST_F(RemovalCommands, DeleteRemovesALinkNeverWhatItPointsTo) {
  // One link to a folder and, a level deeper, one to a file, so both kinds are met while the
  // delete walks down.
  ASSERT_EQ(symlink((tmp_ / "outside").c_str(), (root_ + "/docs/to-outside").c_str()), 0);
  ASSERT_EQ(symlink((tmp_ / "outside/x.txt").c_str(), (root_ + "/docs/deep/to-x").c_str()), 0);
  scan();
  const uint64_t size = root_size();
  json answer = call("delete_permanently", {root_ + "/docs"});
  ASSERT_TRUE(answer.contains("ok")) << answer;
  EXPECT_EQ(answer["ok"]["entries"][0],
            json::parse(R"({"path":")" + root_ + R"(/docs","done":true,"error":null,"left_count":0,"left":[]})"));
  // Only b.txt with 20 bytes and c.txt with 3 come off, so the two links had added nothing to the
  // size.
  EXPECT_EQ(answer["ok"]["root"]["meta"]["size"], size - 23);
  EXPECT_EQ(answer["ok"]["root"]["meta"]["num_subdir"], 2);  // data and keep
  // symlink_status judges the entry itself, so a link left in place of the folder would be
  // noticed.
  EXPECT_FALSE(fs::exists(fs::symlink_status(root_ + "/docs")));
  EXPECT_EQ(fs::file_size(tmp_ / "outside/x.txt"), 50u);
}

TEST_F(RemovalCommands, AFolderSwappedForALinkSinceTheScanIsNotFollowed) {
  // Has the same deep/c.txt below it as docs, so a delete that followed the link would find a file
  // to destroy.
  testing::write_file(tmp_ / "elsewhere" / "deep" / "c.txt", "precious");
  fs::rename(root_ + "/docs", tmp_ / "old-docs");
  // There is no new scan after this, so the tree still takes /docs for a real folder and accepts
  // the paths below it.
  ASSERT_EQ(symlink((tmp_ / "elsewhere").c_str(), (root_ + "/docs").c_str()), 0);
  // Each command gets its own third path, because an entry can be removed only once.
  for (auto [command, other] : {std::pair{"move_to_trash", "/keep/d.txt"}, std::pair{"delete_permanently", "/a.txt"}}) {
    json answer = call(command, {root_ + "/docs/deep/c.txt", root_ + "/docs/deep", root_ + other});
    ASSERT_TRUE(answer.contains("ok")) << answer;
    EXPECT_EQ(answer["ok"]["entries"][0]["done"], false);
    EXPECT_NE(answer["ok"]["entries"][0]["error"].get<std::string>().find("is a link now"), std::string::npos);
    EXPECT_EQ(answer["ok"]["entries"][1]["done"], false);
    // The entries before it failed, and the last one is still carried out.
    EXPECT_EQ(answer["ok"]["entries"][2]["done"], true);
  }
  EXPECT_TRUE(fs::exists(tmp_ / "elsewhere" / "deep" / "c.txt"));
  EXPECT_FALSE(fs::exists(root_ + "/keep/d.txt"));  // the rest still went
  EXPECT_FALSE(fs::exists(root_ + "/a.txt"));
}

// Run as an unprivileged user through the command line door, so that a read-only folder holds.
TEST(RemovalAsAUser, WhatCannotBeRemovedIsReportedAndTheRestStillGoes) {
  // Only root may switch to another user with setpriv, and root itself is not stopped by a
  // read-only folder.
  if (getuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0)
    GTEST_SKIP() << "needs root and setpriv to run the delete as another user";
  testing::TempDir tmp;
  const std::string tree = (tmp / "tree").string();
  testing::write_file(tree + "/locked/kept.bin", std::string(40, 'k'));
  testing::write_file(tree + "/locked/inner/also.bin", std::string(2, 'k'));
  testing::write_file(tree + "/free/gone.bin", std::string(9, 'g'));
  testing::write_file(tmp / "data/.keep");
  // Removing an entry needs write permission on the folder that holds it. The other user can
  // therefore empty `inner` and remove `free` from the open tree.
  for (const fs::path& p : {tmp.path(), fs::path(tree), fs::path(tree) / "free", fs::path(tree) / "locked" / "inner",
                            tmp / "data"})
    ASSERT_EQ(chmod(p.c_str(), 0777), 0);
  // Can be read and entered but not changed, so kept.bin and the folder `inner` have to stay.
  ASSERT_EQ(chmod((tree + "/locked").c_str(), 0555), 0);

  // The scanned tree lives only in the memory of one process, so the scan and the delete go to the
  // same run, one request a line and the scan first.
  const std::string scan = R"({"cmd":"disk_scan","args":{"target":")" + tree + R"(","snapshotFile":"","snapshotFlag":false}})";
  const std::string del = R"({"cmd":"delete_permanently","args":{"paths":[")" + tree + R"(/locked",")" + tree + R"(/free"]}})";
  const std::string command = "printf '%s\\n' '" + scan + "' '" + del + "' | XDG_DATA_HOME='" + (tmp / "data").string() +
                              "' setpriv --reuid=65534 --regid=65534 --clear-groups " OVELLE_BINARY " invoke -";
  FILE* out = popen(command.c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::string text;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, out)) text.append(buffer, n);
  pclose(out);
  // The first line of output answers the scan; what follows the first line break is the answer to
  // the delete.
  const std::string answer_line = text.substr(text.find('\n') + 1);
  json answer = json::parse(answer_line)["ok"];
  ASSERT_EQ(answer["entries"].size(), 2u) << text;
  json locked = answer["entries"][0];
  EXPECT_EQ(locked["done"], false);
  EXPECT_EQ(locked["left_count"], 2);  // kept.bin, and inner (emptied, but its entry is in a locked folder)
  EXPECT_EQ(answer["entries"][1]["done"], true);
  // What is left of the locked folder is counted again as it is now: its files, not the gone one.
  EXPECT_EQ(answer["root"]["meta"]["size"], 40);
  EXPECT_TRUE(fs::exists(tree + "/locked/kept.bin"));
  EXPECT_FALSE(fs::exists(tree + "/locked/inner/also.bin"));
  EXPECT_FALSE(fs::exists(tree + "/free"));
}

}  // namespace
}  // namespace ovelle
