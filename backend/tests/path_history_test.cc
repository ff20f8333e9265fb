/*
 * Saves small made-up trees as snapshot databases under chosen stems, then asks entry_history what
 * size one path had in each of them. The fixture owns a temporary home with an empty snapshot
 * folder, and its helper turns an answer or an error into one string, so most tests compare plain
 * text. The later tests put other things beside a real snapshot and expect its single point to
 * stay the whole answer.
 */
#include "core/snapshot/path_history.h"

#include <gtest/gtest.h>

#include <set>

#include "core/snapshot/snapshot_reader.h"
#include "core/snapshot/snapshot_stem.h"
#include "core/snapshot/snapshot_writer.h"
#include "core/snapshot/snapshot_folder.h"
#include "core/wire/wire_records.h"
#include "scan_tree_builder.h"
#include "test_support.h"

namespace ovelle {
namespace {

namespace fs = std::filesystem;
using testing::build_tree;
using testing::dir;
using testing::file;
using testing::TempDir;
using testing::write_file;

class PathHistory : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(folder()); }
  fs::path folder() const { return snapshot_folder(home_.path()); }
  // The stem gives the snapshot its date, and the one-byte file b makes /data one byte larger than
  // docs: a docs_size of 500 is expected back as 501 for /data.
  void save(const std::string& stem, uint64_t docs_size) {
    ScanTree t = build_tree("/data", dir("data", {dir("docs", {file("a.pdf", docs_size)}), file("b", 1)}));
    ASSERT_TRUE(save_tree(t, folder() / (stem + ".db")));
  }
  // An error becomes text of its own, so a failed read can't pass for the empty list "[]".
  std::string history(const std::string& path) {
    Result<std::vector<HistoryPoint>> r = entry_history(folder(), path);
    if (!r) return "error " + std::to_string(r.error().err_code()) + ": " + r.error().text;
    return to_json(*r);
  }
  std::set<std::string> names() const {
    std::set<std::string> out;
    for (auto& e : fs::directory_iterator(folder())) out.insert(e.path().filename().string());
    return out;
  }

  TempDir home_;
};

TEST_F(PathHistory, NoSnapshotsIsAnEmptyList) { EXPECT_EQ(history("/data"), "[]"); }

TEST_F(PathHistory, OnePointPerSnapshotHoldingThePathOldestFirst) {
  // Saved out of date order, so a result in the order of saving would fail.
  save("R_202503010900_501", 500);
  save("R_202501051507_101", 100);
  save("R_202502011200_301", 300);
  // Dated between two of the others but holding none of the paths asked for, so it must add no
  // point, not even one of size 0.
  ScanTree other = build_tree("/elsewhere", dir("elsewhere", {file("a.pdf", 7)}));
  ASSERT_TRUE(save_tree(other, folder() / "R_202502021200_7.db"));

  EXPECT_EQ(history("/data/docs"), R"([["2025-01-05",100],["2025-02-01",300],["2025-03-01",500]])");
  EXPECT_EQ(history("/data/docs/a.pdf"), R"([["2025-01-05",100],["2025-02-01",300],["2025-03-01",500]])");
  EXPECT_EQ(history("/data"), R"([["2025-01-05",101],["2025-02-01",301],["2025-03-01",501]])");
  EXPECT_EQ(history("/data/docs/"), "[]") << "another spelling is another id";
  EXPECT_EQ(history("/Data/docs"), "[]");
}

TEST_F(PathHistory, SnapshotsOfOneDayGiveOnePointEach) {
  save("R_202501050800_101", 100);
  save("R_202501051900_201", 200);
  Result<std::vector<HistoryPoint>> r = entry_history(folder(), "/data/docs");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->size(), 2u);
  EXPECT_EQ((*r)[0].date, "2025-01-05");
  EXPECT_EQ((*r)[1].date, "2025-01-05");
  // Both points carry the same date, so the sizes are compared as a set and the order within a day
  // is left open.
  EXPECT_EQ((std::set<int64_t>{(*r)[0].size, (*r)[1].size}), (std::set<int64_t>{100, 200}));
}

TEST_F(PathHistory, FilesThatAreNoReadableSnapshotAddNothingAndNothingIsCreated) {
  save("R_202501051507_101", 100);
  // Companions of a snapshot that is gone; opening them as databases would fail anyway.
  write_file(folder() / "R_202501041507_101.db-wal", "leftover");
  write_file(folder() / "R_202501041507_101.db-shm", "leftover");
  write_file(folder() / "R_202502011200_5.db");  // empty: no table
  write_file(folder() / "R_202502021200_5.txt", "not a database at all, just text long enough for a header");
  fs::create_directories(folder() / "R_202502031200_5");
  // Taken before the read, because opening a database can itself leave -wal and -shm files behind.
  std::set<std::string> before = names();

  EXPECT_EQ(history("/data/docs"), R"([["2025-01-05",100]])");
  EXPECT_EQ(names(), before);
}

TEST_F(PathHistory, StrayNamesCopiesAndFoldersAddNothingAndFailNothing) {
  save("R_202501051507_101", 100);
  // Copies of a real snapshot under names the catalogue does not list: each would count again.
  // Names the sweep removes are refused instead (snapshot_names_test).
  for (const char* stray : {"R_202501051507_101.db.bak", "R_202501051507_101", "R_209913991299_5.db",
                            "R_202501051507_0101.db", ".saving-R_202501051507_101-1f"})
    fs::copy_file(folder() / "R_202501051507_101.db", folder() / stray);
  fs::create_directories(folder() / "stray");
  // This folder and the link below bear well-formed snapshot names, so only their file type can
  // rule them out. Following the link would add a second point, for 2025-01-07.
  fs::create_directories(folder() / "R_202501061507_101.db");
  fs::create_symlink(folder() / "R_202501051507_101.db", folder() / "R_202501071507_101.db");
  EXPECT_EQ(history("/data/docs"), R"([["2025-01-05",100]])");
}

TEST_F(PathHistory, AMissingFolderIsAFileSystemError) {
  // An empty folder answers "[]", but a folder that is gone must be told apart from it.
  fs::remove_all(folder());
  EXPECT_EQ(history("/data"), "error 3: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace ovelle
