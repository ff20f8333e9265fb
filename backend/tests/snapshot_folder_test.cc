/*
 * Checks the cleaning of the snapshot folder at start-up and what the start then reports.
 * sweep_snapshot_folder creates the folder if needed, removes files whose names break the naming
 * rule, and returns an error if there were any, so that the user hears of it. Remains of an
 * interrupted save go without a report, and folders stay. prepare_startup puts that error into a
 * message but still returns the data folder; without a data folder it gives just a fatal text.
 */
#include "core/snapshot/snapshot_folder.h"

#include <gtest/gtest.h>

#include <set>

#include "core/snapshot/startup.h"
#include "test_support.h"
#include "empty_system.h"

namespace ovelle {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_file;

// Neither "app" nor the folder inside it exists yet, so the sweep has to create both levels.
TEST(Sweep, FirstStartCreatesTheFolder) {
  TempDir home;
  ASSERT_TRUE(sweep_snapshot_folder(home.path() / "app"));
  EXPECT_TRUE(fs::is_directory(home.path() / "app" / "tempsnapshot"));
}

// The rule splits a name at "_" into three parts and wants one byte, then twelve. "C_2025_1234.db"
// fails with four bytes in the middle, while "R_abcdefghijkl_zz" passes, being measured and not
// read as a date.
TEST(Sweep, DeletesWhatBreaksTheNamingRuleAndSaysSo) {
  TempDir home;
  fs::path folder = snapshot_folder(home.path());
  write_file(folder / "C_202501051507_1234.db");
  write_file(folder / "C_202501051507_1234.db-wal");      // companion: kept
  write_file(folder / "C_202501051507_1234.db-journal");  // companion: kept
  write_file(folder / "C_202501051507_1234.txt");         // another extension: kept
  write_file(folder / "C_202501051507_1234.db.bak");      // a copy: kept
  write_file(folder / "notes.txt");                       // no "_"
  write_file(folder / "C_2025_1234.db");                  // second part not twelve bytes
  write_file(folder / "CC_202501051507_1234.db");         // first part not one byte
  write_file(folder / "C_202501051507_12_34.db");         // four parts
  write_file(folder / "R_abcdefghijkl_zz");               // twelve bytes, no date: kept
  write_file(folder / "R_209913991299_5.db");             // no such date: kept
  write_file(folder / ".saving-C_202501051507_1234-9c1e");  // left by a killed save
  write_file(folder / "x.db-wal");                        // companion of no snapshot
  write_file(home.path() / "outside.db");
  std::error_code no_links;  // Wine cannot make links; the rest of the rule is still checked there
  // The error_code form reports a failure instead of throwing, so the test goes on without the
  // link. Where it is made, the name "link" has no "_" and breaks the rule.
  fs::create_symlink(home.path() / "outside.db", folder / "link", no_links);

  Status swept = sweep_snapshot_folder(home.path());
  // The failed status means that offending names were found. They are gone all the same, as the
  // listing below shows.
  ASSERT_FALSE(swept);
  EXPECT_EQ(swept.error().kind, ErrorKind::StartupError);
  EXPECT_EQ(swept.error().display_text(), "App startup error: File(s) in the local storage failed to satisfy name constraints");

  std::set<std::string> left;
  for (auto& e : fs::directory_iterator(folder)) left.insert(e.path().filename().string());
  // Only the three parts and the lengths of the first two are looked at.
  EXPECT_EQ(left, (std::set<std::string>{"C_202501051507_1234.db", "C_202501051507_1234.db-wal",
                                         "C_202501051507_1234.db-journal", "C_202501051507_1234.txt",
                                         "C_202501051507_1234.db.bak", "R_abcdefghijkl_zz", "R_209913991299_5.db"}));
  EXPECT_TRUE(fs::exists(home.path() / "outside.db")) << "a link is removed, not followed";
  // The first sweep removed what it complained about, so a second one has nothing to report.
  EXPECT_TRUE(sweep_snapshot_folder(home.path())) << "the start after that is clean";
}

// The name comes from the same function the code offers for unfinished saves, so a change to that
// form is followed here. Such a file is an expected leftover, and the sweep succeeds.
TEST(Sweep, WhatAKilledSaveLeftIsRemovedWithoutAWord) {
  TempDir home;
  fs::path folder = snapshot_folder(home.path());
  write_file(folder / "C_202501051507_1234.db");
  write_file(folder / unfinished_save_name("C_202501051507_1234.db", "9c1e"));
  EXPECT_TRUE(sweep_snapshot_folder(home.path()));
  std::set<std::string> left;
  for (auto& e : fs::directory_iterator(folder)) left.insert(e.path().filename().string());
  EXPECT_EQ(left, std::set<std::string>{"C_202501051507_1234.db"});
}

// Directory order is not fixed, so two junk files are used: both must go, wherever the folder
// turns up among them. Stopping at the folder could leave one behind.
TEST(Sweep, AFolderIsLeftAndTheSweepGoesOnPastIt) {
  TempDir home;
  fs::path folder = snapshot_folder(home.path());
  fs::create_directories(folder / "a-stray-folder");
  write_file(folder / "junk");
  write_file(folder / "zz-junk");
  Status swept = sweep_snapshot_folder(home.path());
  ASSERT_FALSE(swept);
  EXPECT_EQ(swept.error().kind, ErrorKind::StartupError);
  EXPECT_TRUE(fs::is_directory(folder / "a-stray-folder"));
  EXPECT_FALSE(fs::exists(folder / "junk"));
  EXPECT_FALSE(fs::exists(folder / "zz-junk"));
  EXPECT_TRUE(sweep_snapshot_folder(home.path())) << "a folder alone does not bring the error back at every start";
}

// A failed sweep must not stop the program: the report carries both the data folder to work with
// and the message to show.
TEST(Startup, ReportsTheSweepFailureAndKeepsTheDataFolder) {
  TempDir home;
  struct FakeSystem : testing::EmptySystem {
    fs::path dir;
    std::optional<fs::path> app_data_folder() override { return dir; }
    std::vector<Volume> list_volumes() override { return {}; }
  } system;
  // The folder is set after construction, since the fake system hands out whatever `dir` holds
  // when it is asked.
  system.dir = home.path() / "app";
  write_file(snapshot_folder(system.dir) / "junk");
  StartupReport report = prepare_startup(system);
  ASSERT_TRUE(report.app_data_dir);
  // The text is a fixed opening followed by the sweep error's display text, so the two stages of
  // the start are both visible.
  EXPECT_EQ(report.message,
            "An error has occured during app startup: App startup error: File(s) in the local storage failed to "
            "satisfy name constraints");
}

// The system has no data folder to offer, so there is nothing to sweep. An empty app_data_dir next
// to a message is how the report marks a start that cannot go on.
TEST(Startup, NoDataFolderGivesTheFatalFourLineText) {
  struct NoFolder : testing::EmptySystem {
    std::optional<fs::path> app_data_folder() override { return std::nullopt; }
    std::vector<Volume> list_volumes() override { return {}; }
  } system;
  StartupReport report = prepare_startup(system);
  EXPECT_FALSE(report.app_data_dir);
  ASSERT_TRUE(report.message);
  // The total length guards the whole text against change without repeating it here, and the next
  // check spells out its first line, 55 characters with the line break.
  EXPECT_EQ(report.message->size(), 324u);
  EXPECT_EQ(report.message->substr(0, 55), "Fatal Error: An error has occured during app startup. \n");
}

}  // namespace
}  // namespace ovelle
