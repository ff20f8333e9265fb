/*
 * Checks how snapshots are listed and deleted, using real files in a temporary folder. A listing
 * takes its drive letter, time and size from the file name, and a deletion names its file by the
 * stem, the name without ".db". Names fall into three groups: good ones are listed, strays are
 * skipped, and names that break the basic pattern make the whole listing fail. Deletion has to
 * refuse the latter two groups, and stems that look like paths, and leave the files in place.
 */
#include "core/snapshot/snapshot_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/snapshot/snapshot_folder.h"
#include "test_support.h"

namespace ovelle {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_file;

// Gives each test an empty snapshot folder inside its own temporary home, so files placed next to
// the folder can show whether a deletion reaches outside it.
class Catalogue : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(folder()); }
  fs::path folder() const { return snapshot_folder(home_.path()); }
  // Collected into a set because directory order is not fixed, which lets a test compare the whole
  // folder at once.
  std::set<std::string> names() const {
    std::set<std::string> out;
    for (auto& e : fs::directory_iterator(folder())) out.insert(e.path().filename().string());
    return out;
  }

  TempDir home_;
};

TEST_F(Catalogue, AnEmptyFolderIsAnEmptyList) {
  Result<std::vector<SnapshotFileInfo>> list = list_snapshots(folder());
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->empty());
}

// The folder and the link have well-formed snapshot names, yet the list holds three entries: a
// fitting name is not enough, the entry must also be a regular file. Side files of SQLite are
// skipped without an error.
TEST_F(Catalogue, ListsSnapshotsByNameAndPassesOverEverythingElse) {
  write_file(folder() / "C_202501051507_1234.db");
  write_file(folder() / "R_202412312359_0.db");
  // The largest 64-bit number as the size. No real file is that long, so the size reported below
  // must come from the name.
  write_file(folder() / "h_202406010000_18446744073709551615.db");
  write_file(folder() / "C_202501051507_1234.db-wal");
  write_file(folder() / "C_202501051507_1234.db-shm");
  write_file(folder() / "h_202406010000_18446744073709551615.db-journal");
  fs::create_directories(folder() / "D_202501051507_5.db");
  fs::create_symlink(folder() / "C_202501051507_1234.db", folder() / "L_202301020304_9.db");

  Result<std::vector<SnapshotFileInfo>> list = list_snapshots(folder());
  ASSERT_TRUE(list) << list.error().text;
  std::vector<SnapshotFileInfo> got = *list;
  // The test does not rely on the order of the list and sorts it by time first.
  std::sort(got.begin(), got.end(), [](auto& a, auto& b) { return a.date_sort_key < b.date_sort_key; });
  ASSERT_EQ(got.size(), 3u);
  // The sort key is the twelve digits read as one number, and date_time is the same digits spelled
  // out with zero seconds: 202412312359 becomes 2024-12-31 23:59:00.
  auto expect = [](const SnapshotFileInfo& i, const char* letter, const char* when, uint64_t key, uint64_t size) {
    EXPECT_EQ(i.drive_letter, letter);
    EXPECT_EQ(i.date_time, when);
    EXPECT_EQ(i.date_sort_key, key);
    EXPECT_EQ(i.size, size);
  };
  expect(got[0], "h", "2024-06-01 00:00:00", 202406010000u, 18446744073709551615u);
  expect(got[1], "R", "2024-12-31 23:59:00", 202412312359u, 0);
  expect(got[2], "C", "2025-01-05 15:07:00", 202501051507u, 1234);
}

// Strays can lie in the folder without harm to the listing, while a single refused name turns the
// whole listing into an error. Neither kind can be deleted through its stem.
TEST_F(Catalogue, StrayNamesArePassedOverAndCannotBeDeleted) {
  const char* strays[] = {
      "R_abcdefghijkl_zz",                  // no digits, no extension
      "R_209913991299_5.db",                // month 13, day 99: no real date
      "R_202502300000_5.db",                // February 30
      "R_202501010000_5.db.bak",            // a copy
      "R_202501010000_5",                   // no extension
      "R_202501010000_5.txt",               // another extension
      "R_202501010000_05.db",               // a leading zero: a second name for one size
      "R_202501010000_.db",                 // no size
      "R_202501010000_18446744073709551616.db",  // more than 64 bits
      "R_20250101000x_5.db",                // not all digits
      ".saving-R_202501010000_5-3f9a",      // a save still being written
  };
  // Names the start-up sweep removes: the catalogue refuses them until it has.
  const char* refused[] = {
      "R_2025010100001_5.db",               // thirteen digits
      "RR_202501010000_5.db",               // two letters
      "__202501010000_5.db",                // "_" as the letter
      "R_202501010000_5_6.db",              // four parts
      "notes.db",
  };
  write_file(folder() / "C_202501051507_1234.db");
  for (const char* name : strays) write_file(folder() / name);

  Result<std::vector<SnapshotFileInfo>> list = list_snapshots(folder());
  ASSERT_TRUE(list) << list.error().text;
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ((*list)[0].date_sort_key, 202501051507u);
  // Both the stem and the full name are tried, so a name without ".db" is covered as it stands.
  // The file must still exist afterwards, because a returned failure alone would not show that
  // nothing was removed.
  for (const char* name : strays) {
    std::string stem(name);
    if (stem.ends_with(".db")) stem.resize(stem.size() - 3);
    EXPECT_FALSE(delete_snapshot(folder(), stem)) << name;
    EXPECT_FALSE(delete_snapshot(folder(), name)) << name;
    EXPECT_TRUE(fs::exists(folder() / name)) << name;
  }
  // One name at a time, removed again at the end of the round, so that each failed listing is
  // caused by this name and not by the one before.
  for (const char* name : refused) {
    write_file(folder() / name);
    Result<std::vector<SnapshotFileInfo>> with_it = list_snapshots(folder());
    ASSERT_FALSE(with_it) << name;
    EXPECT_EQ(with_it.error().text, "Invalid formatted snapshot file found in app local storage. Restart App.");
    std::string stem(name);
    if (stem.ends_with(".db")) stem.resize(stem.size() - 3);
    EXPECT_FALSE(delete_snapshot(folder(), stem)) << name;
    EXPECT_TRUE(fs::exists(folder() / name)) << name;
    fs::remove(folder() / name);
  }
}

// The folder is still empty, so a plain remove is enough. A missing folder must be told apart from
// an empty one, which gives an empty list.
TEST_F(Catalogue, AMissingFolderIsAFileSystemError) {
  fs::remove(folder());
  Result<std::vector<SnapshotFileInfo>> list = list_snapshots(folder());
  ASSERT_FALSE(list);
  EXPECT_EQ(list.error().kind, ErrorKind::FileSystemError);
  EXPECT_EQ(list.error().text, "No such file or directory (os error 2)");
}

TEST_F(Catalogue, DeleteRemovesALinkItselfNotWhatItPointsTo) {
  write_file(home_.path() / "target.db");
  fs::create_symlink(home_.path() / "target.db", folder() / "C_202501051507_1234.db");
  ASSERT_TRUE(delete_snapshot(folder(), "C_202501051507_1234"));
  // symlink_status looks at the link itself. A plain exists would follow it, and would also say no
  // if the target had been deleted and a dangling link left behind.
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder() / "C_202501051507_1234.db")));
  EXPECT_TRUE(fs::exists(home_.path() / "target.db"));
}

// The last two names are near misses: the same stem with another extension, and a size that merely
// begins with 1234. Deleting by prefix would take both.
TEST_F(Catalogue, DeleteRemovesTheSnapshotAndItsCompanionsOnly) {
  for (const char* n : {"C_202501051507_1234.db", "C_202501051507_1234.db-wal", "C_202501051507_1234.db-shm",
                        "C_202501051507_1234.db-journal", "C_202501051507_1234.txt", "C_202501051507_12345.db"})
    write_file(folder() / n);
  ASSERT_TRUE(delete_snapshot(folder(), "C_202501051507_1234"));
  EXPECT_EQ(names(), (std::set<std::string>{"C_202501051507_1234.txt", "C_202501051507_12345.db"}));
}

// A leftover side file does not count as the snapshot: without the main file the deletion reports
// error 2, the system's code for a missing file.
TEST_F(Catalogue, DeletingAMissingSnapshotIsAFileSystemError) {
  write_file(folder() / "C_202501051507_1234.db-wal");
  Status s = delete_snapshot(folder(), "C_202501051507_1234");
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().kind, ErrorKind::FileSystemError);
  EXPECT_EQ(s.error().text, "No such file or directory (os error 2)");
}

// Files are placed where a careless join would find them: "../victim" plus ".db" would reach the
// one in the home folder, and "sub/x" the one below. The error kind differs from that of a missing
// file, so the stem itself was refused.
TEST_F(Catalogue, DeleteRefusesPathLikeStemsAndTouchesNothing) {
  write_file(home_.path() / "victim.db");
  write_file(folder() / "victim.db");
  fs::create_directories(folder() / "sub");
  write_file(folder() / "sub" / "x.db");
  for (const char* stem : {"../victim", "..", ".", "sub/x", "sub\\x", "C:victim", "/victim"}) {
    Status s = delete_snapshot(folder(), stem);
    ASSERT_FALSE(s) << stem;
    EXPECT_EQ(s.error().kind, ErrorKind::GeneralLogicalErr) << stem;
  }
  EXPECT_TRUE(fs::exists(home_.path() / "victim.db"));
  EXPECT_TRUE(fs::exists(folder() / "victim.db"));
  EXPECT_TRUE(fs::exists(folder() / "sub" / "x.db"));
}

}  // namespace
}  // namespace ovelle
