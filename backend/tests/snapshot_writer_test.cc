#include "core/snapshot_writer.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <set>
#include <tuple>

#include "core/local_time.h"
#include "core/snapshot_file.h"
#include "core/snapshot_folder.h"
#include "scan_tree_builder.h"
#include "test_support.h"

namespace ovelle {
namespace {

namespace fs = std::filesystem;
using testing::build_tree;
using testing::dir;
using testing::file;
using testing::TempDir;

using Row = std::tuple<int64_t, int64_t, int64_t, int64_t, int64_t, int64_t>;

std::set<Row> rows_in(const fs::path& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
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

int64_t stored(uint64_t id) { return static_cast<int64_t>(id); }

/// The rows a tree must give, computed from the tree without the writer's walk.
std::set<Row> expected_rows(const ScanTree& t) {
  std::set<Row> rows;
  rows.insert({stored(t.root().id), stored(t.root().size), 1, t.root().num_subdir, t.root().num_files, 0});
  for (const Dir& d : t.dirs) {
    for (const Dir* s = t.subdirs_begin(d); s != t.subdirs_end(d); ++s)
      rows.insert({stored(s->id), stored(s->size), 1, s->num_subdir, s->num_files, stored(d.id)});
    for (const FileNode* f = t.files_begin(d); f != t.files_end(d); ++f)
      rows.insert({stored(f->id), stored(f->size), 0, 0, 0, stored(d.id)});
  }
  return rows;
}

ScanTree sample_tree() {
  return build_tree("/data", dir("data", {file("a.txt", 10), file("b.bin", 0),
                                          dir("docs", {file("c.pdf", 300), dir("empty")}), dir("pics", {file("d.jpg", 5)})}));
}

std::vector<fs::path> folder_files(const fs::path& folder) {
  std::vector<fs::path> out;
  for (auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename());
  return out;
}

class WriteCurrentTree : public ::testing::Test {
 protected:
  void SetUp() override {
    state_.app_data_dir = home_.path();
    fs::create_directories(snapshot_folder(home_.path()));
  }
  void load(ScanTree t) { state_.current_tree = std::make_unique<const ScanTree>(std::move(t)); }
  fs::path folder() const { return snapshot_folder(home_.path()); }

  TempDir home_;
  ScanState state_;
};

TEST_F(WriteCurrentTree, NoTreeWritesNothing) {
  ASSERT_TRUE(save_snapshot(state_, "C:\\"));
  EXPECT_TRUE(folder_files(folder()).empty());
}

TEST_F(WriteCurrentTree, OneRowPerEntryInAFileNamedLetterStampRootSize) {
  ScanTree t = sample_tree();
  std::set<Row> expected = expected_rows(t);
  load(std::move(t));
  std::string before = format_stamp(local_now());
  ASSERT_TRUE(save_snapshot(state_, "/"));
  std::string after = format_stamp(local_now());

  std::vector<fs::path> files = folder_files(folder());
  ASSERT_EQ(files.size(), 1u);
  std::string name = files[0].string();
  EXPECT_TRUE(name == "R_" + before + "_315.db" || name == "R_" + after + "_315.db") << name;
  EXPECT_EQ(expected.size(), 8u);
  EXPECT_EQ(rows_in(folder() / name), expected);
}

TEST_F(WriteCurrentTree, ATreeOfOnlyTheRootIsOneRow) {
  ScanTree t = build_tree("C:\\", dir("C:\\"));
  uint64_t root_id = t.root().id;
  load(std::move(t));
  ASSERT_TRUE(save_snapshot(state_, "C:\\"));
  std::vector<fs::path> files = folder_files(folder());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].string().substr(0, 2), "C_");
  EXPECT_EQ(rows_in(folder() / files[0]), (std::set<Row>{{stored(root_id), 0, 1, 0, 0, 0}}));
}

TEST_F(WriteCurrentTree, ADiskNameWithoutALetterOpensNothing) {
  load(sample_tree());
  Status empty = save_snapshot(state_, "");
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().text, "Windows disk name is empty");
  Status colon = save_snapshot(state_, ":");
  ASSERT_FALSE(colon);
  EXPECT_EQ(colon.error().kind, ErrorKind::GeneralLogicalErr);
  EXPECT_TRUE(folder_files(folder()).empty());
}

TEST_F(WriteCurrentTree, AMissingSnapshotFolderIsAnSqliteError) {
  load(sample_tree());
  fs::remove(folder());
  Status s = save_snapshot(state_, "/");
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().kind, ErrorKind::SqliteError);
  EXPECT_EQ(s.error().text, "unable to open database file");
}

TEST(SaveTree, SavingAgainIntoTheSameFileUpserts) {
  TempDir dir_;
  fs::path f = dir_ / "R_202501051507_315.db";
  ScanTree first = sample_tree();
  // Same root size, one file moved: the union of both trees, the second tree's values on equal ids.
  ScanTree second = build_tree("/data", dir("data", {file("a.txt", 10), file("b.bin", 0),
                                                    dir("docs", {dir("empty")}), dir("pics", {file("d.jpg", 305)})}));
  ASSERT_TRUE(save_tree(first, f));
  ASSERT_TRUE(save_tree(first, f));
  EXPECT_EQ(rows_in(f), expected_rows(first));

  ASSERT_TRUE(save_tree(second, f));
  std::set<Row> expected = expected_rows(second);
  for (const Row& r : expected_rows(first))
    if (std::none_of(expected.begin(), expected.end(), [&](const Row& e) { return std::get<0>(e) == std::get<0>(r); }))
      expected.insert(r);
  EXPECT_EQ(rows_in(f), expected);
  EXPECT_EQ(expected.size(), 8u) << "c.pdf stays from the first save";
}

TEST(SaveTree, AFailureInMidWriteLeavesNoneOfThatSavesRows) {
  TempDir dir_;
  fs::path f = dir_ / "R_202501051507_315.db";
  ScanTree first = sample_tree();
  ASSERT_TRUE(save_tree(first, f));
  std::set<Row> before = rows_in(f);

  ScanTree second = build_tree("/data", dir("data", {file("a.txt", 11), file("z.txt", 1), dir("pics", {file("d.jpg", 6)})}));
  // A trigger makes one insert of the second save fail, whatever the order rows are written in.
  uint64_t poisoned = second.files[0].id;
  sqlite3* db = nullptr;
  sqlite3_open(f.c_str(), &db);
  std::string trigger = "CREATE TRIGGER boom BEFORE INSERT ON snapshot WHEN NEW.id = " + std::to_string(stored(poisoned)) +
                        " BEGIN SELECT RAISE(ABORT, 'boom'); END";
  ASSERT_EQ(sqlite3_exec(db, trigger.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);

  Status s = save_tree(second, f);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().kind, ErrorKind::SqliteError);
  EXPECT_EQ(s.error().text, "boom");
  EXPECT_EQ(rows_in(f), before);
}

TEST(SaveTree, FilesSharingTheFallbackIdGiveOneRow) {
  TempDir dir_;
  // Two file names that are not UTF-8 share one id; the save must not fail on it.
  ScanTree t = build_tree("/x", dir("x", {file("bad\xff", 1), dir("y", {file("worse\xfe", 2)})}));
  ASSERT_EQ(t.files[0].id, kInvalidPathFileId);
  ASSERT_EQ(t.files[1].id, kInvalidPathFileId);
  ASSERT_TRUE(save_tree(t, dir_ / "f.db"));
  std::set<Row> rows = rows_in(dir_ / "f.db");
  EXPECT_EQ(rows.size(), 3u);
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const Row& r) { return std::get<0>(r) == stored(kInvalidPathFileId); }), 1);
}

TEST(SaveTree, DepthIsBoundedByMemoryNotTheCallStack) {
  TempDir dir_;
  // A chain of directories far deeper than a recursive walk could go on an 8 MiB stack.
  constexpr uint32_t kDepth = 300000;
  ScanTree t;
  t.dirs.resize(kDepth);
  for (uint32_t i = 0; i < kDepth; ++i) {
    t.dirs[i].id = i + 1;
    t.dirs[i].first_subdir = i + 1;
    t.dirs[i].num_subdir = i + 1 < kDepth ? 1 : 0;
  }
  ASSERT_TRUE(save_tree(t, dir_ / "deep.db"));
  Result<SnapshotRow> deepest = read_snapshot_row(dir_ / "deep.db", kDepth);
  ASSERT_TRUE(deepest);
  EXPECT_EQ(deepest->sub_folder_count, 0);
  Result<std::vector<SnapshotRow>> below_root = read_snapshot_children(dir_ / "deep.db", 1);
  ASSERT_TRUE(below_root);
  ASSERT_EQ(below_root->size(), 1u);
  EXPECT_EQ((*below_root)[0].id, 2);
}

}  // namespace
}  // namespace ovelle
