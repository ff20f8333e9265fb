/*
 * Packs child records into one byte string and reads them back, checking that no field changes,
 * that the byte layout stays fixed and that damaged input is refused. Appending extends the same
 * string, so several records lie back to back and the reader has to find each boundary from the
 * lengths stored within.
 */
#include "core/tree/child_records.h"

#include <gtest/gtest.h>

#include <limits>

namespace ovelle {
namespace {

TEST(ChildRecords, RoundTripKeepsEveryField) {
  const std::string long_name(300, 'x');  // outlives the records, which only view it
  // The values sit on edges: ids with the top bit set, the extremes of both 64-bit ranges, a name
  // with a NUL inside, and sizes 127 and 128, where the short form grows from one byte to two.
  const ChildRecord cases[] = {
      {.is_dir = false, .id = 0, .size = 0, .created = 0, .modified = 0, .name = ""},
      {.is_dir = true, .id = ~uint64_t{0}, .size = std::numeric_limits<uint64_t>::max(), .created = -1,
       .modified = std::numeric_limits<int64_t>::min(), .name = "über größe"},
      {.is_dir = false, .id = uint64_t{1} << 63, .size = 127, .created = 1'700'000'000'123'456'789,
       .modified = 1'700'000'001'000'000'000, .name = std::string_view("a\0b", 3)},
      {.is_dir = true, .id = 42, .size = 128, .created = 5, .modified = 6, .name = long_name},
  };
  std::string blob;
  for (const ChildRecord& r : cases) append_child_record(blob, r);
  std::vector<ChildRecord> back;
  ASSERT_TRUE(read_child_records(blob, back));
  ASSERT_EQ(back.size(), std::size(cases));
  for (size_t i = 0; i < back.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back[i].is_dir, cases[i].is_dir);
    EXPECT_EQ(back[i].id, cases[i].id);
    EXPECT_EQ(back[i].size, cases[i].size);
    EXPECT_EQ(back[i].created, cases[i].created);
    EXPECT_EQ(back[i].modified, cases[i].modified);
    EXPECT_EQ(back[i].name, cases[i].name);
  }
}

TEST(ChildRecords, LayoutIsLittleEndianWithShortSizes) {
  std::string blob;
  append_child_record(blob, {.is_dir = true, .id = 0x0102030405060708, .size = 300, .created = 1, .modified = 2, .name = "ab"});
  // Size 300 is 2 * 128 + 44, so the low seven bits come first as 44 + 128 = 0xac, then 0x02. The
  // length is spelled out because the text holds NUL bytes.
  const std::string expected("\x01"
                             "\x08\x07\x06\x05\x04\x03\x02\x01"
                             "\xac\x02"
                             "\x01\0\0\0\0\0\0\0"
                             "\x02\0\0\0\0\0\0\0"
                             "\x02"
                             "ab",
                             1 + 8 + 2 + 8 + 8 + 1 + 2);
  EXPECT_EQ(blob, expected);
}

TEST(ChildRecords, DamagedBlobsAreRefused) {
  std::string good;
  append_child_record(good, {.id = 7, .size = 9, .name = "name"});
  std::vector<ChildRecord> out;
  // Cutting starts at 1, since an empty blob is valid and holds no records.
  for (size_t cut = 1; cut < good.size(); ++cut) {
    SCOPED_TRACE(cut);
    EXPECT_FALSE(read_child_records(std::string_view(good).substr(0, cut), out));
  }
  std::string unknown_kind = good;
  // The first byte is the kind, and 2 is neither file (0) nor folder (1).
  unknown_kind[0] = 2;
  EXPECT_FALSE(read_child_records(unknown_kind, out));
  EXPECT_TRUE(read_child_records("", out));
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace ovelle
