/*
 * Checks the writing of snapshots, from the chosen file name down to single rows. Most tests save
 * a tree built by hand, read the rows back with plain SQL and compare them with rows worked out
 * from the tree itself. Others look at the folder afterwards, since a save must leave one complete
 * file or leave things as they were: with stale logs, planted links, a failing writer, a delete in
 * the middle or a full disk. Large, wide and very deep trees test the batching and the walk.
 */
#include "core/snapshot/snapshot_writer.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

#include <ctime>
#include <atomic>
#include <memory>
#include <thread>
#include <set>
#include <tuple>

#include "core/tree/child_records.h"
#include "core/base/local_time.h"
#include "core/snapshot/snapshot_catalogue.h"
#include "core/snapshot/snapshot_reader.h"
#include "core/snapshot/snapshot_stem.h"
#include "core/snapshot/snapshot_folder.h"
#include "core/snapshot/sqlite_connection.h"
#include "core/commands/tree_commands.h"
#include "scan_tree_builder.h"
#include "empty_system.h"
#include "test_support.h"

namespace ovelle {
namespace {

namespace fs = std::filesystem;
using testing::build_tree;
using testing::dir;
using testing::file;
using testing::id_of;
using testing::TempDir;

using Row = std::tuple<int64_t, int64_t, int64_t, int64_t, int64_t, int64_t>;

// Returns the rows as a set, so the order in which the file stores them plays no part in a
// comparison.
std::set<Row> rows_in(const fs::path& path) {
  sqlite3* db = nullptr;
  // Read as the program reads a published file: a read-only connection to a file in WAL mode
  // would leave its log and index beside it.
  sqlite3_open_v2(immutable_uri(path).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  sqlite3_stmt* st = nullptr;
  // The column order is that of the fields in Row, and expected_rows fills its tuples in the same
  // order.
  sqlite3_prepare_v2(db, "SELECT id, size, dir_flag, sub_folder_count, sub_file_count, parent_id FROM snapshot", -1, &st,
                     nullptr);
  std::set<Row> rows;
  while (sqlite3_step(st) == SQLITE_ROW) {
    auto c = [&](int i) { return sqlite3_column_int64(st, i); };
    rows.insert({c(0), c(1), c(2), c(3), c(4), c(5)});
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return rows;
}

// Ids are unsigned 64-bit numbers while SQLite integers are signed, so an id from 2^63 up is
// stored as a negative number with the same bits; the largest one becomes -1.
int64_t stored(uint64_t id) { return static_cast<int64_t>(id); }

/// The rows a tree must give, computed from the tree without the writer's walk.
std::set<Row> expected_rows(const ScanTree& t) {
  std::set<Row> rows;
  // The loop below adds a folder's row when it visits the parent. The root has none, so it is
  // entered here, with 0 as its parent.
  rows.insert({stored(id_of(t, t.root())), stored(t.root().size), 1, t.root().num_subdir, t.root().num_files, 0});
  for (const Dir& d : t.dirs) {
    for (const Dir* s = t.subdirs_begin(d); s != t.subdirs_end(d); ++s)
      rows.insert({stored(id_of(t, *s)), stored(s->size), 1, s->num_subdir, s->num_files, stored(id_of(t, d))});
    for (const FileNode* f = t.files_begin(d); f != t.files_end(d); ++f)
      rows.insert({stored(id_of(t, *f)), stored(f->size), 0, 0, 0, stored(id_of(t, d))});
  }
  return rows;
}

// The sizes 10, 0, 300 and 5 give a root size of 315, the number at the end of the file names
// below. Four folders and four files make eight rows.
ScanTree sample_tree() {
  return build_tree("/data", dir("data", {file("a.txt", 10), file("b.bin", 0),
                                          dir("docs", {file("c.pdf", 300), dir("empty")}), dir("pics", {file("d.jpg", 5)})}));
}

std::vector<fs::path> folder_files(const fs::path& folder) {
  std::vector<fs::path> out;
  for (auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename());
  return out;
}

/// Two disks, one mounted inside the other: a save records the one that holds its root.
struct TwoDisks : testing::EmptySystem {
  // /data lies under both mount points, and the longer one, /data/, has to win. Each volume gives
  // its mount path, total bytes and free bytes.
  std::vector<Volume> list_volumes() override { return {{"/", 9000, 8000}, {"/data/", 5000, 1234}}; }
};

// Runs save_snapshot as the program would, with a state that holds the current tree and a system
// that reports two fixed disks. The snapshot folder is made in advance because a save does not
// create it.
class WriteCurrentTree : public ::testing::Test {
 protected:
  void SetUp() override {
    state_.app_data_dir = home_.path();
    fs::create_directories(snapshot_folder(home_.path()));
  }
  // Takes the tree over by move, so a test works out expected rows and ids before it calls this.
  void load(ScanTree t) { state_.current_tree = std::make_unique<const ScanTree>(std::move(t)); }
  fs::path folder() const { return snapshot_folder(home_.path()); }
  static fs::path folder_in(const fs::path& app_data) { return snapshot_folder(app_data); }

  TempDir home_;
  ScanState state_;
  TwoDisks system_;
};

// Having no current tree is not an error: the save succeeds without touching the folder.
TEST_F(WriteCurrentTree, NoTreeWritesNothing) {
  ASSERT_TRUE(save_snapshot(state_, system_, "C:\\"));
  EXPECT_TRUE(folder_files(folder()).empty());
}

TEST_F(WriteCurrentTree, OneRowPerEntryInAFileNamedLetterStampRootSize) {
  ScanTree t = sample_tree();
  std::set<Row> expected = expected_rows(t);
  load(std::move(t));
  // The minute may turn while the save runs, so the stamp is taken before and after it and the
  // file may carry either.
  std::string before = format_stamp(local_now());
  ASSERT_TRUE(save_snapshot(state_, system_, "/"));
  std::string after = format_stamp(local_now());

  std::vector<fs::path> files = folder_files(folder());
  ASSERT_EQ(files.size(), 1u);
  std::string name = files[0].string();
  EXPECT_TRUE(name == "R_" + before + "_315.db" || name == "R_" + after + "_315.db") << name;
  EXPECT_EQ(expected.size(), 8u);
  EXPECT_EQ(rows_in(folder() / name), expected);
}

TEST_F(WriteCurrentTree, TheDiskHoldingTheRootIsRecordedAndAFileWithoutItReadsAsUnknown) {
  struct Case {
    std::string root;
    std::string mount;
    std::optional<uint64_t> total, free;
  } cases[] = {{"/data", "/data/", 5000, 1234}, {"/data/docs", "/data/", 5000, 1234}, {"/datasets", "/", 9000, 8000}, {"C:\\", "", {}, {}}};
  for (const Case& c : cases) {
    fs::remove_all(folder());
    fs::create_directories(folder());
    load(build_tree(c.root, dir(c.root, {file("a", 7)})));
    Result<std::optional<std::string>> stem = save_snapshot(state_, system_, "/");
    // There are two layers here: the outer one fails if the save failed, the inner one is empty if
    // there is no stem.
    ASSERT_TRUE(stem && *stem) << c.root;
    Result<std::optional<SnapshotInfo>> info = read_snapshot_info(folder() / (**stem + ".db"));
    ASSERT_TRUE(info && *info) << c.root;
    EXPECT_EQ((*info)->disk_mount_path, c.mount) << c.root;
    EXPECT_EQ((*info)->disk_total_bytes, c.total) << c.root;
    EXPECT_EQ((*info)->disk_free_bytes, c.free) << c.root;
  }

  // A file of format 1 written before the disk was recorded: its info table lacks the columns.
  const fs::path old = folder() / "R_202401010000_7.db";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(old.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE snapshot (id INTEGER PRIMARY KEY, size INTEGER NOT NULL, dir_flag INTEGER NOT NULL, "
                         "sub_folder_count INTEGER DEFAULT 0, sub_file_count INTEGER DEFAULT 0, parent_id INTEGER);"
                         "CREATE TABLE snapshot_info (format_version INTEGER NOT NULL, root_path TEXT NOT NULL, "
                         "saved_for TEXT NOT NULL, scan_finished INTEGER NOT NULL, entry_count INTEGER NOT NULL);"
                         "INSERT INTO snapshot_info VALUES (1, '/data', '/', 5, 1);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  Result<std::optional<SnapshotInfo>> info = read_snapshot_info(old);
  ASSERT_TRUE(info && *info);
  EXPECT_EQ((*info)->root_path, "/data");
  // Unset and not zero, so that an unrecorded disk cannot be taken for a full one.
  EXPECT_FALSE((*info)->disk_total_bytes);
  EXPECT_FALSE((*info)->disk_free_bytes);
}

TEST_F(WriteCurrentTree, ATreeOfOnlyTheRootIsOneRow) {
  ScanTree t = build_tree("C:\\", dir("C:\\"));
  // Worked out now, as the tree is moved away on the next line.
  uint64_t root_id = id_of(t, t.root());
  load(std::move(t));
  ASSERT_TRUE(save_snapshot(state_, system_, "C:\\"));
  std::vector<fs::path> files = folder_files(folder());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].string().substr(0, 2), "C_");
  // One folder row of size 0, without children and with parent 0.
  EXPECT_EQ(rows_in(folder() / files[0]), (std::set<Row>{{stored(root_id), 0, 1, 0, 0, 0}}));
}

TEST_F(WriteCurrentTree, ADiskNameWithoutALetterOpensNothing) {
  load(sample_tree());
  // The error of snapshot_letter comes through unchanged, and it comes before a file is made.
  auto empty = save_snapshot(state_, system_, "");
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().text, "Windows disk name is empty");
  auto colon = save_snapshot(state_, system_, ":");
  ASSERT_FALSE(colon);
  EXPECT_EQ(colon.error().kind, ErrorKind::GeneralLogicalErr);
  EXPECT_TRUE(folder_files(folder()).empty());
}

TEST_F(WriteCurrentTree, AMissingSnapshotFolderIsAFileSystemErrorAndCreatesNothing) {
  load(sample_tree());
  // The folder is still empty, so a plain remove is enough.
  fs::remove(folder());
  auto s = save_snapshot(state_, system_, "/");
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().kind, ErrorKind::FileSystemError);
  // A save that made the folder itself would hide that the app data folder is gone or wrong.
  EXPECT_FALSE(fs::exists(folder()));
}

TEST_F(WriteCurrentTree, ALinkNamedLikeTheSnapshotIsReplacedNotFollowed) {
  ScanTree t = sample_tree();
  std::set<Row> expected = expected_rows(t);
  load(std::move(t));
  // Planted under the name of this minute and the next, so the save meets one of them.
  TempDir elsewhere;
  // Nothing exists at the target, so a save that followed the link would create the file there.
  fs::path target = elsewhere / "planted.db";
  const std::time_t now = std::time(nullptr);
  for (std::time_t when : {now, now + 60}) fs::create_symlink(target, folder() / ("R_" + format_stamp(to_local(when)) + "_315.db"));
  ASSERT_TRUE(save_snapshot(state_, system_, "/"));

  // symlink_status looks at the path itself, so even a link left at the target would be noticed.
  EXPECT_FALSE(fs::exists(fs::symlink_status(target))) << "the save wrote through the link";
  int snapshots = 0;
  for (const fs::path& n : folder_files(folder())) {
    // The link for the minute that the save did not use is still in place and is skipped here.
    if (fs::symlink_status(folder() / n).type() != fs::file_type::regular) continue;
    ++snapshots;
    EXPECT_EQ(rows_in(folder() / n), expected);
  }
  // The one regular file is the snapshot that took the place of a link.
  EXPECT_EQ(snapshots, 1);
}

TEST(SaveTree, SavingAgainUnderTheSameNameReplacesTheWholeFile) {
  TempDir dir_;
  fs::path f = dir_ / "R_202501051507_315.db";
  ScanTree first = sample_tree();
  // Same root size, c.pdf gone and d.jpg grown: none of the first tree's rows may stay.
  ScanTree second = build_tree("/data", dir("data", {file("a.txt", 10), file("b.bin", 0),
                                                    dir("docs", {dir("empty")}), dir("pics", {file("d.jpg", 305)})}));
  ASSERT_TRUE(save_tree(first, f));
  // Leftovers under the names SQLite gives to the logs of this database; it would look for them
  // when the new file is opened.
  testing::write_file(dir_ / "R_202501051507_315.db-journal", "stale");
  testing::write_file(dir_ / "R_202501051507_315.db-wal", "stale");
  ASSERT_TRUE(save_tree(second, f));
  EXPECT_EQ(rows_in(f), expected_rows(second));
  EXPECT_EQ(folder_files(dir_.path()), std::vector<fs::path>{"R_202501051507_315.db"})
      << "a stale log beside the old file would be read into the new one";
}

TEST(SaveTree, ANewSnapshotIsInWriteAheadLogModeWithNoLogBesideIt) {
  TempDir dir_;
  fs::path f = dir_ / "R_202501051507_315.db";
  ASSERT_TRUE(save_tree(sample_tree(), f));
  // Looked at before the connection below is opened, since that connection may itself put a log
  // and an index beside the file.
  EXPECT_EQ(folder_files(dir_.path()), std::vector<fs::path>{"R_202501051507_315.db"});

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(f.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  // The mode is stored in the database file, so a new connection reports what the save left there.
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
  sqlite3_finalize(st);
  sqlite3_close(db);
  // The rows must also be readable from the database file alone, with no log to complete them.
  EXPECT_EQ(rows_in(f), expected_rows(sample_tree()));
}

TEST(SaveTree, AFailedSaveKeepsTheEarlierFileAndLeavesNothingElse) {
  TempDir dir_;
  fs::path f = dir_ / "R_202501051507_315.db";
  ASSERT_TRUE(save_tree(sample_tree(), f));
  std::set<Row> before = rows_in(f);

  // Calls the publishing step directly with a writer callback that fails, to stand for a save that
  // breaks off half way.
  Status s = publish_snapshot(f, [](SnapshotFileWriter& w) -> Status {
    // One row goes in first, so the failure finds an unfinished file that has to be cleaned up.
    if (Status ok = w.insert({.id = 1, .size = 1, .dir_flag = true}); !ok) return ok;
    return CommandError::sqlite("boom");
  });
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().text, "boom");
  // The earlier snapshot must still hold its own rows, without the row with id 1.
  EXPECT_EQ(rows_in(f), before);
  EXPECT_EQ(folder_files(dir_.path()), std::vector<fs::path>{"R_202501051507_315.db"});
}

TEST(SaveTree, AFolderNamedLikeTheSnapshotIsAnErrorAndStays) {
  TempDir dir_;
  // The inner folder shows whether the save emptied the directory to make room for its file.
  fs::create_directories(dir_ / "R_202501051507_315.db" / "inside");
  Status s = save_tree(sample_tree(), dir_ / "R_202501051507_315.db");
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().kind, ErrorKind::FileSystemError);
  EXPECT_TRUE(fs::is_directory(dir_ / "R_202501051507_315.db" / "inside"));
  EXPECT_EQ(folder_files(dir_.path()), std::vector<fs::path>{"R_202501051507_315.db"});
}

/// A flat tree of `files` files of one byte each under /big.
ScanTree wide_tree(int files) {
  std::vector<testing::EntryShape> children;
  for (int i = 0; i < files; ++i) children.push_back(file("file-with-a-longish-name-" + std::to_string(i), 1));
  return build_tree("/big", dir("big", std::move(children)));
}

bool holds_unfinished_save(const fs::path& folder) {
  std::error_code ec;
  // The save renames and removes files while this loop runs. Errors therefore go to ec and end the
  // search with false, where the throwing form would break the test.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (is_unfinished_save(it->path().filename().string())) return true;
  return false;
}

TEST_F(WriteCurrentTree, ADeleteWhileTheSaveWritesFindsNothingAndTheSaveStillPublishes) {
  constexpr int kFiles = 60000;
  load(wide_tree(kFiles));
  const std::time_t now = std::time(nullptr);
  std::vector<std::string> stems;  // the save's minute is this one or the next
  // The stem can be told in advance: b is the first usable letter of /big, and 60,000 files of one
  // byte each give the root size.
  for (std::time_t when : {now, now + 60}) stems.push_back("b_" + format_stamp(to_local(when)) + "_" + std::to_string(kFiles));

  // The delete must land while the file is being written; a run where it came too late (the
  // machine busy elsewhere) proves nothing and is run again.
  for (int attempt = 0; attempt < 5; ++attempt) {
    // Removes the snapshot of the attempt before, which a delete under the same stem would
    // otherwise find.
    for (const fs::path& n : folder_files(folder())) fs::remove(folder() / n);
    // Atomic because both threads use it. The plain variable saved is set before it and read only
    // after the join.
    std::atomic<bool> done{false};
    Status saved = success();
    std::thread save([&] {
      Result<std::optional<std::string>> stem = save_snapshot(state_, system_, "/big");
      saved = stem ? success() : Status(stem.error());
      done = true;
    });
    while (!done && !holds_unfinished_save(folder())) std::this_thread::yield();
    std::vector<Status> deletes;
    // Asks for the final names, under which nothing may be found until the save is published.
    if (!done)
      for (const std::string& stem : stems) deletes.push_back(delete_snapshot(folder(), stem));
    // Looked at after the deletes: if the unfinished file is still there, both deletes ran before
    // the publishing. Checked earlier, this would leave room for a publish in between.
    const bool during_write = !done && holds_unfinished_save(folder());
    save.join();
    // The thread has been joined by now, so the next attempt can clear the folder and start over.
    if (!during_write) continue;

    for (const Status& d : deletes) {
      ASSERT_FALSE(d) << "a delete removed a snapshot that was not published yet";
      EXPECT_EQ(d.error().kind, ErrorKind::FileSystemError);
    }
    ASSERT_TRUE(saved) << saved.error().text;
    std::vector<fs::path> files = folder_files(folder());
    ASSERT_EQ(files.size(), 1u);
    // One row for each of the 60,000 files and one for the root.
    EXPECT_EQ(rows_in(folder() / files[0]).size(), static_cast<size_t>(kFiles + 1));
    return;
  }
  FAIL() << "no delete landed while the snapshot was being written";
}

TEST_F(WriteCurrentTree, AFullDiskAnswersTheErrorAndLeavesNoFile) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a small file system";
  fs::path small = home_ / "small";
  fs::create_directories(small);
  if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=256k") != 0) GTEST_SKIP() << "cannot mount a tmpfs here";
  // Unmounts on every way out of the test, a failed ASSERT included. It runs before the fixture
  // removes its temporary directory, and the detach flag lets it work even if a file there is
  // still open.
  struct Unmount {
    fs::path at;
    ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
  } unmount{small};
  state_.app_data_dir = small;
  fs::create_directories(folder_in(small));
  // The names alone come to more than 500,000 bytes, while the mounted file system holds 262,144.
  load(wide_tree(20000));

  auto s = save_snapshot(state_, system_, "/big");
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().kind, ErrorKind::SqliteError);
  // This is SQLite's own text for a full disk, passed on as it is.
  EXPECT_EQ(s.error().text, "database or disk is full");
  EXPECT_TRUE(folder_files(folder_in(small)).empty());
}

TEST(SaveTree, EveryRowAndEveryNameArriveWhenWrittenInGroups) {
  // Enough rows and folders for several full groups per statement and a remainder of each.
  std::vector<testing::EntryShape> folders;
  // With three files in each of the 101 folders there are 405 rows: the root, 101 folders and 303
  // files.
  for (int d = 0; d < 101; ++d)
    folders.push_back(dir("d" + std::to_string(d), {file("a" + std::to_string(d), d), file("b", 1), file("c", 2)}));
  ScanTree t = build_tree("/data", dir("data", std::move(folders)));
  TempDir dir_;
  ASSERT_TRUE(save_tree(t, dir_ / "R_202501051507_5.db"));
  EXPECT_EQ(rows_in(dir_ / "R_202501051507_5.db"), expected_rows(t));

  Result<std::optional<SnapshotNames>> names = read_snapshot_names(dir_ / "R_202501051507_5.db");
  ASSERT_TRUE(names && *names);
  // 102 folders, the root included, and one entry more.
  EXPECT_EQ((*names)->blobs.size(), t.dirs.size() + 1);
  for (const Dir& d : t.dirs) {
    std::optional<std::string_view> blob = (*names)->children_of(id_of(t, d));
    ASSERT_TRUE(blob) << t.name(d);
    std::vector<ChildRecord> children;
    ASSERT_TRUE(read_child_records(*blob, children));
    // Names and sizes are joined as "name=size" and compared in order: files come first, then
    // subfolders. Folder d7 gives a7=7, b=1 and c=2.
    std::vector<std::string> got, want;
    for (const ChildRecord& c : children) got.push_back(std::string(c.name) + "=" + std::to_string(c.size));
    for (const FileNode* f = t.files_begin(d); f != t.files_end(d); ++f) want.push_back(std::string(t.name(*f)) + "=" + std::to_string(f->size));
    for (const Dir* s = t.subdirs_begin(d); s != t.subdirs_end(d); ++s) want.push_back(std::string(t.name(*s)) + "=" + std::to_string(s->size));
    EXPECT_EQ(got, want) << t.name(d);
  }
}

TEST(SaveTree, ATreeOrderedInSeveralPartsGivesEveryRowOnceWithItsParent) {
  // More entries than one part of the stored order takes (at least 65,536).
  std::vector<testing::EntryShape> folders;
  for (int d = 0; d < 1500; ++d) {
    std::vector<testing::EntryShape> files;
    // The size d * 100 + f differs for every file, for example 205 for file f5 in folder d2, so a
    // row that got another file's size would be found.
    for (int f = 0; f < 99; ++f) files.push_back(file("f" + std::to_string(f), d * 100 + f));
    folders.push_back(dir("d" + std::to_string(d), std::move(files)));
  }
  ScanTree t = build_tree("/data", dir("data", std::move(folders)));
  TempDir dir_;
  ASSERT_TRUE(save_tree(t, dir_ / "R_202501051507_5.db"));
  // The ids lie in the same order as the tree's own folders and files, so one index serves both.
  const TreeIds ids = tree_ids(t);
  std::set<Row> want{{stored(ids.dirs[0]), stored(t.root().size), 1, t.root().num_subdir, 0, 0}};
  // Folder 0 is the root and is already in the set. All others are its direct children, hence the
  // fixed parent below.
  for (uint32_t d = 1; d < t.dirs.size(); ++d) {
    const Dir& folder = t.dirs[d];
    want.insert({stored(ids.dirs[d]), stored(folder.size), 1, 0, folder.num_files, stored(ids.dirs[0])});
    // The files of one folder stand next to each other, starting at first_file.
    for (uint32_t f = folder.first_file; f < folder.first_file + folder.num_files; ++f)
      want.insert({stored(ids.files[f]), stored(t.files[f].size), 0, 0, 0, stored(ids.dirs[d])});
  }
  // 150,001 rows, more than twice 65,536. The check also shows that no two expected rows fell
  // together in the set.
  ASSERT_EQ(want.size(), 1 + 1500 * 100u);
  EXPECT_EQ(rows_in(dir_ / "R_202501051507_5.db"), want);
}

TEST(SaveTree, NamesThatAreNotUtf8GiveARowEach) {
  TempDir dir_;
  // One lossy form ("bad\uFFFD") for all three names, but three ids and three rows.
  ScanTree t = build_tree("/x", dir("x", {file("bad\xff", 1), file("bad\xfe", 2), dir("y", {file("bad\xfd", 3)})}));
  ASSERT_TRUE(save_tree(t, dir_ / "f.db"));
  std::set<Row> rows = rows_in(dir_ / "f.db");
  // Two folders, x and y, and three files.
  EXPECT_EQ(rows.size(), 5u);
  // The ids are made from the raw bytes of the path, so each of the three must be found exactly
  // once.
  for (const char* path : {"/x/bad\xff", "/x/bad\xfe", "/x/y/bad\xfd"})
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [&](const Row& r) { return std::get<0>(r) == stored(path_id(path)); }), 1)
        << path;
}

TEST(SaveTree, DepthIsBoundedByMemoryNotTheCallStack) {
  TempDir dir_;
  // A chain of directories far deeper than a recursive walk could go on an 8 MiB stack.
  constexpr uint32_t kDepth = 300000;
  // Filled in by hand: every folder has the same name, and folder i has folder i + 1 as its one
  // child. The last has a count of 0, so its first_subdir, which points past the end, is not
  // followed.
  ScanTree t;
  t.root_path = "/d";
  t.dirs.resize(kDepth);
  const NameRef name = t.add_name("d");
  std::string deepest_path = "/d";
  for (uint32_t i = 0; i < kDepth; ++i) {
    t.dirs[i].name = name;
    t.dirs[i].first_subdir = i + 1;
    t.dirs[i].num_subdir = i + 1 < kDepth ? 1 : 0;
    // Grows to 600,000 bytes, two for each level.
    if (i > 0) deepest_path += "/d";
  }
  ASSERT_TRUE(save_tree(t, dir_ / "deep.db"));
  // Finding the row by the id of its full path shows that the walk built the right path down to
  // the last level.
  Result<SnapshotRow> deepest = read_snapshot_row(dir_ / "deep.db", path_id(deepest_path));
  ASSERT_TRUE(deepest);
  EXPECT_EQ(deepest->sub_folder_count, 0);
  Result<std::vector<SnapshotRow>> below_root = read_snapshot_children(dir_ / "deep.db", path_id("/d"));
  ASSERT_TRUE(below_root);
  // One child and not more, although 299,999 folders lie below the root.
  ASSERT_EQ(below_root->size(), 1u);
  EXPECT_EQ((*below_root)[0].id, stored(path_id("/d/d")));
}

}  // namespace
}  // namespace ovelle
