/*
 * Checks that a scanned tree saved as a snapshot can be opened again as the same tree, with names,
 * sizes, times and disk usage intact. Trees are saved under a stem in a temporary snapshot folder,
 * opened into the state's current tree or loaded on their own, and walked side by side with the
 * original. Older file formats, damaged or missing files and a cancelled open are covered too;
 * where an open fails, the tree that was current before must still be there.
 */
#include "core/snapshot/snapshot_tree.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "core/query/dir_listing.h"
#include "core/tree/path_id.h"
#include "core/snapshot/snapshot_folder.h"
#include "core/snapshot/snapshot_writer.h"
#include "core/commands/tree_commands.h"
#include "older_snapshot.h"
#include "scan_tree_builder.h"
#include "test_support.h"

namespace ovelle {
namespace {

namespace fs = std::filesystem;
using testing::build_tree;
using testing::dir;
using testing::file;

// Five folders and six files, among them an empty folder, a file of size zero, a folder two levels
// below the root, a name outside ASCII and one that is not valid UTF-8.
ScanTree timed_tree() {
  ScanTree t = build_tree("/srv/data", dir("data", {file("a.txt", 10), file("zero\xff", 0),
                                                    dir("docs", {file("c.pdf", 300), dir("empty"), dir("deep", {file("x", 1)})}),
                                                    dir("pics", {file("d.jpg", 5), file("ü.png", 7)})}));
  FileTime t0 = 1'700'000'000'000'000'000;
  // The counter gives every entry times of its own, so times swapped between two entries would be
  // noticed. The folders' modified times are negative and must keep their sign.
  for (Dir& d : t.dirs) d.created = t0++, d.modified = -(t0++);
  for (FileNode& f : t.files) f.created = t0++, f.modified = t0++;
  // "zero\xff" is not UTF-8: it must come back with the same bytes and so the same id.
  t.scan_finished = 1'700'000'999'000'000'001;
  return t;
}

/// Both trees hold the same entries under the same names, with the same figures, level by level.
void expect_same_tree(const ScanTree& a, const ScanTree& b) {
  // Walks both trees from the root with its own list of pairs. Folders are matched by name,
  // because the two trees may store the same entries in a different order.
  EXPECT_EQ(a.root_path, b.root_path);
  EXPECT_EQ(a.scan_finished, b.scan_finished);
  // An ASSERT in this helper ends the helper, not the test that called it.
  ASSERT_EQ(a.dirs.size(), b.dirs.size());
  ASSERT_EQ(a.files.size(), b.files.size());
  struct Pair {
    const Dir* x;
    const Dir* y;
    std::string path;
  };
  // The path goes along with each pair because list_children needs it for the folder it lists.
  std::vector<Pair> todo{{&a.root(), &b.root(), a.root_id_path()}};
  while (!todo.empty()) {
    auto [x, y, path] = todo.back();
    todo.pop_back();
    SCOPED_TRACE(std::string(a.name(*x)));
    EXPECT_EQ(a.name(*x), b.name(*y));
    EXPECT_EQ(x->size, y->size);
    EXPECT_EQ(x->created, y->created);
    EXPECT_EQ(x->modified, y->modified);
    ASSERT_EQ(x->num_files, y->num_files);
    // With equal counts, finding each subfolder of the first tree in the second also shows that
    // the second has none to spare.
    ASSERT_EQ(x->num_subdir, y->num_subdir);
    // Listings are compared as the explorer sees them: largest first, names and times.
    DirListing lx = list_children(a, *x, path), ly = list_children(b, *y, path);
    ASSERT_EQ(to_json(lx), to_json(ly));
    for (uint32_t i = 0; i < x->num_subdir; ++i) {
      const Dir* sx = a.subdirs_begin(*x) + i;
      // Looked up by name, not by the index i, as the position may differ in the other tree.
      const Dir* sy = b.find_subdir(*y, a.name(*sx));
      ASSERT_NE(sy, nullptr);
      todo.push_back({sx, sy, join_path(path, a.name(*sx))});
    }
  }
}

// Gives each test an app data folder of its own with the snapshot folder already in place. state_
// plays the running program: a successful open_snapshot replaces its current_tree.
class SnapshotTree : public ::testing::Test {
 protected:
  void SetUp() override {
    state_.app_data_dir = home_.path();
    fs::create_directories(snapshot_folder(home_.path()));
  }
  fs::path stem_file(const std::string& stem) { return snapshot_file_path(snapshot_folder(home_.path()), stem); }
  // Runs SQL straight on the file of a stem, past the writer. sqlite3_open creates a missing file,
  // so this can also build a snapshot from nothing.
  void exec(const std::string& stem, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(stem_file(stem).c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }

  testing::TempDir home_;
  ScanState state_;
};

TEST_F(SnapshotTree, SavedTreeComesBackWhole) {
  ScanTree saved = timed_tree();
  // The third argument comes back as saved_for and is kept apart from the root path, which is
  // /srv/data here.
  ASSERT_TRUE(save_tree(saved, stem_file("s_202401020304_322"), "/srv/"));

  Result<std::optional<SnapshotInfo>> info = read_snapshot_info(stem_file("s_202401020304_322"));
  ASSERT_TRUE(info && *info);
  EXPECT_EQ((*info)->format_version, kSnapshotFormatVersion);
  EXPECT_EQ((*info)->root_path, "/srv/data");
  EXPECT_EQ((*info)->saved_for, "/srv/");
  EXPECT_EQ((*info)->scan_finished, saved.scan_finished);
  // Five folders, the root included, and six files: 11.
  EXPECT_EQ((*info)->entry_count, saved.dirs.size() + saved.files.size());

  Result<DirView> root = open_snapshot(state_, "s_202401020304_322");
  ASSERT_TRUE(root) << root.error().text;
  // The view that the open returns must equal one made from the tree before it was saved.
  EXPECT_EQ(to_json(*root), to_json(to_dir_view(saved, saved.root(), saved.root_id_path())));
  expect_same_tree(saved, *state_.current_tree);
}

// Saves one tree in formats 3, 2 and 1, then checks that all three open as the same tree. Formats
// 2 and 3 must also keep the disk usage and give the same answer when a later scan is compared
// with them.
TEST_F(SnapshotTree, FilesOfEveryFormatOpenAndCompareAlike) {
  ScanTree saved = timed_tree();
  saved.usage_unit = 4096;
  // The five folders get 4096, 8192 and so on up to 20480. The values are not sums of their
  // contents; being distinct, they show if two are swapped.
  for (size_t i = 0; i < saved.dirs.size(); ++i) saved.dirs[i].usage = 4096 * (i + 1);
  saved.files[0].usage_kind = static_cast<uint64_t>(UsageKind::Nothing);
  saved.files[1].usage_kind = static_cast<uint64_t>(UsageKind::Listed);
  // The pair begins with 1, the index of the file marked as Listed above, and carries its usage.
  saved.listed_usage.push_back({1, 12288});
  const struct {
    std::string stem;
    int format;
  } files[] = {{"n_202401020304_322", 3}, {"o_202401020304_322", 2}, {"p_202401020304_322", 1}};
  ASSERT_TRUE(save_tree(saved, stem_file(files[0].stem)));
  ASSERT_TRUE(testing::save_older_snapshot(saved, stem_file(files[1].stem)));
  // The last argument leaves out the usage, which makes this the file of format 1.
  ASSERT_TRUE(testing::save_older_snapshot(saved, stem_file(files[2].stem), false));

  // Against the saved tree a.txt has grown from 10 to 11, and docs, ü.png and the file with the
  // invalid name are gone.
  ScanTree current = build_tree("/srv/data", dir("data", {file("a.txt", 11), dir("pics", {file("d.jpg", 5)})}));
  current.usage_unit = 4096;
  ListingOptions disk;
  disk.usage = SizeBasis::Disk;
  std::string compared[2];
  for (const auto& f : files) {
    SCOPED_TRACE(f.stem);
    Result<std::optional<SnapshotInfo>> info = read_snapshot_info(stem_file(f.stem));
    ASSERT_TRUE(info && *info);
    EXPECT_EQ((*info)->format_version, f.format);
    Result<std::unique_ptr<ScanTree>> opened = load_snapshot_tree(snapshot_folder(home_.path()), f.stem, "");
    ASSERT_TRUE(opened) << opened.error().text;
    const ScanTree& t = **opened;
    expect_same_tree(saved, t);
    ASSERT_EQ(t.has_usage, f.format > 1);
    if (t.has_usage) {
      EXPECT_EQ(t.usage_unit, 4096u);
      EXPECT_EQ(t.root().usage, saved.root().usage);
      std::vector<uint64_t> usages, want;
      for (const Dir& d : t.dirs) usages.push_back(d.usage);
      for (const Dir& d : saved.dirs) want.push_back(d.usage);
      for (const FileNode& file : t.files) usages.push_back(t.usage(file));
      for (const FileNode& file : saved.files) want.push_back(saved.usage(file));
      // Sorted on both sides because the entries may be stored in another order after loading.
      std::sort(usages.begin(), usages.end());
      std::sort(want.begin(), want.end());
      EXPECT_EQ(usages, want);
    }
    // Compared with a later scan, a file of format 2 answers exactly as one of format 3.
    if (f.format == 1) continue;
    state_.current_tree = std::make_unique<const ScanTree>(current);
    Result<DirListing> root = list_directory(state_, {}, true, f.stem, disk);
    ASSERT_TRUE(root) << root.error().text;
    // The current tree has no docs folder, so this listing has to draw on the snapshot.
    Result<DirListing> docs = list_directory(state_, {"docs"}, true, f.stem);
    ASSERT_TRUE(docs) << docs.error().text;
    // Format 2 fills slot 0 and format 3 slot 1. Format 1 has left the loop pass above; here it
    // would index slot -1.
    compared[f.format - 2] = to_json(*root) + to_json(*docs);
  }
  EXPECT_EQ(compared[0], compared[1]);
}

// The files are compared through the trees they hold, not byte by byte.
TEST_F(SnapshotTree, ReopenedTreeSavesTheSameFile) {
  ScanTree saved = timed_tree();
  ASSERT_TRUE(save_tree(saved, stem_file("s_202401020304_322"), "/srv/"));
  ASSERT_TRUE(open_snapshot(state_, "s_202401020304_322"));
  ASSERT_TRUE(save_tree(*state_.current_tree, stem_file("s_202401020305_322"), "/srv/"));
  Result<std::unique_ptr<ScanTree>> again = load_snapshot_tree(snapshot_folder(home_.path()), "s_202401020305_322", "");
  ASSERT_TRUE(again);
  expect_same_tree(saved, **again);
}

TEST_F(SnapshotTree, RefusalsKeepTheCurrentTree) {
  ASSERT_TRUE(save_tree(timed_tree(), stem_file("n_202401020304_322")));
  // This file has neither an info table nor names, just the rows of sizes and counts.
  exec("old_202401020304_1",
       "CREATE TABLE snapshot (id INTEGER PRIMARY KEY, size INTEGER NOT NULL, dir_flag INTEGER NOT NULL, "
       "sub_folder_count INTEGER DEFAULT 0, sub_file_count INTEGER DEFAULT 0, parent_id INTEGER);"
       "INSERT INTO snapshot VALUES (5, 1, 1, 0, 0, 0);");
  ASSERT_TRUE(save_tree(timed_tree(), stem_file("new_202401020304_322")));
  // One above the format that save_tree writes, which is 3. If that format is raised, this number
  // and the message below must follow.
  exec("new_202401020304_322", "UPDATE snapshot_info SET format_version = 4");
  ASSERT_TRUE(save_tree(timed_tree(), stem_file("bad_202401020304_322")));
  // Two bytes take the place of the stored entries: the file remains a valid database, but its
  // contents cannot be decoded.
  exec("bad_202401020304_322", "UPDATE entry_chunks SET data = x'0102'");

  // The root /keep tells this tree from the snapshots, whose root is /srv/data.
  ScanTree current = build_tree("/keep", dir("keep", {file("k", 1)}));
  state_.current_tree = std::make_unique<const ScanTree>(current);
  struct Case {
    std::string stem;
    ErrorKind kind;
    std::string text;
  };
  const Case cases[] = {
      {"old_202401020304_1", ErrorKind::GeneralLogicalErr,
       "The snapshot old_202401020304_1 was saved without names, so it cannot be opened as a tree; it can still be "
       "compared with"},
      {"new_202401020304_322", ErrorKind::GeneralLogicalErr,
       "The snapshot new_202401020304_322 was saved by a newer version of Ovelle (format 4)"},
      {"bad_202401020304_322", ErrorKind::SqliteError, ""},
      {"missing_202401020304_1", ErrorKind::SqliteError, ""},
      {"../n_202401020304_322", ErrorKind::GeneralLogicalErr,
       "The snapshot name ../n_202401020304_322 is not a file name in the snapshot folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stem);
    Result<DirView> r = open_snapshot(state_, c.stem);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, c.kind);
    // An empty text means that the case checks the kind of error alone.
    if (!c.text.empty()) {
      EXPECT_EQ(r.error().text, c.text);
    }
    EXPECT_EQ(state_.current_tree->root_path, "/keep");
  }
  // SQLite creates a missing file unless told otherwise, so a failed open must not leave an empty
  // one under this name.
  EXPECT_FALSE(fs::exists(stem_file("missing_202401020304_1")));
}

TEST_F(SnapshotTree, CancelStopsAnOpenStartedBeforeIt) {
  ASSERT_TRUE(save_tree(timed_tree(), stem_file("s_202401020304_322")));
  state_.current_tree = std::make_unique<const ScanTree>(build_tree("/keep", dir("keep", {file("k", 1)})));

  // cancel_scan arriving while the file is read.
  Result<DirView> stopped = open_snapshot(state_, "s_202401020304_322", [] { return true; });
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error().kind, ErrorKind::CustomError);
  EXPECT_EQ(stopped.error().text, "Scan cancelled");
  EXPECT_EQ(state_.current_tree->root_path, "/keep");

  // One that came before does not stop a later open.
  state_.scan_cancel.cancel();
  // Succeeds only if the cancel made before it is forgotten or passed over when an open starts.
  ASSERT_TRUE(open_snapshot(state_, "s_202401020304_322"));
  EXPECT_EQ(state_.current_tree->root_path, "/srv/data");
}

}  // namespace
}  // namespace ovelle
