/*
 * Scans in-memory fake file systems into a ScanState and checks what list_directory answers, alone
 * or compared with a saved snapshot. In the comparison fixtures the tree is first saved to a real
 * SQLite file under a temporary data folder; most tests then scan a changed tree or edit that
 * file, and ask again. A comparison reaches its snapshot through the state's app_data_dir and a
 * stem, so both the folder and the file must exist before the first query. Listings are flattened
 * to short strings, so one equality check covers order, names, sizes and flags.
 */
#include "core/query/dir_query.h"
#include "core/query/dir_compare.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include "core/wire/compact_listing.h"
#include "core/scan/disk_scan.h"
#include "core/tree/path_id.h"
#include "core/snapshot/snapshot_reader.h"
#include "core/snapshot/snapshot_stem.h"
#include "core/snapshot/snapshot_writer.h"
#include "core/snapshot/snapshot_folder.h"
#include "core/commands/tree_commands.h"
#include "core/snapshot/snapshot_tree.h"
#include "fake_system.h"
#include "older_snapshot.h"
#include "test_support.h"

namespace ovelle {
namespace {

namespace fs = std::filesystem;
using testing::FakeSystem;
using testing::TempDir;

// Folders come first and files after them, as the two lists of a listing stand, so the result also
// shows the order within each list.
std::vector<std::string> names(const DirListing& l) {
  std::vector<std::string> out;
  for (const DirView& d : l.subdirviews) out.push_back(d.name + "=" + std::to_string(d.size));
  for (const FileView& f : l.files) out.push_back(f.name + "=" + std::to_string(f.size));
  return out;
}

// A scanned tree with two files of equal size, an empty folder and a nested one. No snapshot is
// involved.
class DirQuery : public ::testing::Test {
 protected:
  // The order of these calls matters: first150 is added before second150, and the tests expect
  // equal sizes to keep that order. Folder sizes are sums over their whole depth, so docs is 10 +
  // 1 = 11.
  void SetUp() override {
    fake_.dir("/r");
    fake_.file("/r/small", 50);
    fake_.file("/r/first150", 150);
    fake_.file("/r/big", 1000);
    fake_.file("/r/second150", 150);
    fake_.dir("/r/docs");
    fake_.file("/r/docs/a", 10);
    fake_.dir("/r/docs/leaf");
    fake_.file("/r/docs/leaf/x", 1);
    fake_.dir("/r/empty");
    fake_.dir("/r/media");
    fake_.file("/r/media/m", 400);
    ASSERT_TRUE(scan_and_install(state_, fake_, "/r", "", false, nullptr));
  }

  Result<DirListing> query(std::vector<std::string> path) { return list_directory(state_, path, false, ""); }

  // The fake is declared before the state, so it is destroyed after it.
  FakeSystem fake_;
  ScanState state_;
};

// Folders and files are sorted separately: empty=0 still stands before big=1000.
TEST_F(DirQuery, RootChildrenLargestFirstEqualSizesInListingOrder) {
  Result<DirListing> l = query({});
  ASSERT_TRUE(l) << l.error().text;
  EXPECT_EQ(names(*l), (std::vector<std::string>{"media=400", "docs=11", "empty=0", "big=1000", "first150=150",
                                                 "second150=150", "small=50"}));
  // A plain listing carries no diff at all, which tells it apart from a comparison that found no
  // change.
  EXPECT_FALSE(l->subdirviews[0].diff);
  // Counts cover direct children only: docs holds the file a and the folder leaf, and leaf/x is
  // not counted although its byte is part of the size 11.
  EXPECT_EQ(l->subdirviews[1].num_files, 1u);
  EXPECT_EQ(l->subdirviews[1].num_subdir, 1u);
  // Ids of entries in the current tree are written as unsigned decimals; deleted entries are
  // written signed, as a later test shows.
  EXPECT_EQ(l->subdirviews[1].id, std::to_string(path_id("/r/docs")));
  EXPECT_EQ(l->files[0].id, std::to_string(path_id("/r/big")));
}

// The root has seven children, three folders and four files, so the counts 0 to 8 include keeping
// none, keeping exactly all and asking for more than there are. At n = 3, for example, big, media
// and one of the 150s stay, and the tie must go to first150.
TEST_F(DirQuery, ACutListingKeepsWhatCuttingTheWholeOneKeeps) {
  // Ties at 150 and the sizes of folders and files interleave: every count cuts somewhere else.
  for (size_t n = 0; n <= 8; ++n) {
    SCOPED_TRACE(n);
    Result<DirListing> cut = list_directory(state_, {}, false, "", n);
    Result<DirListing> whole = query({});
    ASSERT_TRUE(cut && whole);
    // Cutting the full listing afterwards is the reference: a limit given to the query must leave
    // the same entries, count and size behind.
    keep_largest(*whole, n);
    EXPECT_EQ(names(*cut), names(*whole));
    ASSERT_TRUE(cut->rest);
    EXPECT_EQ(cut->rest->count, whole->rest->count);
    EXPECT_EQ(cut->rest->size, whole->rest->size);
    // names() leaves ids out, so one is compared here; at small counts there may be no file left
    // to look at.
    if (!cut->files.empty()) EXPECT_EQ(cut->files[0].id, whole->files[0].id);
  }
  // Without a limit the rest stays unset, which differs from a rest of zero entries.
  EXPECT_FALSE(query({})->rest);
}

TEST_F(DirQuery, PathWordsLeadDownTheTree) {
  Result<DirListing> l = query({"docs", "leaf"});
  ASSERT_TRUE(l) << l.error().text;
  EXPECT_EQ(names(*l), (std::vector<std::string>{"x=1"}));
}

// The error names the first word that cannot be followed, not the last one or the whole path:
// docs/nope/leaf reports nope although leaf does exist under docs.
TEST_F(DirQuery, AWordThatIsNoSubdirectoryFailsNamingIt) {
  struct Case {
    std::vector<std::string> path;
    std::string word;
  } cases[] = {
      {{"big"}, "big"},                // a file
      {{"Docs"}, "Docs"},              // case matters
      {{"empty", "x"}, "x"},           // a directory without subdirectories
      {{"docs", "nope", "leaf"}, "nope"},  // stops at the first word
  };
  for (const Case& c : cases) {
    Result<DirListing> l = query(c.path);
    ASSERT_FALSE(l);
    EXPECT_EQ(l.error().kind, ErrorKind::GeneralLogicalErr);
    EXPECT_EQ(l.error().text, "Requested query path has word " + c.word + " which was not found in that directory");
  }
}

// A fresh state has no tree, and even the empty path, which otherwise means the root, must give an
// error.
TEST(DirQueryWithoutTree, FailsWithTheNoRootMessage) {
  ScanState state;
  Result<DirListing> l = list_directory(state, {}, false, "");
  ASSERT_FALSE(l);
  EXPECT_EQ(l.error().text, "There is no root Dir object in backend memory state");
}

/// The fixture tree of the tests above, saved as a snapshot, then changed on disk and scanned
/// again: compared with the snapshot, the query shows what changed.
class Comparison : public ::testing::Test {
 protected:
  // The stem names the file in the snapshot folder. Its last number equals the size of the saved
  // tree: 1000 + 400 + 150 + 150 + 100 + 50 + 11 = 1861.
  static constexpr const char* kStem = "R_202501051507_1861";
  // Nanoseconds with every digit in use: a detour through whole seconds or a double would change
  // the value and fail the check of the stored times.
  static constexpr int64_t kDocsTime = 1'600'000'000'123'456'789;

  void SetUp() override {
    // Queries pass only a stem, so the snapshot folder is found through this field; it has to be
    // set before any comparison.
    state_.app_data_dir = data_.path();
    fs::create_directories(snapshot_folder(data_.path()));
    build(before_, false);
    ASSERT_TRUE(scan_and_install(state_, before_, "/r", "", false, nullptr));
    // The tree just installed is the one saved, so until a test scans again the current tree and
    // the snapshot agree.
    ASSERT_TRUE(save_tree(*state_.current_tree, snapshot(), "/r"));
  }

  /// Without `changed`: the saved tree. With it: "docs" deleted, "gone" deleted, "new" added.
  static void build(FakeSystem& fake, bool changed) {
    // Both variants add the shared files in the same order, so the places of equal sizes do not
    // change between the scans.
    fake.dir("/r");
    fake.file("/r/small", 50);
    fake.file("/r/first150", 150);
    fake.file("/r/big", 1000);
    fake.file("/r/second150", 150);
    if (!changed) fake.file("/r/gone", 100);
    if (changed) fake.file("/r/new", 20);
    if (!changed) {
      // Only docs gets a time of its own, so that the stored times of a deleted folder can be told
      // from zeros.
      fake.dir("/r/docs", 1, kDocsTime);
      fake.file("/r/docs/a", 10);
      fake.dir("/r/docs/leaf");
      fake.file("/r/docs/leaf/x", 1);
    }
    fake.dir("/r/empty");
    fake.dir("/r/media");
    fake.file("/r/media/m", 400);
  }

  fs::path snapshot() const { return snapshot_file_path(snapshot_folder(data_.path()), kStem); }

  /// Leaves the snapshot as files were saved before names were kept.
  void drop_names() {
    // Only the tables with the root and the names go; the snapshot table with sizes, counts and
    // parents stays, so comparison by id still works.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(snapshot().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "DROP TABLE snapshot_info; DROP TABLE entry_chunks", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }

  Result<DirListing> compare(std::vector<std::string> path, const std::string& stem = kStem) {
    return list_directory(state_, path, true, stem);
  }

  // Members are destroyed in reverse order: the state, which may still be reading a snapshot in
  // the background, goes before the temporary folder that holds the file.
  TempDir data_;
  FakeSystem before_;
  ScanState state_;
};

// Reads every diff without a check, so it is only for compared listings. A folder ends with its
// previous subfolder and file counts: "docs=11 deleted was 0 0/0" is a deleted folder of stored
// size 11 whose previous values are written as zeros.
std::vector<std::string> diffs(const DirListing& l) {
  std::vector<std::string> out;
  for (const DirView& d : l.subdirviews)
    out.push_back(d.name + "=" + std::to_string(d.size) + (d.diff->new_dir_flag ? " new" : "") +
                  (d.diff->deleted_dir_flag ? " deleted" : "") + " was " + std::to_string(d.diff->previous_size) + " " +
                  std::to_string(d.diff->prev_num_subdir) + "/" + std::to_string(d.diff->prev_num_files));
  for (const FileView& f : l.files)
    out.push_back(f.name + "=" + std::to_string(f.size) + (f.diff->new_file_flag ? " new" : "") +
                  (f.diff->deleted_file_flag ? " deleted" : "") + " was " + std::to_string(f.diff->previous_size));
  return out;
}

// SetUp leaves the saved tree installed, so nothing may be flagged, not even gone, which is still
// present here.
TEST_F(Comparison, AnUnchangedTreeIsAllFoundWithEqualPreviousValues) {
  Result<DirListing> root = compare({});
  ASSERT_TRUE(root) << root.error().text;
  EXPECT_EQ(diffs(*root), (std::vector<std::string>{
                              "media=400 was 400 0/1", "docs=11 was 11 1/1", "empty=0 was 0 0/0", "big=1000 was 1000",
                              "first150=150 was 150", "second150=150 was 150", "gone=100 was 100", "small=50 was 50"}));
  Result<DirListing> leaf = compare({"docs", "leaf"});
  ASSERT_TRUE(leaf) << leaf.error().text;
  EXPECT_EQ(diffs(*leaf), (std::vector<std::string>{"x=1 was 1"}));
}

// A deleted entry shows its stored size as its current size, with a previous size of 0, and is
// sorted by it: gone=100 lands between second150 and small. A new entry also has a previous size
// of 0, so only the flags tell the two apart.
TEST_F(Comparison, DeletedEntriesAreListedOnceAndPlacedByTheirStoredSize) {
  FakeSystem after;
  build(after, true);
  ASSERT_TRUE(scan_and_install(state_, after, "/r", "", false, nullptr));
  Result<DirListing> root = compare({});
  ASSERT_TRUE(root) << root.error().text;
  EXPECT_EQ(diffs(*root), (std::vector<std::string>{"media=400 was 400 0/1", "docs=11 deleted was 0 0/0",
                                                    "empty=0 was 0 0/0", "big=1000 was 1000", "first150=150 was 150",
                                                    "second150=150 was 150", "gone=100 deleted was 0",
                                                    "small=50 was 50", "new=20 new was 0"}));
  const DirView& deleted = root->subdirviews[1];
  EXPECT_EQ(deleted.num_subdir, 1u);  // its stored counts
  EXPECT_EQ(deleted.num_files, 1u);
  // The id comes from the stored row, so it is written as a signed number; for a hash with the top
  // bit set, the unsigned form would be different text.
  EXPECT_EQ(deleted.id, std::to_string(static_cast<int64_t>(path_id("/r/docs"))));
  EXPECT_EQ(deleted.created, kDocsTime);  // the stored times
  EXPECT_EQ(deleted.modified, kDocsTime);

  // The deleted folder opens, at any depth, with everything in it deleted.
  Result<DirListing> docs = compare({"docs"});
  ASSERT_TRUE(docs) << docs.error().text;
  EXPECT_EQ(diffs(*docs), (std::vector<std::string>{"leaf=1 deleted was 0 0/0", "a=10 deleted was 0"}));
  Result<DirListing> leaf = compare({"docs", "leaf"});
  ASSERT_TRUE(leaf) << leaf.error().text;
  EXPECT_EQ(diffs(*leaf), (std::vector<std::string>{"x=1 deleted was 0"}));
  // gone is in the snapshot but is a file, so it cannot be opened; nope is in neither the tree nor
  // the snapshot.
  for (const std::vector<std::string>& path : {std::vector<std::string>{"gone"}, std::vector<std::string>{"docs", "nope"}}) {
    Result<DirListing> no = compare(path);
    ASSERT_FALSE(no);
    EXPECT_EQ(no.error().kind, ErrorKind::GeneralLogicalErr);
  }
  // Without comparison the tree alone is asked.
  EXPECT_FALSE(list_directory(state_, {"docs"}, false, kStem));
}

// Size, place and counts come from the snapshot table and survive without names; the name and the
// times do not.
TEST_F(Comparison, WithoutNamesDeletedEntriesArePlaceholders) {
  drop_names();
  FakeSystem after;
  build(after, true);
  ASSERT_TRUE(scan_and_install(state_, after, "/r", "", false, nullptr));
  Result<DirListing> root = compare({});
  ASSERT_TRUE(root) << root.error().text;
  EXPECT_EQ(diffs(*root), (std::vector<std::string>{"media=400 was 400 0/1", "[deleted folder]=11 deleted was 0 0/0",
                                                    "empty=0 was 0 0/0", "big=1000 was 1000", "first150=150 was 150",
                                                    "second150=150 was 150", "[deleted file]=100 deleted was 0",
                                                    "small=50 was 50", "new=20 new was 0"}));
  const DirView& deleted = root->subdirviews[1];
  EXPECT_EQ(deleted.num_subdir, 1u);
  EXPECT_EQ(deleted.num_files, 1u);
  EXPECT_EQ(deleted.created, 0);  // written as the epoch
  EXPECT_EQ(deleted.modified, 0);
  // The placeholder is text for display only. Used as a path word it matches no folder, so a
  // deleted folder without its name cannot be opened.
  Result<DirListing> placeholder = compare({"[deleted folder]"});
  ASSERT_FALSE(placeholder);
  EXPECT_EQ(placeholder.error().text,
            "Requested query path has word [deleted folder] which was not found in that directory");
}

// Entries are matched by the id of their full path, so /elsewhere/docs/a is new although /r/docs/a
// has the same name and size.
TEST_F(Comparison, WhatTheSnapshotDoesNotHoldIsNew) {
  drop_names();  // a snapshot with names refuses a tree of another root
  FakeSystem other;
  other.dir("/elsewhere");
  other.dir("/elsewhere/docs");
  other.file("/elsewhere/docs/a", 10);
  ASSERT_TRUE(scan_and_install(state_, other, "/elsewhere", "", false, nullptr));
  for (const std::vector<std::string>& path : {std::vector<std::string>{}, std::vector<std::string>{"docs"}}) {
    Result<DirListing> l = compare(path);
    ASSERT_TRUE(l) << l.error().text;
    for (const std::string& d : diffs(*l)) EXPECT_NE(d.find(" new was 0"), std::string::npos) << d;
  }
}

// The names record also tells which root was saved. Both ways into a comparison, the listing and
// the scan, must refuse with the same text.
TEST_F(Comparison, ASnapshotOfAnotherRootIsRefused) {
  FakeSystem other;
  other.dir("/elsewhere");
  ASSERT_TRUE(scan_and_install(state_, other, "/elsewhere", "", false, nullptr));
  const std::string refusal = std::string("The snapshot ") + kStem +
                              " was saved for /r, not for /elsewhere: compare it with a scan of /r";
  Result<DirListing> l = compare({});
  ASSERT_FALSE(l);
  EXPECT_EQ(l.error().kind, ErrorKind::GeneralLogicalErr);
  EXPECT_EQ(l.error().text, refusal);
  // The stem is valid and its file readable, so this fails the scan itself; a missing file or a
  // refused stem only gives zeros, as a later test expects.
  Result<DirView> scan = scan_and_install(state_, other, "/elsewhere", kStem, true, nullptr);
  ASSERT_FALSE(scan);
  EXPECT_EQ(scan.error().text, refusal);
}

// The inserted id has its top bit set: 0x8000000000000001 read as a signed 64-bit number is -2^63
// + 1, or -9223372036854775807.
TEST_F(Comparison, DeletedIdsAreWrittenAsStoredSigned) {
  Result<SnapshotFileWriter> w = SnapshotFileWriter::open(snapshot());
  ASSERT_TRUE(w);
  // The row goes into the table only, with no name recorded for it, so it appears under the
  // placeholder even though the snapshot still has its names.
  ASSERT_TRUE(w->insert({.id = 0x8000000000000001ull, .size = 7, .parent_id = path_id("/r/empty")}));
  ASSERT_TRUE(w->commit());
  Result<DirListing> l = compare({"empty"});
  ASSERT_TRUE(l) << l.error().text;
  ASSERT_EQ(l->files.size(), 1u);
  EXPECT_EQ(l->files[0].name, "[deleted file]");
  EXPECT_EQ(l->files[0].id, "-9223372036854775807");
}

TEST_F(Comparison, AMissingSnapshotFailsWithoutCreatingOneAndUnsafeStemsAreRefused) {
  Result<DirListing> missing = compare({}, "R_202001010000_5");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, ErrorKind::SqliteError);
  // SQLite creates an absent file when a database is opened with its default flags, so a failed
  // comparison must not leave an empty snapshot behind.
  EXPECT_FALSE(fs::exists(snapshot_file_path(snapshot_folder(data_.path()), "R_202001010000_5")));

  // Each stem holds a separator, a drive colon or a dot name. The error kind differs from that of
  // a missing file, which shows that the stem is turned down before SQLite is asked.
  for (const char* stem : {"../R_202501051507_1861", "a/b", "C:x", ".", "..", "x\\y"}) {
    Result<DirListing> l = compare({}, stem);
    ASSERT_FALSE(l) << stem;
    EXPECT_EQ(l.error().kind, ErrorKind::GeneralLogicalErr) << stem;
  }
  EXPECT_TRUE(list_directory(state_, {}, false, "../anything"));  // no comparison: the stem is not read
}

// A scan succeeds even when its snapshot is missing or its stem is refused. The root then has a
// diff of zeros, not an absent one.
TEST_F(Comparison, TheRootComparedByTheScanCarriesItsStoredValuesOrZeros) {
  struct Case {
    std::string stem;
    uint64_t previous_size;
  } cases[] = {{kStem, 1861}, {"R_202001010000_5", 0}, {"../" + std::string(kStem), 0}};
  for (const Case& c : cases) {
    Result<DirView> root = scan_and_install(state_, before_, "/r", c.stem, true, nullptr);
    ASSERT_TRUE(root);
    ASSERT_TRUE(root->diff) << c.stem;
    EXPECT_FALSE(root->diff->new_dir_flag);
    EXPECT_FALSE(root->diff->deleted_dir_flag);
    EXPECT_EQ(root->diff->previous_size, c.previous_size) << c.stem;
    // A previous size of 0 marks the cases without a readable snapshot. The saved root had three
    // folders (docs, empty, media) and five files, gone among them.
    EXPECT_EQ(root->diff->prev_num_subdir, c.previous_size ? 3u : 0u);
    EXPECT_EQ(root->diff->prev_num_files, c.previous_size ? 5u : 0u);
  }
  // No snapshot was created; SQLite's side files may still be open for the rows read in the background.
  std::vector<std::string> snapshots;
  for (const fs::directory_entry& e : fs::directory_iterator(snapshot_folder(data_.path())))
    if (!is_companion_of_snapshot(e.path().filename().string())) snapshots.push_back(e.path().filename().string());
  EXPECT_EQ(snapshots, std::vector<std::string>{std::string(kStem) + ".db"});
}

TEST_F(Comparison, TheCacheAnswersLikeTheFileAndSeesEveryNewWrite) {
  SnapshotChildrenCache cache;
  // Every folder is asked, including the empty one, for which both ways must give an empty list
  // and not an error.
  for (uint64_t id : tree_ids(*state_.current_tree).dirs) {
    Result<std::vector<SnapshotRow>> cached = cache.children(snapshot(), id);
    Result<std::vector<SnapshotRow>> direct = read_snapshot_children(snapshot(), id);
    ASSERT_TRUE(cached && direct);
    // Equal lengths must be asserted before the loop, which indexes both lists by the same
    // position.
    ASSERT_EQ(cached->size(), direct->size());
    for (size_t i = 0; i < cached->size(); ++i) {
      EXPECT_EQ((*cached)[i].id, (*direct)[i].id);
      EXPECT_EQ((*cached)[i].size, (*direct)[i].size);
    }
  }

  // A save into the same file: the next query reads the new values.
  ASSERT_TRUE(compare({}));
  // The comparison just above has already read the old rows, so an answer of 1000 below would come
  // from a stale cache.
  Result<SnapshotFileWriter> w = SnapshotFileWriter::open(snapshot());
  ASSERT_TRUE(w);
  // The id exists already, so its row is replaced. The current tree is untouched: big stays the
  // first file at size 1000, and only its previous size becomes 2000.
  ASSERT_TRUE(w->insert({.id = path_id("/r/big"), .size = 2000, .parent_id = path_id("/r")}));
  ASSERT_TRUE(w->commit());
  Result<DirListing> after_save = compare({});
  ASSERT_TRUE(after_save);
  EXPECT_EQ(after_save->files[0].diff->previous_size, 2000u);

  // A write that stays in the write-ahead log, the writer still connected.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(snapshot().c_str(), &db), SQLITE_OK);
  // Id 77 belongs to no path of the tree, so the row shows up as a deleted file in the empty
  // folder. SQLite integers are signed, hence the cast of the parent id.
  std::string insert = "INSERT INTO snapshot VALUES (77, 5, 0, 0, 0, " + std::to_string(static_cast<int64_t>(path_id("/r/empty"))) + ")";
  ASSERT_EQ(sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  // The query must run before the close: closing the last connection moves the log into the main
  // file, and the case of a change visible only in the log would be lost.
  Result<DirListing> in_log = compare({"empty"});
  sqlite3_close(db);
  ASSERT_TRUE(in_log);
  ASSERT_EQ(in_log->files.size(), 1u);
  EXPECT_EQ(in_log->files[0].id, "77");
}

TEST_F(Comparison, AFileThatCannotBeHeldWholeGivesTheErrorsOfAPlainRead) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(snapshot().c_str(), &db), SQLITE_OK);
  // SQLite keeps text that is not a number as text even in an integer column, so this one row
  // cannot be read as a size.
  std::string bad = "INSERT INTO snapshot VALUES (78, 'text', 0, 0, 0, " + std::to_string(static_cast<int64_t>(path_id("/r/empty"))) + ")";
  ASSERT_EQ(sqlite3_exec(db, bad.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  Result<DirListing> broken = compare({"empty"});
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().kind, ErrorKind::SqliteError);
  // The same text as a direct read of that folder: failing to load the whole table must not put an
  // error of its own in front of the caller.
  EXPECT_EQ(broken.error().text, read_snapshot_children(snapshot(), path_id("/r/empty")).error().text);
  EXPECT_TRUE(compare({"media"}));  // rows of other parents still read
}


TEST_F(Comparison, AReadAheadOfAnotherSnapshotGivesWayAndNeverLeavesAPartTable) {
  // A second snapshot that differs in one row: answers of either file show which was read.
  const fs::path other = snapshot_file_path(snapshot_folder(data_.path()), "R_202501061507_1861");
  fs::copy_file(snapshot(), other);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
  // The id column holds signed values, so the id goes through stored_id before it is put into the
  // statement.
  std::string grow = "UPDATE snapshot SET size = 4242 WHERE id = " + std::to_string(stored_id(path_id("/r/big")));
  ASSERT_EQ(sqlite3_exec(db, grow.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);

  const uint64_t root = path_id("/r");
  // Negative results mark failures: -1 when the read fails, -2 when the row is absent. Neither can
  // be mistaken for 4242 or the stored size.
  auto size_of_big = [&](SnapshotChildrenCache& cache, const fs::path& file) -> int64_t {
    Result<std::vector<SnapshotRow>> rows = cache.children(file, root);
    if (!rows) return -1;
    for (const SnapshotRow& row : *rows)
      if (row.id == stored_id(path_id("/r/big"))) return row.size;
    return -2;
  };
  // A cache with nothing prepared gives the reference value; the check for more than 0 rules out
  // both failure marks.
  SnapshotChildrenCache plain;
  const int64_t stored = size_of_big(plain, snapshot());
  ASSERT_GT(stored, 0);
  // How far the background read gets before the next call differs from run to run, so the sequence
  // is repeated, each time with a new cache.
  for (int round = 0; round < 20; ++round) {
    SnapshotChildrenCache cache;
    // The guess, then the choice: whether the guess was stopped or done, each file answers its own rows.
    cache.prepare_in_background(snapshot());
    cache.prepare(other);
    // A table left half filled by the stopped read would show here as a missing row, and one
    // filled from the wrong file as the other size.
    EXPECT_EQ(size_of_big(cache, other), 4242);
    EXPECT_EQ(size_of_big(cache, snapshot()), stored);
    // A guess of the same file goes on, and a guess left running is stopped by the destructor.
    cache.prepare_in_background(other);
    cache.prepare_in_background(other);
    EXPECT_EQ(size_of_big(cache, other), 4242);
    cache.prepare_in_background(snapshot());
  }
}

/// Disk usage kept in a snapshot and compared: files that take their size in whole blocks, a
/// sparse image, a preallocated file, and a folder; then the same snapshot as format 1 wrote it.
class UsageComparison : public ::testing::Test {
 protected:
  static constexpr const char* kStem = "R_202601051507_1100";

  void SetUp() override {
    // The earlier state is saved and the later one scanned after it, so the tests start with the
    // snapshot behind the current tree.
    state_.app_data_dir = data_.path();
    fs::create_directories(snapshot_folder(data_.path()));
    FakeSystem before;
    build(before, false);
    ASSERT_TRUE(scan_and_install(state_, before, "/r", "", false, nullptr));
    ASSERT_TRUE(save_tree(*state_.current_tree, snapshot(), "/r"));
    FakeSystem after;
    build(after, true);
    ASSERT_TRUE(scan_and_install(state_, after, "/r", "", false, nullptr));
  }

  /// Later, the image was written to and "gone" deleted.
  static void build(FakeSystem& fake, bool later) {
    fake.dir("/r");
    // The first number is the apparent size, the second the bytes taken on disk. The image grows
    // from 0 to 40,960 on disk while its apparent size stays 1,000,000, so only a comparison by
    // disk usage can see it change.
    fake.file_on_disk("/r/img", 1'000'000, later ? 40'960 : 0, 4096);
    fake.file_on_disk("/r/doc", 10, 4096, 4096);
    fake.file_on_disk("/r/pre", 5, 65'536, 4096);
    if (!later) fake.file_on_disk("/r/gone", 100, 4096, 4096);
    fake.dir("/r/sub");
    fake.file_on_disk("/r/sub/a", 5000, 8192, 4096);
  }

  fs::path snapshot() const { return snapshot_file_path(snapshot_folder(data_.path()), kStem); }

  /// Writes the snapshot again as format 1 wrote it: no disk usage.
  void as_format_1() {
    // The tree is read back from the file, not taken from the state, which holds the later scan or
    // an opened snapshot. It is held in memory before the same path is written again.
    Result<std::unique_ptr<ScanTree>> saved = load_snapshot_tree(snapshot_folder(data_.path()), kStem, "");
    ASSERT_TRUE(saved) << saved.error().text;
    ASSERT_TRUE(testing::save_older_snapshot(**saved, snapshot(), false));
  }

  Result<DirListing> compare(SizeBasis basis) {
    ListingOptions options;
    options.usage = basis;
    return list_directory(state_, {}, true, kStem, options);
  }

  TempDir data_;
  ScanState state_;
};

// Sizes, previous sizes and order all follow disk usage: pre, 5 bytes long, leads the files with
// 65,536. The deleted file is shown with its stored disk usage, 4096, not its 100 bytes.
TEST_F(UsageComparison, DiskUsageIsComparedWithWhatTheSnapshotRecorded) {
  Result<DirListing> l = compare(SizeBasis::Disk);
  ASSERT_TRUE(l) << l.error().text;
  EXPECT_EQ(l->basis, SizeBasis::Disk);
  EXPECT_EQ(diffs(*l), (std::vector<std::string>{"sub=8192 was 8192 0/1", "pre=65536 was 65536", "img=40960 was 0",
                                                 "doc=4096 was 4096", "gone=4096 deleted was 0"}));
  DirView root = compare_root(snapshot_folder(data_.path()), *state_.current_tree, kStem, SizeBasis::Disk);
  EXPECT_EQ(root.basis, SizeBasis::Disk);
  // The current root takes 118,784 bytes and the saved one 81,920: 40,960 more for the image, 4096
  // less for the deleted file.
  EXPECT_EQ(root.size, 8192u + 65'536 + 40'960 + 4096);
  EXPECT_EQ(root.diff->previous_size, 8192u + 65'536 + 0 + 4096 + 4096);
}

// Disk usage is asked for, but the snapshot has none, so both sides fall back to apparent sizes.
// Mixing them would show changes that never happened; the basis in the answer tells the caller
// which one was used.
TEST_F(UsageComparison, ASnapshotOfFormat1IsComparedOnApparentSizesAndSaysSo) {
  as_format_1();
  Result<DirListing> l = compare(SizeBasis::Disk);
  ASSERT_TRUE(l) << l.error().text;
  EXPECT_EQ(l->basis, SizeBasis::Apparent);
  EXPECT_EQ(diffs(*l), (std::vector<std::string>{"sub=5000 was 5000 0/1", "img=1000000 was 1000000",
                                                 "gone=100 deleted was 0", "doc=10 was 10", "pre=5 was 5"}));
  DirView root = compare_root(snapshot_folder(data_.path()), *state_.current_tree, kStem, SizeBasis::Disk);
  EXPECT_EQ(root.basis, SizeBasis::Apparent);
  EXPECT_EQ(root.diff->previous_size, 1'000'000u + 10 + 5 + 100 + 5000);
  // Without the argument the answer is the page's own record: no basis at all.
  Result<DirListing> plain = list_directory(state_, {}, true, kStem);
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->basis);
}

TEST_F(UsageComparison, AnOpenedSnapshotKnowsItsDiskUsageOnlyFromFormat2) {
  // Format 2 has to come first, since as_format_1 overwrites the file for the rest of the test.
  for (bool format_2 : {true, false}) {
    if (!format_2) as_format_1();
    // Opening installs the snapshot's tree in the state in place of the scan, so the plain listing
    // below shows gone again and the image with its old disk usage of 0.
    Result<DirView> opened = open_snapshot(state_, kStem, SizeBasis::Disk);
    ASSERT_TRUE(opened) << opened.error().text;
    EXPECT_EQ(opened->basis, format_2 ? SizeBasis::Disk : SizeBasis::Apparent);
    // The apparent total is 1,000,000 + 10 + 5 + 100 + 5000 = 1,005,115.
    EXPECT_EQ(opened->size, format_2 ? 8192u + 65'536 + 0 + 4096 + 4096 : 1'005'115u);
    ListingOptions disk;
    disk.usage = SizeBasis::Disk;
    Result<DirListing> l = list_directory(state_, {}, false, "", disk);
    ASSERT_TRUE(l);
    EXPECT_EQ(names(*l), format_2 ? (std::vector<std::string>{"sub=8192", "pre=65536", "doc=4096", "gone=4096", "img=0"})
                                  : (std::vector<std::string>{"sub=5000", "img=1000000", "gone=100", "doc=10", "pre=5"}))
        << format_2;
  }
}

}  // namespace
}  // namespace ovelle
