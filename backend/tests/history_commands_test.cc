// The commands that drive the history from the results, through the program's own command line
// session on real folders: comparing the tree in memory, spelling typed paths, and the history
// with times of day.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "core/scan/typed_path.h"
#include "invoke_calls.h"
#include "test_support.h"

namespace ovelle {

namespace testing {

// Runs one process of the program over all `calls` and returns one answer for each, in call order.
// The tree in memory lasts only for that process, while snapshots stay under `data` and are found
// by the next session.
std::vector<nlohmann::json> run_session(const std::filesystem::path& data, const std::vector<nlohmann::json>& calls,
                                        const std::string& env) {
  std::filesystem::path in = data / "calls.jsonl";
  {
    // The inner scope closes the file, so that all calls are written out before the command reads
    // it.
    std::ofstream out(in);
    for (const nlohmann::json& c : calls) out << c.dump() << "\n";
  }
  // `env` holds shell assignments put in front of the command; an empty one leaves just a leading
  // space. OVELLE_BINARY is a string literal that joins its neighbours at compile time.
  std::string command = env + " XDG_DATA_HOME='" + data.string() + "' " OVELLE_BINARY " invoke - < '" + in.string() + "'";
  FILE* p = popen(command.c_str(), "r");
  std::string text;
  std::array<char, 65536> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) text.append(buf.data(), n);
  // Zero is expected even when a call is answered with an error: a failed call is an answer, not a
  // failed process.
  EXPECT_EQ(pclose(p), 0);
  std::vector<nlohmann::json> answers;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    nlohmann::json j = nlohmann::json::parse(line);
    // Events are printed between the answers. Dropping them keeps answer i at the index of call i,
    // which the tests rely on.
    if (!j.contains("event")) answers.push_back(j);
  }
  EXPECT_EQ(answers.size(), calls.size()) << text;
  return answers;
}

}  // namespace testing

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::call;
using testing::scan;
using testing::stem_of;

class HistoryCommands : public ::testing::Test {
 protected:
  std::vector<json> session(const std::vector<json>& calls, const std::string& env = "") {
    return testing::run_session(data_.path(), calls, env);
  }
  // Compares the tree already in memory, so a scan or an opened snapshot has to come earlier in
  // the same session.
  static json compare(const std::string& stem) { return call("compare_current_tree", {{"snapshot", stem}}); }
  static json query(std::vector<std::string> path, const std::string& stem) {
    return call("query_new_dir_object", {{"pathList", path}, {"snapshotFlag", true}, {"prevSnapshotFilePath", stem}});
  }
  json save() const { return call("write_current_tree", {{"selectedDisk", tree_.path().string()}}); }
  static json catalogue() { return call("get_local_snapshot_files"); }
  fs::path snapshot_folder() const { return data_.path() / "dev.ovelle.app" / "tempsnapshot"; }

  /// Scans and saves the tree; the stem of the newest snapshot of it.
  std::string save_snapshot() {
    std::vector<json> a = session({scan(tree_.path()), save(), catalogue()});
    EXPECT_TRUE(a[1].contains("ok")) << a[1];
    std::string newest;
    uint64_t newest_key = 0;
    // The catalogue holds every snapshot saved so far in this test, so the one just saved is found
    // by its key. On equal keys the later entry in the list wins.
    for (const json& s : a[2]["ok"])
      if (s["date_sort_key"].get<uint64_t>() >= newest_key) {
        newest_key = s["date_sort_key"].get<uint64_t>();
        newest = stem_of(s);
      }
    return newest;
  }

  /// Renames a snapshot as if it had been saved at `stamp` ("%Y%m%d%H%M"); its new stem.
  std::string move_in_time(const std::string& stem, const std::string& stamp) {
    // The first two characters stay, and so does everything from the second underscore on:
    // h_202609011200_1 moved to 202501010000 becomes h_202501010000_1.
    std::string moved = stem.substr(0, 2) + stamp + stem.substr(stem.find('_', 2));
    // The old stem no longer names a file after this, so callers go on with the returned one.
    fs::rename(snapshot_folder() / (stem + ".db"), snapshot_folder() / (moved + ".db"));
    return moved;
  }

  void put(const std::string& rel, size_t bytes) { testing::write_file(tree_.path() / rel, std::string(bytes, 'x')); }

  // One line of text for each record, folders before files and otherwise in the listing's order.
  // It reads the diff of every record, so it fits only listings made against a snapshot.
  static std::vector<std::string> entries(const json& listing) {
    std::vector<std::string> out;
    for (const char* group : {"subdirviews", "files"})
      for (const json& e : listing["ok"][group]) {
        const json& d = e["meta"]["diff"];
        std::string s = e["name"].get<std::string>() + "=" + std::to_string(e["meta"]["size"].get<uint64_t>()) + " was " +
                        std::to_string(d["previous_size"].get<uint64_t>());
        // Folders and files carry differently named flags. Asking for both with a default of false
        // lets one line serve the two groups.
        if (d.value("deleted_dir_flag", false) || d.value("deleted_file_flag", false)) s += " deleted";
        if (d.value("new_dir_flag", false) || d.value("new_file_flag", false)) s += " new";
        out.push_back(s);
      }
    return out;
  }

  // Data and tree are separate folders, so saved snapshots never add to the sizes scanned. Each
  // test gets a new pair and so starts with no snapshots.
  testing::TempDir data_;
  testing::TempDir tree_;
};

TEST_F(HistoryCommands, ComparingTheTreeInMemoryAnswersAsACompardScanWithoutWalkingAgain) {
  put("grows", 100);
  put("old/f", 40);
  put("keep/a", 10);
  const std::string stem = save_snapshot();
  put("grows", 1000);
  fs::remove_all(tree_.path() / "old");

  // The counts are asked for before and after the comparison and its listing, so a second walk by
  // either would show as 2.
  std::vector<json> attached = session({scan(tree_.path()), call("get_scan_counts"), compare(stem), query({}, stem),
                                        call("get_scan_counts")});
  EXPECT_EQ(attached[1]["ok"], json({{"walks", 1}}));
  EXPECT_EQ(attached[4]["ok"], json({{"walks", 1}})) << "the comparison walked the disk";
  ASSERT_TRUE(attached[2].contains("ok")) << attached[2];
  // Now 1000 + 10 bytes; the snapshot held 100 + 40 + 10 = 150.
  EXPECT_EQ(attached[2]["ok"]["meta"]["size"], 1010);
  EXPECT_EQ(attached[2]["ok"]["meta"]["diff"]["previous_size"], 150);
  // A deleted folder shows its old 40 bytes as its size and 0 as the previous one. `grows` comes
  // last despite being largest, because files follow folders.
  EXPECT_EQ(entries(attached[3]), (std::vector<std::string>{"old=40 was 0 deleted", "keep=10 was 10", "grows=1000 was 100"}));

  // The same answers as a scan compared from the start.
  std::vector<json> rescanned = session({scan(tree_.path(), stem), query({}, stem)});
  EXPECT_EQ(attached[2], rescanned[0]);
  EXPECT_EQ(attached[3], rescanned[1]);
}

TEST_F(HistoryCommands, AnOpenedSnapshotComparedWithAnOlderOneRunsForward) {
  put("grows", 100);
  put("old/f", 40);
  // Moved back before the second save, so that the second has the larger key and save_snapshot
  // returns it.
  const std::string older = move_in_time(save_snapshot(), "202501010000");
  put("grows", 300);
  fs::remove_all(tree_.path() / "old");
  const std::string newer = save_snapshot();

  // No scan here: opening the newer snapshot puts its tree in memory, and the older one (100 + 40
  // bytes) is the past it is compared with.
  std::vector<json> a = session({call("open_snapshot", {{"snapshot", newer}}), compare(older), query({}, older)});
  EXPECT_EQ(a[1]["ok"]["meta"]["size"], 300);
  EXPECT_EQ(a[1]["ok"]["meta"]["diff"]["previous_size"], 140);
  EXPECT_EQ(entries(a[2]), (std::vector<std::string>{"old=40 was 0 deleted", "grows=300 was 100"}));
  EXPECT_EQ(a[0]["ok"]["name"], tree_.path().filename().string());
}

TEST_F(HistoryCommands, ComparingTheTreeInMemoryRefusesWhatCannotBeCompared) {
  put("a/x", 3);
  put("b/y", 4);
  const std::string stem = save_snapshot();
  // A folder inside the saved root is still another root, so its scan cannot be compared with the
  // snapshot.
  const std::string other = tree_.path().string() + "/a";
  struct Case {
    std::vector<json> calls;
    int err_code;
    std::string message;  // the user's text, or SQLite's when err_code is 2
  } cases[] = {
      {{compare(stem)}, 1, "There is no root Dir object in backend memory state"},
      {{scan(tree_.path()), compare("../x")}, 1, "The snapshot name ../x is not a file name in the snapshot folder"},
      {{scan(tree_.path()), compare("h_202501010000_1")}, 2, "unable to open database file"},
      {{scan(other), compare(stem)}, 1,
       "The snapshot " + stem + " was saved for " + tree_.path().string() + ", not for " + other +
           ": compare it with a scan of " + tree_.path().string()},
  };
  for (const Case& c : cases) {
    // Each case runs in its own session, so the first finds no tree left over from another. The
    // call under test is the last one.
    std::vector<json> a = session(c.calls);
    const json& e = a.back()["err"];
    ASSERT_FALSE(e.is_null()) << a.back();
    EXPECT_EQ(e["err_code"], c.err_code) << a.back();
    // Code 2 carries the library's text in a field of its own; the other cases use the user's
    // text.
    EXPECT_EQ(e[c.err_code == 2 ? "library_generated_error_desc" : "user_error_string_desc"], c.message);
  }
  // SQLite creates a missing database when opened with its default flags, which would leave an
  // empty file among the snapshots.
  EXPECT_FALSE(fs::exists(snapshot_folder() / "h_202501010000_1.db")) << "reading created the file";
}

TEST_F(HistoryCommands, HistoryPointsCarryTimesStemsAndRootsOldestFirst) {
  put("d/f", 5);
  const std::string first = move_in_time(save_snapshot(), "202501020304");
  put("d/f", 7);
  const std::string second = move_in_time(save_snapshot(), "202501020305");  // the same day
  fs::remove_all(tree_.path() / "d");
  put("other", 1);
  // This one must add no point at all, rather than a point of size 0.
  save_snapshot();  // holds no d

  const std::string root = tree_.path().string();
  std::vector<json> a = session({call("get_path_history_points", {{"absolutePath", root + "/d"}}),
                                 call("get_path_history_points", {{"absolutePath", root + "/d/"}})});
  // Both points of the day are kept, a minute apart. The sort key is the stamp from the file name
  // read as a number.
  EXPECT_EQ(a[0]["ok"], json::parse(R"([
      {"stem": ")" + first + R"(", "date_time": "2025-01-02 03:04:00", "date_sort_key": 202501020304, "size": 5, "root": ")" + root + R"("},
      {"stem": ")" + second + R"(", "date_time": "2025-01-02 03:05:00", "date_sort_key": 202501020305, "size": 7, "root": ")" + root + R"("}])"));
  EXPECT_EQ(a[1]["ok"], json::array()) << "ids are of the exact path text";
}

TEST_F(HistoryCommands, ResolvePathAnswersTheSpellingOfAScan) {
  // HOME is set for the program alone, and the test never creates the folder it names: the answer
  // is worked out from the text.
  std::vector<json> a = session({call("resolve_path", {{"path", "~/projects/"}}), call("resolve_path", {{"path", "/"}})},
                                "HOME='/home/ann'");
  EXPECT_EQ(a[0]["ok"], "/home/ann/projects");
  EXPECT_EQ(a[1]["ok"], "/");
}

TEST(TypedPath, EverySpellingOfAFolderGivesTheScansOwn) {
  // Disks are matched with their trailing slash in place. That is why "/data" gains one while
  // "/data/projects/" loses its own.
  const std::vector<std::string> disks = {"/", "/data/"};
  struct Case {
    std::string typed, spelled;
  } cases[] = {
      {"/data/projects/", "/data/projects"},
      {"/data/projects//", "/data/projects"},
      {"/data/./projects/../projects", "/data/projects"},
      {"projects", "/work/projects"},
      {"./projects/", "/work/projects"},
      {"..", "/"},
      {"../data", "/data/"},  // a mount point takes the disk's name
      {"/data", "/data/"},
      {"~", "/home/ann"},
      {"~/", "/home/ann"},
      {"~/projects/", "/home/ann/projects"},
      {"~ann/x", "/work/~ann/x"},  // another user's home is not looked up: a plain name
      {"/", "/"},
      {"", ""},
  };
  // Relative paths start at /work, so ".." gives "/" and "../data" ends on the mount point. Empty
  // input stays empty instead of becoming the working folder.
  for (const Case& c : cases) EXPECT_EQ(scan_path_for(c.typed, "/work", "/home/ann", disks), c.spelled) << c.typed;
}

}  // namespace
}  // namespace ovelle
