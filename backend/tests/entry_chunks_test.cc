/*
 * Packs entries with an EntryChunkEncoder, reads them back with decode_entry_chunk() and checks
 * that nothing is lost, that damaged bytes are refused and where a chunk counts as full. add()
 * gathers entries and take() hands out the finished chunk, after which the same encoder starts
 * another. The damage test builds false headers by hand from varint numbers.
 */
#include "core/snapshot/entry_chunks.h"

#include <gtest/gtest.h>

#include <limits>

namespace ovelle {
namespace {

struct Entry {
  std::string name;
  FileTime created;
  FileTime modified;
  uint64_t usage;
};

std::string pack(const std::vector<Entry>& entries, std::optional<uint32_t> unit) {
  EntryChunkEncoder encoder(unit);
  for (const Entry& e : entries) encoder.add(e.name, e.created, e.modified, e.usage);
  std::string stored;
  encoder.take(stored);
  return stored;
}

// Seven bits go in a byte, lowest first, with the top bit set on all but the last: 300 becomes
// 0xAC 0x02.
std::string varint(uint64_t v) {
  std::string out;
  while (v >= 0x80) {
    out += static_cast<char>((v & 0x7f) | 0x80);
    v >>= 7;
  }
  out += static_cast<char>(v);
  return out;
}

constexpr FileTime kMin = std::numeric_limits<FileTime>::min();
constexpr FileTime kMax = std::numeric_limits<FileTime>::max();

TEST(EntryChunks, EntriesComeBackExactly) {
  struct Case {
    const char* name;
    std::vector<Entry> entries;
    std::optional<uint32_t> unit;
  };
  const Case cases[] = {
      {"no entries", {}, 4096},
      {"names of any bytes", {{"", 0, 0, 0}, {"bad\xff", 1, 2, 0}, {std::string("nul\0in", 6), 3, 3, 5}, {"ü.png", 4, 4, 0}}, 4096},
      {"times far apart and before 1970",
       {{"a", kMax, kMin, 1}, {"b", kMin, kMax, 0}, {"c", -1, 1, 0}, {"d", 1'700'000'000'123'456'789, -5, 7}},
       512},
      {"the largest usage", {{"x", 1, 1, std::numeric_limits<uint64_t>::max()}}, 0},
      {"no disk usage recorded", {{"x", 10, 20, 0}, {"y", 30, 40, 0}}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EntryChunk chunk;
    ASSERT_TRUE(decode_entry_chunk(pack(c.entries, c.unit), chunk));
    EXPECT_EQ(chunk.usage_unit, c.unit);
    ASSERT_EQ(chunk.entries.size(), c.entries.size());
    for (size_t i = 0; i < c.entries.size(); ++i) {
      EXPECT_EQ(chunk.entries[i].name, c.entries[i].name) << i;
      EXPECT_EQ(chunk.entries[i].created, c.entries[i].created) << i;
      EXPECT_EQ(chunk.entries[i].modified, c.entries[i].modified) << i;
      // What counts is whether a unit was given, not its value: a unit of 0 still expects the
      // usage back whole, and only a missing unit expects 0.
      EXPECT_EQ(chunk.entries[i].usage_code, c.unit ? c.entries[i].usage : 0) << i;
    }
  }
}

TEST(EntryChunks, EachTakeStartsANewChunk) {
  EntryChunkEncoder encoder(4096);
  std::string first, second;
  encoder.add("a", 100, 100, 0);
  encoder.take(first);
  EXPECT_TRUE(encoder.empty());
  encoder.add("b", 200, 300, 1);
  encoder.take(second);
  EntryChunk chunk;
  // Decoding the second chunk alone shows that nothing carries over: "a" or its time of 100 would
  // spoil the count or the times below.
  ASSERT_TRUE(decode_entry_chunk(second, chunk));
  ASSERT_EQ(chunk.entries.size(), 1u);
  EXPECT_EQ(chunk.entries[0].name, "b");
  EXPECT_EQ(chunk.entries[0].created, 200);
  EXPECT_EQ(chunk.entries[0].modified, 300);
}

TEST(EntryChunks, DamagedChunksAreRefused) {
  const std::string good = pack({{"alpha", 10, 20, 0}, {"beta", 30, 40, 4097}}, 4096);
  std::string flipped = good;
  flipped[flipped.size() / 2 + 2] ^= 0x55;
  // A header that promises more than any chunk is made of, over a few real bytes.
  const std::string huge = varint(1) + varint(uint64_t{1} << 40) + good.substr(2);
  // The header begins with the entry count, then the size. Here only the count, one byte for two
  // entries, is replaced; the neighbours cut two bytes, which holds while the size in good stays
  // below 128 and fits in one.
  const std::string many = varint(uint64_t{1} << 40) + good.substr(1);
  const std::string dense = varint(1) + varint(kLargestChunk) + good.substr(2);
  const struct {
    const char* name;
    std::string stored;
  } cases[] = {
      {"empty", ""},
      {"cut short", good.substr(0, good.size() - 3)},
      {"a byte changed", flipped},
      {"a size beyond any chunk", huge},
      {"more entries than bytes", many},
      {"a size the packed bytes cannot hold", dense},
      {"bytes after the end", good + "x"},
      {"not packed at all", varint(1) + varint(4) + "abcd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EntryChunk chunk;
    EXPECT_FALSE(decode_entry_chunk(c.stored, chunk));
  }
}

TEST(EntryChunks, AChunkIsFullAtItsEntryCountOrItsNameBytes) {
  EntryChunkEncoder by_count(std::nullopt);
  // Stops one entry short of the limit, so that the single add() after the loop is the one that
  // fills the chunk.
  for (size_t i = 0; i + 1 < kChunkEntries; ++i) by_count.add("n", 0, 0, 0);
  EXPECT_FALSE(by_count.full());
  by_count.add("n", 0, 0, 0);
  EXPECT_TRUE(by_count.full());

  EntryChunkEncoder by_bytes(std::nullopt);
  // One byte short of the limit, so the one-byte name that follows lands exactly on it: full()
  // turns true on reaching the limit, not on passing it.
  by_bytes.add(std::string(kChunkTextBytes - 1, 'x'), 0, 0, 0);
  EXPECT_FALSE(by_bytes.full());
  by_bytes.add("y", 0, 0, 0);
  EXPECT_TRUE(by_bytes.full());
}

}  // namespace
}  // namespace ovelle
