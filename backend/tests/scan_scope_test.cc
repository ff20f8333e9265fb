// What a scan walks: exclusions and other file systems, in the walk, the snapshot and the
// comparison note, through the commands every door calls.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/commands/dispatcher.h"
#include "core/scan/disk_scan.h"
#include "core/snapshot/snapshot_folder.h"
#include "core/snapshot/snapshot_reader.h"
#include "core/snapshot/snapshot_stem.h"
#include "fake_system.h"
#include "platform/host_system.h"
#include "test_support.h"

namespace ovelle {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::FakeSystem;
using testing::TempDir;
using testing::write_file;

// Falls back to empty rules when a pattern does not parse. ASSERT macros cannot be used in a
// function that returns a value, so the failure is recorded by EXPECT_TRUE and the test goes on.
ScanScope scope_of(const std::vector<std::string>& patterns, bool cross = false) {
  Result<ExclusionRules> rules = ExclusionRules::parse(patterns);
  EXPECT_TRUE(rules);
  return {rules ? std::move(*rules) : ExclusionRules(), cross};
}

// Returns null after a failed scan, with the failure already recorded, so callers must assert the
// pointer before they use it.
std::unique_ptr<ScanTree> scan(System& system, const std::string& root, const ScanScope& scope) {
  Result<std::unique_ptr<ScanTree>> tree =
      scan_directory(system, root, [](uint64_t) { return true; }, 3, nullptr, nullptr, scope);
  EXPECT_TRUE(tree) << tree.error().text;
  return tree ? std::move(*tree) : nullptr;
}

/// Every path of the tree below the root, "/" between names, folders ending in "/", sorted.
void paths(const ScanTree& t, const Dir& d, const std::string& prefix, std::vector<std::string>& out) {
  // Adds the files of this folder first, then each subfolder followed by its own contents. A
  // folder "web" holding "app.js" gives "web/" and then "web/app.js".
  for (const FileNode* f = t.files_begin(d); f != t.files_end(d); ++f) out.push_back(prefix + std::string(t.name(*f)));
  for (const Dir* s = t.subdirs_begin(d); s != t.subdirs_end(d); ++s) {
    out.push_back(prefix + std::string(t.name(*s)) + "/");
    paths(t, *s, prefix + std::string(t.name(*s)) + "/", out);
  }
}
// Sorting lets the tests compare whole lists without depending on the order in which the scan laid
// out the entries.
std::vector<std::string> paths(const ScanTree& t) {
  std::vector<std::string> out;
  paths(t, t.root(), "", out);
  std::sort(out.begin(), out.end());
  return out;
}

// A bare name or a wildcard applies at any depth. A leading slash ties the pattern to the scan
// root, so "/var/cache/" drops /r/var/cache but keeps /r/srv/var/cache. A trailing slash limits it
// to folders, so "build/" drops the folder /r/web/build and keeps the file /r/build.
TEST(ScanScope, ExcludedEntriesAreNeitherRecordedNorListed) {
#ifdef _WIN32
  GTEST_SKIP() << "the fake system joins paths with \"/\", which the Windows walk does not";
#endif
  FakeSystem fake;
  fake.dir("/r");
  fake.dir("/r/web");
  fake.dir("/r/web/node_modules");
  fake.dir("/r/web/node_modules/left");
  fake.file("/r/web/node_modules/left/index.js", 500);
  fake.file("/r/web/app.js", 10);
  fake.file("/r/web/app.tmp", 7);
  fake.dir("/r/var");
  fake.dir("/r/var/cache");
  fake.file("/r/var/cache/blob", 900);
  fake.file("/r/var/log", 3);
  fake.dir("/r/srv");
  fake.dir("/r/srv/var");
  fake.dir("/r/srv/var/cache");
  fake.file("/r/srv/var/cache/kept", 4);
  fake.file("/r/build", 1);  // a file: "build/" leaves out folders only
  fake.dir("/r/web/build");

  std::unique_ptr<ScanTree> t = scan(fake, "/r", scope_of({"node_modules", "*.tmp", "/var/cache/", "build/"}));
  ASSERT_TRUE(t);
  EXPECT_EQ(paths(*t), (std::vector<std::string>{"build", "srv/", "srv/var/", "srv/var/cache/", "srv/var/cache/kept",
                                                 "var/", "var/log", "web/", "web/app.js"}));
  // The kept files are build (1), kept (4), log (3) and app.js (10), 18 bytes in all. The 500, 7
  // and 900 bytes of the excluded files must not reach any folder's sum.
  EXPECT_EQ(t->root().size, 1u + 4 + 3 + 10);
  // Leaving an entry out of the tree is not enough: an excluded folder must not be listed either.
  // The substring test also covers folders below node_modules, such as "left".
  for (const std::string& listed : fake.listed()) {
    EXPECT_EQ(listed.find("node_modules"), std::string::npos) << listed;
    EXPECT_NE(listed, "/r/var/cache");
  }
  // The tree keeps the patterns as they were written and in the order given, which the scope
  // comparison later relies on.
  EXPECT_EQ(t->scope.exclusions, (std::vector<std::string>{"node_modules", "*.tmp", "/var/cache/", "build/"}));
}

TEST(ScanScope, OtherFileSystemsAreEnteredOnlyWhenAsked) {
#ifdef _WIN32
  GTEST_SKIP() << "the fake system joins paths with \"/\", which the Windows walk does not";
#endif
  FakeSystem fake;
  fake.dir("/r");
  // The 2 puts this folder on another device than /r, which is what makes it a mount point.
  fake.dir("/r/mnt", 2);
  fake.file("/r/mnt/big", 1000);
  fake.file("/r/f", 10);
  for (bool cross : {false, true}) {
    std::unique_ptr<ScanTree> t = scan(fake, "/r", scope_of({}, cross));
    ASSERT_TRUE(t);
    // Crossing adds the 1000 bytes of "big" to the 10 of "f"; without crossing only the 10 remain.
    EXPECT_EQ(t->root().size, cross ? 1010u : 10u) << cross;
    EXPECT_EQ(t->scope.crossed_file_systems, cross);
    // Still a mount point either way; whether its entries are in the tree is what differs.
    ASSERT_EQ(t->mounts.size(), 1u);
    EXPECT_EQ(t->mounts[0].kind, MountedFolder::Kind::OtherDevice);
    EXPECT_EQ(t->mounts[0].entered, cross);
  }
}

// Runs the commands against real files, with one temporary folder for the app data and another as
// the scanned tree. The calls of a test share state_, so the tree left by the last disk_scan or
// open_snapshot is the one that later commands save, query or compare.
class ScanScopeCommands : public ::testing::Test {
 protected:
  // The file sizes differ so that a total shows which files were counted; together they make 3075.
  // There is a build folder at the root and another under src, to tell a pattern tied to the root
  // from one that is not.
  void SetUp() override {
    state_.app_data_dir = home_.path();
    fs::create_directories(snapshot_folder(home_.path()));
    write_file(data_ / "web/node_modules/a/index.js", std::string(3000, 'x'));
    write_file(data_ / "web/app.js", std::string(10, 'x'));
    write_file(data_ / "web/app.tmp", std::string(20, 'x'));
    write_file(data_ / "build/out.bin", std::string(40, 'x'));
    write_file(data_ / "src/build/keep.c", std::string(5, 'x'));
    root_ = native_text(data_.path());
  }
  CommandAnswer call(std::string_view name, const json& args) { return dispatch(ctx_, name, args); }
  // Parses the body only when the command succeeded. After a failure it returns a null JSON value
  // and the test continues.
  json ok(std::string_view name, const json& args) {
    CommandAnswer a = call(name, args);
    EXPECT_EQ(a.outcome, CommandAnswer::Outcome::Ok) << name << ": " << a.body;
    return a.outcome == CommandAnswer::Outcome::Ok ? json::parse(a.body) : json();
  }
  json scan_args(const json& exclude) {
    json args = {{"target", root_}, {"snapshotFile", ""}, {"snapshotFlag", false}};
    // A null leaves the key out altogether instead of sending "exclude": null.
    if (!exclude.is_null()) args["exclude"] = exclude;
    return args;
  }
  /// The one snapshot saved so far's stem.
  std::string only_stem() {
    // Holds only while a test has saved exactly one snapshot; an empty list gives an empty stem
    // instead of an out-of-range access.
    json list = ok("list_snapshots", json::object());
    EXPECT_EQ(list.size(), 1u);
    return list.empty() ? "" : list[0]["stem"].get<std::string>();
  }

  TempDir home_, data_;
  std::string root_;
  ScanState state_;
  CommandContext ctx_{state_, host_system(), nullptr};
};

TEST_F(ScanScopeCommands, AScanLeavesOutWhatItIsToldAndTheComparisonSaysSo) {
  json root = ok("disk_scan", scan_args({"node_modules", "*.tmp", "/build/"}));
  // Only web/app.js (10) and src/build/keep.c (5) are left, because "/build/" reaches just the
  // build folder at the root.
  EXPECT_EQ(root["meta"]["size"], 10 + 5);
  json web = ok("query_new_dir_object", {{"pathList", {"web"}}, {"snapshotFlag", false}, {"prevSnapshotFilePath", ""}});
  // Files and folders go into one list, so a surviving node_modules would show up as well as a
  // surviving app.tmp.
  std::vector<std::string> names;
  for (const json& e : web["files"]) names.push_back(e["name"]);
  for (const json& e : web["subdirviews"]) names.push_back(e["name"]);
  EXPECT_EQ(names, std::vector<std::string>{"app.js"});
  ok("write_current_tree", {{"selectedDisk", root_}});
  const std::string stem = only_stem();
  // Reads the record from the saved file itself, so the check does not rest on the tree still in
  // memory.
  EXPECT_EQ(read_snapshot_scope(snapshot_file_path(snapshot_folder(home_.path()), stem))->exclusions,
            (std::vector<std::string>{"node_modules", "*.tmp", "/build/"}));

  json same = ok("compare_scan_scope", {{"snapshot", stem}});
  EXPECT_EQ(same, json::parse(R"({"same":true,"current":{"exclusions":["node_modules","*.tmp","/build/"],
      "cross_file_systems":false},"snapshot":{"exclusions":["node_modules","*.tmp","/build/"],"cross_file_systems":false}})"));

  // The arguments of the scan as the page has always sent them walk everything.
  EXPECT_EQ(ok("disk_scan", scan_args(nullptr))["meta"]["size"], 3000 + 10 + 20 + 40 + 5);
  // The scan without exclusions has replaced the current tree, while the snapshot still holds its
  // three patterns.
  json differs = ok("compare_scan_scope", {{"snapshot", stem}});
  EXPECT_EQ(differs["same"], false);
  EXPECT_EQ(differs["current"]["exclusions"], json::array());
  EXPECT_EQ(differs["snapshot"]["exclusions"].size(), 3u);

  // A snapshot opened as the tree keeps what its scan left out.
  ok("open_snapshot", {{"snapshot", stem}});
  // This was false a moment ago; it turns true because opening the snapshot replaces the tree and
  // brings the recorded scope with it.
  EXPECT_EQ(ok("compare_scan_scope", {{"snapshot", stem}})["same"], true);
}

// A missing scope table counts as no exclusions. It therefore matches a scan without patterns and
// differs from one with "*.tmp".
TEST_F(ScanScopeCommands, ASnapshotWithoutTheRecordWalkedEverything) {
  ok("disk_scan", scan_args(nullptr));
  ok("write_current_tree", {{"selectedDisk", root_}});
  const std::string stem = only_stem();
  // As a build that did not record the scope saved it.
  const std::string file = native_text(snapshot_file_path(snapshot_folder(home_.path()), stem));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // EXPECT_EQ and not ASSERT_EQ, so that the database is closed even if the statement fails.
  EXPECT_EQ(sqlite3_exec(db, "DROP TABLE scan_scope", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);

  EXPECT_EQ(ok("compare_scan_scope", {{"snapshot", stem}})["same"], true);
  ok("disk_scan", scan_args({"*.tmp"}));
  json differs = ok("compare_scan_scope", {{"snapshot", stem}});
  EXPECT_EQ(differs["same"], false);
  EXPECT_EQ(differs["snapshot"]["exclusions"], json::array());
}

// One bad pattern refuses the whole scan, even beside a valid one, and the refusal comes without
// losing the tree already held.
TEST_F(ScanScopeCommands, ARefusedPatternKeepsThePreviousTree) {
  ok("disk_scan", scan_args(nullptr));
  CommandAnswer a = call("disk_scan", scan_args({"ok", "!no"}));
  ASSERT_EQ(a.outcome, CommandAnswer::Outcome::Error);
  EXPECT_NE(a.body.find("!no"), std::string::npos) << a.body;
  // An empty path list asks for the root, whose three folders build, src and web must still come
  // from the first scan.
  EXPECT_EQ(ok("query_new_dir_object", {{"pathList", json::array()}, {"snapshotFlag", false}, {"prevSnapshotFilePath", ""}})
                ["subdirviews"].size(),
            3u);
  // A string where a list belongs is Rejected, whereas a list with a bad pattern, or a stem such
  // as "../x", is an Error.
  EXPECT_EQ(call("disk_scan", scan_args("node_modules")).outcome, CommandAnswer::Outcome::Rejected);
  EXPECT_EQ(call("compare_scan_scope", {{"snapshot", "../x"}}).outcome, CommandAnswer::Outcome::Error);
}

}  // namespace
}  // namespace ovelle
