/*
 * Checks the snapshot file format from both sides: rows go in through SnapshotFileWriter and come
 * back through the read functions, while plain SQL looks at the same file independently. The SQL
 * helper also builds files with a wrong shape, to fix the error texts a reader must give. Rows
 * count only after commit, and writing to an existing file merges into it. The last test covers
 * the names of the side files that SQLite keeps next to a database.
 */
#include "core/snapshot/snapshot_reader.h"
#include "core/snapshot/snapshot_stem.h"
#include "core/snapshot/snapshot_writer.h"
#include "core/snapshot/snapshot_folder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "test_support.h"

namespace ovelle {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_file;

/// Runs SQL on a file outside the code under test, to build odd files and to look inside.
std::string sql_text(const fs::path& file, const std::string& sql) {
  // Opening creates a missing file, which is how the odd databases below come into being.
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  std::string out;
  sqlite3_exec(
      db, sql.c_str(),
      [](void* o, int n, char** v, char**) {
        auto& s = *static_cast<std::string*>(o);
        // Called once per row. Columns are joined with "|" and rows with a line break, so the rows
        // (1, 30) and (2, 10) give "1|30\n2|10". A null pointer stands for SQL NULL and is written
        // out as that word.
        for (int i = 0; i < n; ++i) s += std::string(i ? "|" : (s.empty() ? "" : "\n")) + (v[i] ? v[i] : "NULL");
        return 0;
      },
      &out, nullptr);
  sqlite3_close(db);
  return out;
}

// Writes the rows and commits them; the writer is destroyed on return, so the file can then be
// opened by others. A failed ASSERT leaves just this function, and the calling test carries on.
void write_rows(const fs::path& file, std::initializer_list<SnapshotRowData> rows) {
  Result<SnapshotFileWriter> w = SnapshotFileWriter::open(file);
  ASSERT_TRUE(w) << w.error().text;
  for (const SnapshotRowData& r : rows) ASSERT_TRUE(w->insert(r));
  ASSERT_TRUE(w->commit());
}

// The top bit is set, so the 64 bits read as a signed number are -9223372036854775807.
constexpr uint64_t kHighId = 0x8000000000000001ull;  // stored negative

TEST(SnapshotFile, PathIsTheStemWithDbInsideTheSnapshotFolder) {
  EXPECT_EQ(snapshot_file_path(snapshot_folder("/data/app"), "C_202501051507_1234"),
            fs::path("/data/app/tempsnapshot/C_202501051507_1234.db"));
}

// Pins the layout as text, so that a changed type, default or column order shows up, and files
// already on disk stay readable.
TEST(SnapshotFile, TableAndSettingsAreExactlyTheFormat) {
  TempDir dir;
  fs::path file = dir / "R_202501051507_10.db";
  write_rows(file, {{.id = 7, .size = 10, .parent_id = 0, .sub_folder_count = 1, .dir_flag = true}});
  // The snapshot table comes first and as it always was; the info record sits beside it, and
  // the names only once some are written.
  EXPECT_EQ(sql_text(file, "SELECT type, name FROM sqlite_master"), "table|snapshot\ntable|snapshot_info");
  EXPECT_EQ(sql_text(file, "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info('snapshot')"),
            "id|INTEGER|0|NULL|1\n"
            "size|INTEGER|1|NULL|0\n"
            "dir_flag|INTEGER|1|NULL|0\n"
            "sub_folder_count|INTEGER|0|0|0\n"
            "sub_file_count|INTEGER|0|0|0\n"
            "parent_id|INTEGER|0|NULL|0");
  EXPECT_EQ(sql_text(file, "PRAGMA journal_mode"), "wal");
  // The columns come in table order, not in the order of the row struct: id 7, size 10, dir_flag
  // 1, one sub folder, no sub files, parent 0.
  EXPECT_EQ(sql_text(file, "SELECT * FROM snapshot"), "7|10|1|1|0|0");
}

// SQLite integers are signed, while ids are unsigned 64-bit values. The two rows name each other
// as parent, so the high id is tried both as a row's own id and as the parent searched for.
TEST(SnapshotFile, IdsKeepTheirBitPatternBothWays) {
  TempDir dir;
  fs::path file = dir / "f.db";
  write_rows(file, {{.id = kHighId, .size = 5, .parent_id = 3},
                    {.id = 3, .size = 5, .parent_id = kHighId, .sub_file_count = 1, .dir_flag = true}});
  EXPECT_EQ(sql_text(file, "SELECT id FROM snapshot WHERE size = 5 AND dir_flag = 0"), "-9223372036854775807");

  Result<SnapshotRow> row = read_snapshot_row(file, kHighId);
  ASSERT_TRUE(row) << row.error().text;
  // The reader hands back the signed form, so callers have to cast before comparing it with an
  // unsigned id.
  EXPECT_EQ(row->id, static_cast<int64_t>(kHighId));
  EXPECT_FALSE(row->dir_flag);

  Result<std::vector<SnapshotRow>> children = read_snapshot_children(file, kHighId);
  ASSERT_TRUE(children);
  ASSERT_EQ(children->size(), 1u);
  EXPECT_EQ((*children)[0].id, 3);
  EXPECT_TRUE((*children)[0].dir_flag);
  EXPECT_EQ((*children)[0].sub_file_count, 1);
}

// Parent 99 is not in the file either. Asking for children of an unknown id gives an empty list,
// whereas asking for an unknown row is an error, as the next test shows.
TEST(SnapshotFile, ChildrenOfAParentWithNoneIsAnEmptyList) {
  TempDir dir;
  fs::path file = dir / "f.db";
  write_rows(file, {{.id = 1, .size = 0, .parent_id = 0, .dir_flag = true}});
  Result<std::vector<SnapshotRow>> children = read_snapshot_children(file, 99);
  ASSERT_TRUE(children);
  EXPECT_TRUE(children->empty());
}

TEST(SnapshotFile, ReadingFailuresAreSqliteErrorsAndCreateNothing) {
  TempDir dir;
  write_file(dir / "empty.db");
  write_file(dir / "text.db", "this is not a database, only some text that is long enough to have a header");
  // The size column has no declared type, so SQLite keeps the text 'big' as it is. Columns are
  // counted from 0, which makes size index 1 in the expected message.
  sql_text(dir / "oddtypes.db",
           "CREATE TABLE snapshot (id INTEGER PRIMARY KEY, size, dir_flag, sub_folder_count, sub_file_count, parent_id);"
           "INSERT INTO snapshot VALUES (1, 'big', 1, 0, 0, 0);");
  // With two columns the valid indexes are 0 and 1, so the first one found missing is 2.
  sql_text(dir / "narrow.db", "CREATE TABLE snapshot (id INTEGER PRIMARY KEY, parent_id); INSERT INTO snapshot VALUES (1, 0);");
  write_rows(dir / "ok.db", {{.id = 1, .size = 0, .parent_id = 0, .dir_flag = true}});

  struct Case {
    const char* file;
    uint64_t id;
    const char* message;
  } cases[] = {
      {"missing.db", 1, "unable to open database file"},
      {"empty.db", 1, "no such table: snapshot"},
      {"text.db", 1, "file is not a database"},
      {"oddtypes.db", 1, "Invalid column type Text at index: 1, name: size"},
      {"narrow.db", 1, "Invalid column index: 2"},
      {"ok.db", 2, "Query returned no rows"},
  };
  for (const Case& c : cases) {
    Result<SnapshotRow> row = read_snapshot_row(dir / c.file, c.id);
    ASSERT_FALSE(row) << c.file;
    EXPECT_EQ(row.error().kind, ErrorKind::SqliteError) << c.file;
    EXPECT_EQ(row.error().text, c.message) << c.file;
  }
  Result<std::vector<SnapshotRow>> children = read_snapshot_children(dir / "missing.db", 0);
  ASSERT_FALSE(children);
  EXPECT_EQ(children.error().text, "unable to open database file");
  // Opening a database for writing would create it; a read must not leave an empty file behind
  // that later passes for a snapshot.
  EXPECT_FALSE(fs::exists(dir / "missing.db"));
}

// The inner block destroys the writer without a commit before the file is looked at. Row 1 must
// keep its size of 10 and row 2 must not appear.
TEST(SnapshotFile, AnUncommittedWriterLeavesNoneOfItsRows) {
  TempDir dir;
  fs::path file = dir / "f.db";
  write_rows(file, {{.id = 1, .size = 10, .parent_id = 0, .dir_flag = true}});
  {
    Result<SnapshotFileWriter> w = SnapshotFileWriter::open(file);
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->insert({.id = 1, .size = 20, .parent_id = 0, .dir_flag = true}));
    ASSERT_TRUE(w->insert({.id = 2, .size = 20, .parent_id = 1}));
  }
  EXPECT_EQ(sql_text(file, "SELECT id, size FROM snapshot"), "1|10");
}

// Row 1 is in both writes and takes the new size, row 2 stays from the first, row 3 is added. Old
// rows are not cleared, so a writer that wants just its own rows needs a new file.
TEST(SnapshotFile, WritingAgainUpsertsAndKeepsOtherRows) {
  TempDir dir;
  fs::path file = dir / "f.db";
  write_rows(file, {{.id = 1, .size = 10, .parent_id = 0, .dir_flag = true}, {.id = 2, .size = 10, .parent_id = 1}});
  write_rows(file, {{.id = 1, .size = 30, .parent_id = 0, .dir_flag = true}, {.id = 3, .size = 30, .parent_id = 1}});
  EXPECT_EQ(sql_text(file, "SELECT id, size FROM snapshot ORDER BY id"), "1|30\n2|10\n3|30");
}

// A companion needs ".db" before the suffix and something before ".db", which is why
// "C_202501051507_1234-wal" and ".db-wal" fail.
TEST(SnapshotFile, CompanionsAreTheThreeSqliteSideFiles) {
  struct Case {
    const char* name;
    bool companion;
  } cases[] = {
      {"C_202501051507_1234.db-wal", true},  {"C_202501051507_1234.db-shm", true},
      {"C_202501051507_1234.db-journal", true}, {"C_202501051507_1234.db", false},
      {"C_202501051507_1234.txt", false},    {"C_202501051507_1234-wal", false},
      {".db-wal", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_companion_of_snapshot(c.name), c.companion) << c.name;
  // The paths are worked out from the name alone, in this fixed order, whether or not the files
  // exist.
  std::vector<fs::path> companions = snapshot_companions("/s/C_1_2.db");
  EXPECT_EQ(companions, (std::vector<fs::path>{"/s/C_1_2.db-wal", "/s/C_1_2.db-shm", "/s/C_1_2.db-journal"}));
}

}  // namespace
}  // namespace ovelle
