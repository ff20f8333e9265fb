// The one naming rule of the snapshot folder, seen from the sweep, the catalogue and the history:
// what the sweep keeps is never an error elsewhere, and what it removes is refused until it has.
#include <gtest/gtest.h>

#include "core/snapshot/path_history.h"
#include "core/snapshot/snapshot_catalogue.h"
#include "core/snapshot/snapshot_folder.h"
#include "core/snapshot/snapshot_writer.h"
#include "scan_tree_builder.h"
#include "test_support.h"

namespace ovelle {
namespace {

namespace fs = std::filesystem;
using testing::build_tree;
using testing::dir;
using testing::file;
using testing::TempDir;

struct NameCase {
  const char* name;
  bool kept;  // by the start-up sweep; a removed name fails the catalogue and the history
};

// A copy of a real snapshot under each name: were it counted, the history would count it twice.
const NameCase kCases[] = {
    {"C_202601011200_5.txt", true},          // another extension
    {"R_202501010000_5.db.bak", true},       // a backup copy
    {"X_202601011200_5.db-wal", true},       // a log beside no snapshot
    {"C_202501051507_1234.db-journal", true},
    {"R_abcdefghijkl_zz", true},             // twelve bytes that are no date
    {"R_209913991299_5.db", true},           // no such date
    {"R_202501051507_0101.db", true},        // a leading zero
    {"abc.db", false},                       // no "_"
    {"junk.txt", false},
    {"notes", false},
    {"C_2025_1234.db", false},               // a year alone: not twelve bytes
    {"CC_202501051507_1234.db", false},      // first part not one byte
    {"C_202501051507_12_34.db", false},      // four parts
    {"x.db-wal", false},
};

class SnapshotNames : public ::testing::TestWithParam<NameCase> {
 protected:
  void SetUp() override {
    fs::create_directories(folder());
    ScanTree t = build_tree("/data", dir("data", {file("a.pdf", 100)}));
    ASSERT_TRUE(save_tree(t, folder() / "C_202501051507_101.db"));
  }
  fs::path folder() const { return snapshot_folder(home_.path()); }

  TempDir home_;
};

TEST_P(SnapshotNames, SweepCatalogueAndHistoryAgree) {
  const NameCase& c = GetParam();
  fs::copy_file(folder() / "C_202501051507_101.db", folder() / c.name);

  Result<std::vector<SnapshotFileInfo>> listed = list_snapshots(folder());
  Result<std::vector<HistoryPoint>> history = entry_history(folder(), "/data/a.pdf");
  if (c.kept) {
    ASSERT_TRUE(listed) << listed.error().text;
    EXPECT_EQ(listed->size(), 1u);
    ASSERT_TRUE(history) << history.error().text;
    EXPECT_EQ(to_json(*history), R"([["2025-01-05",100]])");
  } else {
    ASSERT_FALSE(listed);
    EXPECT_EQ(listed.error().kind, ErrorKind::GeneralLogicalErr);
    EXPECT_EQ(listed.error().text, "Invalid formatted snapshot file found in app local storage. Restart App.");
    ASSERT_FALSE(history);
    EXPECT_EQ(history.error().kind, ErrorKind::GeneralLogicalErr);
    EXPECT_EQ(history.error().text, "Cannot parse malformed snapshot filename. Restart application");
  }

  Status swept = sweep_snapshot_folder(home_.path());
  EXPECT_EQ(fs::exists(folder() / c.name), c.kept);
  if (c.kept) {
    EXPECT_TRUE(swept);
  } else {
    ASSERT_FALSE(swept);
    EXPECT_EQ(swept.error().kind, ErrorKind::StartupError);
    // The restart the messages ask for mends them.
    EXPECT_TRUE(list_snapshots(folder()));
    EXPECT_TRUE(entry_history(folder(), "/data/a.pdf"));
  }
  EXPECT_TRUE(fs::exists(folder() / "C_202501051507_101.db"));
}

INSTANTIATE_TEST_SUITE_P(Names, SnapshotNames, ::testing::ValuesIn(kCases));

TEST(SnapshotNamesOfSaves, ASaveInProgressIsPassedOverAndItsLeftoverRemovedQuietly) {
  TempDir home;
  const fs::path folder = snapshot_folder(home.path());
  fs::create_directories(folder);
  testing::write_file(folder / unfinished_save_name("C_202501051507_1234.db", "9c1e"));
  fs::create_directories(folder / "a-stray-folder");

  Result<std::vector<SnapshotFileInfo>> listed = list_snapshots(folder);
  ASSERT_TRUE(listed) << listed.error().text;
  EXPECT_TRUE(listed->empty());
  EXPECT_TRUE(entry_history(folder, "/data/a.pdf"));
  EXPECT_TRUE(sweep_snapshot_folder(home.path()));
  EXPECT_FALSE(fs::exists(folder / unfinished_save_name("C_202501051507_1234.db", "9c1e")));
}

}  // namespace
}  // namespace ovelle
