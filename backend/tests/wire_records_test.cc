/*
 * Pins the JSON text of directory and file records character for character, so a moved or renamed
 * key fails here even if a JSON parser would not mind. Records are either built from a small tree
 * or filled in by hand, then passed to to_json.
 */
#include "core/wire/wire_records.h"

#include <gtest/gtest.h>

#include "core/tree/path_id.h"

namespace ovelle {
namespace {

TEST(WireRecords, DirViewKeysInOrderAndNoDiffWithoutComparison) {
  ScanTree tree;
  Dir root;
  root.name = tree.add_name("data");
  root.size = 10;
  root.num_files = 2;
  root.num_subdir = 1;
  // Splits into 1700000000 whole seconds and a remainder of 123456789 nanoseconds.
  root.created = 1'700'000'000'123'456'789;
  root.modified = -5;  // before 1970: written as the epoch
  tree.dirs.push_back(root);
  // The id is the path's, unsigned in decimal text.
  EXPECT_EQ(to_json(to_dir_view(tree, tree.root(), "/srv/data")),
            R"({"meta":{"size":10,"num_files":2,"num_subdir":1,)"
            R"("created":{"secs_since_epoch":1700000000,"nanos_since_epoch":123456789},)"
            R"("modified":{"secs_since_epoch":0,"nanos_since_epoch":0}},"name":"data","id":")" +
                std::to_string(path_id("/srv/data")) + R"("})");
}

TEST(WireRecords, DiffSitsBetweenCountsAndTimes) {
  FileView f;
  // The quote inside the name must come out escaped, as a\"b.
  f.name = "a\"b";
  f.id = "-3";
  f.size = 4;
  f.diff = FileDiff{true, false, 0};
  EXPECT_EQ(to_json(f),
            R"({"meta":{"size":4,"diff":{"new_file_flag":true,"deleted_file_flag":false,"previous_size":0},)"
            R"("created":{"secs_since_epoch":0,"nanos_since_epoch":0},"modified":{"secs_since_epoch":0,"nanos_since_epoch":0}},)"
            R"("name":"a\"b","id":"-3"})");
  // Fields left unset are written as zeros, and only the stretch around the diff is searched for.
  DirView d;
  d.diff = DirDiff{false, true, 7, 1, 2};
  EXPECT_NE(to_json(d).find(R"("num_subdir":0,"diff":{"new_dir_flag":false,"deleted_dir_flag":true,"previous_size":7,"prev_num_files":1,"prev_num_subdir":2},"created")"),
            std::string::npos);
}

}  // namespace
}  // namespace ovelle
