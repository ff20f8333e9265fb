// The snapshot store under the program's own command line session: saves killed part way, and
// a snapshot folder the user cannot write.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "core/snapshot/sqlite_connection.h"
#include "child_process.h"
#include "invoke_calls.h"
#include "test_support.h"

namespace ovelle {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::call;
using testing::scan;
using testing::stem_of;

/// The next answer of a running session, events passed over.
json next_answer(testing::ChildProcess& p) {
  for (;;) {
    std::string line = p.read_line();
    // An empty line gives a null value, on which contains("ok") is false, so the caller's check
    // fails instead of the parser throwing on empty text.
    if (line.empty()) return json();
    json j = json::parse(line);
    if (!j.contains("event")) return j;
  }
}

int64_t row_count(const fs::path& file) {
  sqlite3* db = nullptr;
  // Stays -1 if the file cannot be opened or the query fails, a count that no complete snapshot
  // has.
  int64_t n = -1;
  // Read as the program reads a published file: a read-only connection to a file in WAL mode
  // would leave its log and index beside it.
  if (sqlite3_open_v2(immutable_uri(file).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM snapshot", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
  }
  // SQLite can hand out a connection even when opening fails, so it is closed on both paths.
  sqlite3_close(db);
  return n;
}

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
  return out;
}

// One save runs to its end, then twenty more are cut off at random moments. After each kill a new
// session lists the folder: every listed snapshot must hold all its rows, and the folder must hold
// no other file.
TEST(SnapshotStore, AKilledSaveLeavesOnlyCompleteSnapshotsListed) {
  testing::TempDir data, tree;
  constexpr int kDirs = 30, kFilesPerDir = 800;
  for (int d = 0; d < kDirs; ++d)
    for (int f = 0; f < kFilesPerDir; ++f)
      testing::write_file(tree / ("d" + std::to_string(d) + "/f" + std::to_string(f)), "x");
  // The root, 30 folders and 24,000 files make 24,031 rows.
  constexpr int64_t kEntries = 1 + kDirs + kDirs * kFilesPerDir;
  // Puts the program's data folder inside the temporary directory, so both sessions of a run, and
  // all runs, share one snapshot folder.
  const std::vector<std::string> env = {"XDG_DATA_HOME=" + data.path().string()};
  const fs::path folder = data / "dev.ovelle.app/tempsnapshot";

  std::mt19937 random(std::random_device{}());
  std::chrono::microseconds save_time{0};
  for (int run = 0; run < 21; ++run) {
    {
      // The block around this session ends its object before the next session starts on the same
      // folder.
      testing::ChildProcess p({OVELLE_BINARY, "invoke", "-"}, env, true, true);
      ASSERT_TRUE(p.write_line(scan(tree.path()).dump()));
      // The scan's answer is awaited first, so that the kill falls into the save and not into the
      // scan.
      ASSERT_TRUE(next_answer(p).contains("ok"));
      auto start = std::chrono::steady_clock::now();
      ASSERT_TRUE(p.write_line(call("write_current_tree", {{"selectedDisk", tree.path().string()}}).dump()));
      if (run == 0) {
        // The first save runs to its end, to learn how long a save takes here.
        ASSERT_TRUE(next_answer(p).contains("ok"));
        save_time = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
      } else {
        // Up to one and a half times the measured save: if that took 200 ms, the kill comes 0 to
        // 300 ms after the request, which covers the start, the writing, the publishing and the
        // time just after.
        std::uniform_int_distribution<int64_t> moment(0, save_time.count() * 3 / 2);
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
      }
      p.kill_now();
    }
    // The next start sweeps what the killed save left and lists the snapshots.
    testing::ChildProcess p({OVELLE_BINARY, "invoke", "-"}, env, true, true);
    ASSERT_TRUE(p.write_line(call("get_local_snapshot_files").dump()));
    json list = next_answer(p);
    ASSERT_TRUE(list.contains("ok")) << list;
    ASSERT_FALSE(list["ok"].empty()) << "the complete first save must stay listed";
    // How many snapshots there are is left open. A killed save may or may not have been published,
    // and two saves in the same minute share a stem, so the later one replaces the earlier.
    std::set<std::string> expected;
    for (const json& info : list["ok"]) {
      const std::string name = stem_of(info) + ".db";
      EXPECT_EQ(row_count(folder / name), kEntries) << name << " in run " << run;
      expected.insert(name);
    }
    // Compares the whole folder, so an unfinished file or a log left by the killed save shows up
    // as an extra name.
    EXPECT_EQ(names_in(folder), expected) << "run " << run;
  }
}

TEST(SnapshotStore, AFolderTheUserCannotWriteIsListedComparedAndCharted) {
  // Permission bits do not hold root back, so the reading has to be done by another user, and
  // changing to one takes root rights.
  if (getuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0)
    GTEST_SKIP() << "needs root and setpriv to read as another user";
  testing::TempDir tmp;
  // The other user has to pass through this directory to reach the tree and the data folder.
  ASSERT_EQ(chmod(tmp.path().c_str(), 0755), 0);
  const fs::path tree = tmp / "tree", data = tmp / "data";
  testing::write_file(tree / "a/one", std::string(100, 'x'));
  testing::write_file(tree / "b/two", std::string(20, 'x'));
  const fs::path folder = data / "dev.ovelle.app/tempsnapshot";

  // A snapshot saved now, and two written by earlier versions in write-ahead-log mode: one
  // closed cleanly, one with its log still beside it.
  std::string saved;
  {
    testing::ChildProcess p({OVELLE_BINARY, "invoke", "-"}, {"XDG_DATA_HOME=" + data.string()}, true, true);
    p.write_line(scan(tree).dump());
    ASSERT_TRUE(next_answer(p).contains("ok"));
    p.write_line(call("write_current_tree", {{"selectedDisk", tree.string()}}).dump());
    ASSERT_TRUE(next_answer(p).contains("ok"));
    p.write_line(call("get_local_snapshot_files").dump());
    json list = next_answer(p);
    ASSERT_EQ(list["ok"].size(), 1u) << list;
    saved = stem_of(list["ok"][0]);
  }
  // In a stem such as R_202501051507_315 the letter is the first byte and the size follows the
  // last underscore. The two copies below keep both and differ from the saved snapshot in the
  // stamp alone.
  const std::string size = saved.substr(saved.rfind('_') + 1), letter = saved.substr(0, 1);
  const std::string clean = letter + "_202401011200_" + size, with_log = letter + "_202401021200_" + size;
  for (const std::string& stem : {clean, with_log}) {
    fs::copy_file(folder / (saved + ".db"), folder / (stem + ".db"));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder / (stem + ".db")).c_str(), &db), SQLITE_OK);
    // With the automatic checkpoint off, SQLite does not move logged pages into the database file
    // while the connection stays open.
    sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; UPDATE snapshot SET size = size",
                 nullptr, nullptr, nullptr);
    if (stem == with_log) {
      // Copied while the connection is open: the log a crash of an older version left behind.
      fs::copy_file(folder / (stem + ".db-wal"), tmp / "log");
      // Closing the last connection checkpoints the log and deletes it, which is why the copy was
      // put aside first and goes back only after this.
      sqlite3_close(db);
      fs::rename(tmp / "log", folder / (stem + ".db-wal"));
    } else {
      sqlite3_close(db);
    }
  }
  for (const auto& e : fs::recursive_directory_iterator(data)) chmod(e.path().c_str(), e.is_directory() ? 0555 : 0444);
  // The recursive walk above does not visit the directory it starts from, so that one is changed
  // here.
  ASSERT_EQ(chmod(data.c_str(), 0555), 0);
  const std::set<std::string> before = names_in(folder);

  // The checks below find answers by position: 0 is the list, 1 the history, 2 the scan, and from
  // 3 on come the comparisons, one for each stem. A call added in between shifts them.
  std::vector<json> calls = {call("get_local_snapshot_files"),
                             call("get_path_historical_data", {{"rootPath", tree.string()}, {"absolutePath", (tree / "a").string()}}),
                             scan(tree, saved)};
  for (const std::string& stem : {saved, clean, with_log})
    calls.push_back(call("query_new_dir_object", {{"pathList", json::array()}, {"snapshotFlag", true}, {"prevSnapshotFilePath", stem}}));
  {
    std::ofstream out(tmp / "calls.jsonl");
    for (const json& c : calls) out << c.dump() << "\n";
  }
  chmod((tmp / "calls.jsonl").c_str(), 0644);
  // User 65534 does not own the folder, and clearing the groups drops those inherited from root.
  // The assignment in front hands the data folder to the program through its environment.
  const std::string command = "XDG_DATA_HOME='" + data.string() + "' setpriv --reuid=65534 --regid=65534 --clear-groups " +
                              OVELLE_BINARY + " invoke - < '" + (tmp / "calls.jsonl").string() + "'";
  FILE* pipe = popen(command.c_str(), "r");
  std::string text;
  std::array<char, 4096> buf;
  // An answer may be longer than the buffer or be split between two reads, so the output is
  // gathered whole before it is cut into lines.
  for (size_t n; (n = fread(buf.data(), 1, buf.size(), pipe)) > 0;) text.append(buf.data(), n);
  pclose(pipe);
  std::vector<json> answers;
  std::istringstream lines(text);
  // Events are dropped as in next_answer, which keeps the answers in step with the calls.
  for (std::string line; std::getline(lines, line);)
    if (json j = json::parse(line); !j.contains("event")) answers.push_back(j);
  // Stops here on a missing answer, as the lines below index into the list.
  ASSERT_EQ(answers.size(), calls.size()) << text;

  EXPECT_EQ(answers[0]["ok"].size(), 3u) << answers[0];
  EXPECT_EQ(answers[1]["ok"].size(), 3u) << "one point per snapshot: " << answers[1];
  EXPECT_TRUE(answers[2].contains("ok")) << answers[2];
  // The tree has not changed since it was saved, so a folder flagged as new would mean that the
  // snapshot's entries were not found.
  for (size_t i = 3; i < answers.size(); ++i) {
    ASSERT_TRUE(answers[i].contains("ok")) << answers[i];
    for (const json& d : answers[i]["ok"]["subdirviews"])
      EXPECT_FALSE(d["meta"]["diff"]["new_dir_flag"].get<bool>()) << "compared with " << calls[i] << ": " << d;
  }
  EXPECT_EQ(names_in(folder), before) << "a reader left a file behind";
}

}  // namespace
}  // namespace ovelle
