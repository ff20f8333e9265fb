// Snapshot history end to end: real folders scanned, saved, changed and compared through the
// program's own command line session.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "invoke_calls.h"
#include "test_support.h"

namespace ovelle {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::call;
using testing::scan;
using testing::stem_of;

// Each session is a new process: the scanned tree is lost between sessions, while snapshots stay
// in `data_`. A test therefore saves in one session, changes the disk, and scans again in the next
// with the stem it got back.
class HistoryInvoke : public ::testing::Test {
 protected:
  /// Runs one `ovelle invoke -` session with these calls; answers in order, events left out.
  std::vector<json> session(const std::vector<json>& calls) {
    fs::path in = data_.path() / "calls.jsonl";
    {
      // Leaving this scope closes the file, so the program finds every call in it.
      std::ofstream out(in);
      for (const json& c : calls) out << c.dump() << "\n";
    }
    std::string command = "XDG_DATA_HOME='" + data_.path().string() + "' " OVELLE_BINARY " invoke - < '" + in.string() + "'";
    FILE* p = popen(command.c_str(), "r");
    std::string text;
    std::array<char, 65536> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) text.append(buf.data(), n);
    // Waits for the program to end. A call answered with an error must still leave an exit status
    // of 0.
    EXPECT_EQ(pclose(p), 0);
    std::vector<json> answers;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      json j = json::parse(line);
      if (!j.contains("event")) answers.push_back(j);
    }
    // With events left out, the count has to match exactly, or the indexes used by the tests would
    // point at other calls' answers.
    EXPECT_EQ(answers.size(), calls.size()) << text;
    return answers;
  }

  // An empty stem turns the comparison off and asks for a plain listing, even if the tree was
  // scanned against a snapshot.
  static json query(std::vector<std::string> path, const std::string& stem = "") {
    return call("query_new_dir_object", {{"pathList", path}, {"snapshotFlag", !stem.empty()}, {"prevSnapshotFilePath", stem}});
  }
  static json save(const fs::path& root) { return call("write_current_tree", {{"selectedDisk", root.string()}}); }

  /// Scans and saves `root`; the stem of the one snapshot in the catalogue.
  std::string save_snapshot(const fs::path& root) {
    std::vector<json> a = session({scan(root), save(root), call("get_local_snapshot_files", json::object()),
                                   call("list_snapshots", json::object())});
    EXPECT_TRUE(a[1].contains("ok")) << a[1];
    const json& list = a[2]["ok"];
    // Holds only for the first save of a test: a second one would leave two snapshots in the
    // catalogue and fail here.
    EXPECT_EQ(list.size(), 1u) << a[2];
    const json& s = list.at(0);
    // The two listing calls have to agree on the same snapshot: one gives its stem as a field, the
    // other gives the parts that stem_of reads.
    EXPECT_EQ(a[3]["ok"].at(0).value("root", ""), root.string());
    EXPECT_EQ(a[3]["ok"].at(0).value("stem", ""), stem_of(s));
    return stem_of(s);
  }

  fs::path tree_path(const std::string& rel) const { return tree_.path() / rel; }
  void put(const std::string& rel, size_t bytes) { testing::write_file(tree_path(rel), std::string(bytes, 'x')); }

  // Gives "name=size" with the flags that are set, folders first, so that a whole listing can be
  // compared in one line, order included.
  static std::vector<std::string> entries(const json& listing) {
    std::vector<std::string> out;
    for (const char* group : {"subdirviews", "files"})
      for (const json& e : listing["ok"][group]) {
        std::string s = e["name"].get<std::string>() + "=" + std::to_string(e["meta"]["size"].get<uint64_t>());
        const json& d = e["meta"].value("diff", json());
        if (d.value("deleted_dir_flag", false) || d.value("deleted_file_flag", false)) s += " deleted";
        if (d.value("new_dir_flag", false) || d.value("new_file_flag", false)) s += " new";
        out.push_back(s);
      }
    return out;
  }

  testing::TempDir data_;
  testing::TempDir tree_;
};

TEST_F(HistoryInvoke, ADeletedFolderKeepsItsNameAndOpens) {
  put("keep/a", 10);
  put("old/f1", 100);
  put("old/sub/g", 5);
  std::string stem = save_snapshot(tree_.path());
  fs::remove_all(tree_path("old"));

  // The folder is gone from the disk by now, so what the listings tell about it comes from the
  // snapshot. The last query leaves out the stem.
  std::vector<json> a = session({scan(tree_.path(), stem), query({}, stem), query({"old"}, stem), query({"old", "sub"}, stem),
                                 query({"old"})});
  // The deleted folder keeps its total of 100 + 5 = 105 bytes, which also places it ahead of keep.
  EXPECT_EQ(entries(a[1]), (std::vector<std::string>{"old=105 deleted", "keep=10"}));
  EXPECT_EQ(entries(a[2]), (std::vector<std::string>{"sub=5 deleted", "f1=100 deleted"}));
  EXPECT_EQ(entries(a[3]), (std::vector<std::string>{"g=5 deleted"}));
  EXPECT_GT(a[2]["ok"]["files"][0]["meta"]["modified"]["secs_since_epoch"].get<int64_t>(), 0);  // stored times
  // Without the snapshot the same path is unknown, so the deleted folder is reachable only through
  // a comparison.
  EXPECT_EQ(a[4]["err"]["user_error_string_desc"], "Requested query path has word old which was not found in that directory");
}

TEST_F(HistoryInvoke, WhereTheSpaceWent) {
  put("big.iso", 1000);
  put("docs/note", 50);
  // 1000 files of 10 bytes: the 10000 bytes that `gone` must account for once it is removed.
  for (int i = 0; i < 1000; ++i) put("gone/f" + std::to_string(i), 10);
  put("cache/seed", 1);
  std::string stem = save_snapshot(tree_.path());

  put("big.iso", 200'000);
  put("docs/note", 60);
  fs::remove_all(tree_path("gone"));
  // 5000 files of 4 bytes, 20000 in all, beside a seed file that stays as it was.
  for (int i = 0; i < 5000; ++i) put("cache/c" + std::to_string(i), 4);

  std::vector<json> a = session({scan(tree_.path(), stem), call("where_space_went", {{"snapshot", stem}, {"limit", 10}})});
  ASSERT_TRUE(a[1].contains("ok")) << a[1];
  const json& items = a[1]["ok"]["items"];
  // Items come by the size of their change, whichever its sign: 199000, 20000, -10000, then 10 for
  // docs/note. The limit of 10 cuts nothing off.
  ASSERT_EQ(items.size(), 4u) << a[1];
  const std::string root = tree_.path().string();
  EXPECT_EQ(items[0], json({{"path", root + "/big.iso"}, {"is_dir", false}, {"kind", "grown"}, {"size", 200000},
                            {"prev_size", 1000}, {"change", 199000}, {"merged", 0}}));
  // The new files are merged into one item for their folder. Its numbers cover just those 5000
  // files: the unchanged seed byte is not counted, so the size is 20000 rather than 20001 and the
  // previous size is 0.
  EXPECT_EQ(items[1], json({{"path", root + "/cache"}, {"is_dir", true}, {"kind", "grown"}, {"size", 20000},
                            {"prev_size", 0}, {"change", 20000}, {"merged", 5000}}));
  // A folder deleted whole is one item in its own right, so nothing counts as merged although it
  // held 1000 files.
  EXPECT_EQ(items[2], json({{"path", root + "/gone"}, {"is_dir", true}, {"kind", "deleted"}, {"size", 0},
                            {"prev_size", 10000}, {"change", -10000}, {"merged", 0}}));
  EXPECT_EQ(items[3]["path"], root + "/docs/note");
}

TEST_F(HistoryInvoke, DeletingTheComparedSnapshotAnswersItsErrorOnceThenPlainListings) {
  put("keep/a", 10);
  put("old/f", 100);
  std::string stem = save_snapshot(tree_.path());
  fs::remove_all(tree_path("old"));
  const json del = call("delete_snapshot_file", {{"selectedRowFileName", stem}});

  // The order is the test: a listing that works, the deletion, then three queries with the same
  // stem, of which only the first (a[3]) may fail. The second scan at a[6] starts over, so a[7]
  // fails again and a[8] does not.
  std::vector<json> a = session({scan(tree_.path(), stem), query({}, stem), del, query({}, stem), query({"keep"}, stem),
                                 query({}, stem), scan(tree_.path(), stem), query({}, stem), query({}, stem)});
  EXPECT_EQ(entries(a[1]), (std::vector<std::string>{"old=100 deleted", "keep=10"}));
  ASSERT_TRUE(a[2].contains("ok")) << a[2];
  ASSERT_TRUE(a[3].contains("err")) << a[3];
  EXPECT_EQ(a[3]["err"]["err_code"], 2);
  EXPECT_EQ(a[3]["err"]["library_generated_error_desc"], "unable to open database file");
  // These queries still name the deleted snapshot, yet are answered from the tree in memory.
  for (int i : {4, 5}) {
    ASSERT_TRUE(a[i].contains("ok")) << a[i];
    EXPECT_FALSE(a[i]["ok"]["subdirviews"].empty() && a[i]["ok"]["files"].empty()) << a[i];
    // Searches the whole answer as text, so it catches a diff at any depth. No name in this tree
    // may contain that word.
    EXPECT_EQ(a[i].dump().find("diff"), std::string::npos) << "a plain listing: " << a[i];
  }
  // A new tree compared with the deleted snapshot is told again, once.
  EXPECT_TRUE(a[7].contains("err")) << a[7];
  EXPECT_TRUE(a[8].contains("ok")) << a[8];
}

TEST_F(HistoryInvoke, ComparingAScanOfAnotherRootIsRefused) {
  put("a/x", 3);
  put("b/y", 4);
  std::string stem = save_snapshot(tree_path("a"));
  // The folders are siblings, and the scan itself is refused. The second call shows that a refused
  // scan leaves no tree behind.
  std::vector<json> a = session({scan(tree_path("b"), stem), call("where_space_went", {{"snapshot", stem}})});
  const std::string expected = "The snapshot " + stem + " was saved for " + tree_path("a").string() + ", not for " +
                               tree_path("b").string() + ": compare it with a scan of " + tree_path("a").string();
  EXPECT_EQ(a[0]["err"]["user_error_string_desc"], expected);
  EXPECT_EQ(a[0]["err"]["err_code"], 1);
  EXPECT_EQ(a[1]["err"]["user_error_string_desc"], "There is no root Dir object in backend memory state");
}

TEST_F(HistoryInvoke, AnOpenedSnapshotAnswersLikeTheScanItWasSavedFrom) {
  put("a/one", 1);
  put("a/b/two", 22);
  put("a/b/c/three", 333);
  put("top", 7);
  // Made directly, because `put` always makes a file. A folder without content has to survive
  // saving and opening as well.
  fs::create_directories(tree_path("empty"));
  // The first two calls are replaced for the second session, while the queries from index 2 on
  // stay the same and can be compared one to one.
  std::vector<json> calls = {scan(tree_.path()), save(tree_.path()), query({}), query({"a"}), query({"a", "b"}),
                             query({"a", "b", "c"}), query({"empty"})};
  std::vector<json> scanned = session(calls);
  json list = session({call("get_local_snapshot_files", json::object())})[0]["ok"];
  std::string stem = stem_of(list[0]);
  fs::remove_all(tree_.path() / "a");  // the opened tree comes from the file alone

  calls[0] = call("open_snapshot", {{"snapshot", stem}});
  // The opened tree is compared with the snapshot it came from, so no item may be reported.
  calls[1] = call("where_space_went", {{"snapshot", stem}});
  std::vector<json> opened = session(calls);
  EXPECT_EQ(opened[0], scanned[0]);
  EXPECT_EQ(opened[1]["ok"]["items"], json::array());
  for (size_t i = 2; i < calls.size(); ++i) EXPECT_EQ(opened[i], scanned[i]) << calls[i];
}

TEST_F(HistoryInvoke, SnapshotsWithoutNamesKeepTodaysAnswers) {
  put("keep/a", 10);
  put("old/f1", 100);
  std::string stem = save_snapshot(tree_.path());
  sqlite3* db = nullptr;
  // Opening would create an empty database if the stem were wrong; the DROP statements then fail
  // and stop the test.
  ASSERT_EQ(sqlite3_open((data_.path() / "dev.ovelle.app" / "tempsnapshot" / (stem + ".db")).c_str(), &db), SQLITE_OK);
  // Takes the names and the root out of the snapshot and leaves its other tables as they were.
  ASSERT_EQ(sqlite3_exec(db, "DROP TABLE snapshot_info; DROP TABLE entry_chunks;", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  fs::remove_all(tree_path("old"));

  std::vector<json> a = session({scan(tree_.path(), stem), query({}, stem), query({"[deleted folder]"}, stem),
                                 call("open_snapshot", {{"snapshot", stem}}), call("get_local_snapshot_files", json::object())});
  // The 100 bytes are still known to be gone, but not whose they were, so a fixed label stands in
  // for the name. Its creation time is 0.
  EXPECT_EQ(entries(a[1]), (std::vector<std::string>{"[deleted folder]=100 deleted", "keep=10"}));
  EXPECT_EQ(a[1]["ok"]["subdirviews"][0]["meta"]["created"]["secs_since_epoch"], 0);
  // The label can be shown but not opened: as a path it fails like any unknown word.
  EXPECT_EQ(a[2]["err"]["user_error_string_desc"],
            "Requested query path has word [deleted folder] which was not found in that directory");
  // A tree cannot be rebuilt without names, so opening is refused, while the catalogue still lists
  // the snapshot, without a root.
  EXPECT_EQ(a[3]["err"]["err_code"], 1);
  EXPECT_FALSE(a[4]["ok"][0].contains("root"));
}

}  // namespace
}  // namespace ovelle

namespace ovelle {
namespace {

/// The compact row of a record of the full form, in the order docs/bridge.md gives. The full form
/// has no key for a file's hard links: `links` is what the row must say.
json row_of(const json& record, bool is_dir, int links = 1) {
  const json& m = record["meta"];
  // Positions matter, since a row has no keys. A folder's row has name, id and size at 0 to 2,
  // counts at 3 and 4, times at 5 to 8, and the diff from 9, so its deleted flag is at 10. A
  // file's row has times at 3 to 6, links at 7 and the diff from 8.
  json row = {record["name"], record["id"], m["size"]};
  if (is_dir) row.insert(row.end(), {m["num_files"], m["num_subdir"]});
  for (const char* t : {"created", "modified"})
    row.insert(row.end(), {m[t]["secs_since_epoch"], m[t]["nanos_since_epoch"]});
  if (!is_dir) row.push_back(links);
  // Rows of a plain listing simply end here: 9 values for a folder, 8 for a file.
  if (m.contains("diff")) {
    const json& d = m["diff"];
    if (is_dir)
      row.insert(row.end(), {d["new_dir_flag"], d["deleted_dir_flag"], d["previous_size"], d["prev_num_files"],
                             d["prev_num_subdir"]});
    else
      row.insert(row.end(), {d["new_file_flag"], d["deleted_file_flag"], d["previous_size"]});
  }
  return row;
}

TEST_F(HistoryInvoke, TheCompactListingHoldsWhatTheFullOneDoes) {
  put("keep/a", 10);
  put("grows", 5);
  put("old/f1", 100);
  put("old/sub/g", 5);
  std::string stem = save_snapshot(tree_.path());
  fs::remove_all(tree_path("old"));
  put("grows", 50);
  put("fresh/n", 7);
  fs::create_hard_link(tree_path("grows"), tree_path("keep/linked"));

  // Takes the query by value, so the full form of the same call stays as it was.
  auto compact = [](json q) {
    q["args"]["compact"] = true;
    return q;
  };
  // Covers plain and compared listings, deleted folders at two depths, and a path that never
  // existed, for the failing answer.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, ""}, {{"keep"}, ""}, {{}, stem}, {{"keep"}, stem}, {{"old"}, stem}, {{"old", "sub"}, stem}, {{"gone"}, stem}};
  std::vector<json> calls{scan(tree_.path(), stem)};
  for (const auto& [path, with] : cases) {
    calls.push_back(query(path, with));
    calls.push_back(compact(query(path, with)));
  }
  std::vector<json> a = session(calls);
  for (size_t i = 0; i < cases.size(); ++i) {
    // Answer 0 is the scan; after it each case has two answers, the full one and then the compact
    // one. Case 1 is therefore at 3 and 4.
    const json& full = a[1 + 2 * i];
    const json& rows = a[2 + 2 * i];
    SCOPED_TRACE(calls[1 + 2 * i].dump());
    if (!full.contains("ok")) {
      EXPECT_EQ(rows, full);  // failures are answered alike
      continue;
    }
    json expected = {{"subdirviews", json::array()}, {"files", json::array()}};
    for (const json& d : full["ok"]["subdirviews"]) expected["subdirviews"].push_back(row_of(d, true));
    for (const json& f : full["ok"]["files"]) {
      EXPECT_FALSE(f["meta"].contains("links")) << f;
      // "grows" and "keep/linked" are the two names of one file.
      expected["files"].push_back(row_of(f, false, f["name"] == "grows" || f["name"] == "linked" ? 2 : 1));
    }
    EXPECT_EQ(rows["ok"], expected);
  }
  EXPECT_EQ(a[4]["ok"]["files"].size(), 2u);  // keep/a and the second link
}

TEST_F(HistoryInvoke, ACompactListingCutToItsLargestKeepsThemAndSizesTheRest) {
  put("keep/a", 10);
  put("old/f1", 100);
  put("small", 3);
  std::string stem = save_snapshot(tree_.path());
  fs::remove_all(tree_path("old"));
  put("grows", 50);

  auto cut = [](json q, json largest) {
    q["args"]["compact"] = true;
    q["args"]["largest"] = largest;
    return q;
  };
  // Largest first, the records are old (100, deleted), grows (50), keep (10) and small (3).
  std::vector<json> a = session({scan(tree_.path(), stem), cut(query({}, stem), 2), cut(query({}, stem), -1),
                                 cut(query({}, stem), 10), cut(query({}, stem), "2")});
  // The deleted folder is the largest record, though listed after the others.
  const json& two = a[1]["ok"];
  // The limit counts folders and files together: the two largest records are one of each.
  ASSERT_EQ(two["subdirviews"].size(), 1u);
  EXPECT_EQ(two["subdirviews"][0][0], "old");
  EXPECT_EQ(two["subdirviews"][0][10], true);  // deleted_dir_flag
  ASSERT_EQ(two["files"].size(), 1u);
  EXPECT_EQ(two["files"][0][0], "grows");
  // keep and small are left out: 10 + 3 = 13 bytes.
  EXPECT_EQ(two["rest"], (json{{"count", 2}, {"size", 13}}));
  // A negative limit keeps no record, so the rest is everything: 100 + 50 + 10 + 3 = 163, the
  // deleted folder's old size included.
  EXPECT_EQ(a[2]["ok"]["rest"], (json{{"count", 4}, {"size", 163}}));
  // A limit above the number of records still answers `rest`, with zeros.
  EXPECT_EQ(a[3]["ok"]["rest"], (json{{"count", 0}, {"size", 0}}));
  EXPECT_EQ(a[3]["ok"]["subdirviews"].size() + a[3]["ok"]["files"].size(), 4u);
  EXPECT_TRUE(a[4].contains("rejected"));  // as any wrongly typed argument
}

}  // namespace
}  // namespace ovelle
