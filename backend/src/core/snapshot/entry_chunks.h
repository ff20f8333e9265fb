// The names, times and disk usage of a snapshot's entries in tree order, packed column by
// column and compressed in chunks: the entry_chunks table (format 3).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/tree/scan_tree.h"

namespace ovelle {

/// What a chunk keeps of one entry. Ids, sizes, kinds and counts are left to the snapshot
/// table, which has them already; the reader forms each id again from the path.
struct EntryDetail {
  std::string_view name;  // into the chunk's text
  FileTime created = 0;
  FileTime modified = 0;
  /// 0: a file that takes its size in whole blocks; otherwise the bytes on disk plus one.
  /// Always 0 where the chunk records no disk usage.
  uint64_t usage_code = 0;
};

/// Entries of a chunk and the most bytes it unpacks to: a damaged count is refused before
/// anything is sized by it. A chunk is a few times the compressor's 32 KiB window, so larger
/// ones would pack no better and only hold more memory while they are made.
inline constexpr size_t kChunkEntries = 16384;
inline constexpr size_t kChunkTextBytes = 256 << 10;
inline constexpr uint64_t kLargestChunk = 64 << 20;

/// Packs entries one after the other; take() compresses those added since the last take().
class EntryChunkEncoder {
 public:
  /// `usage_unit`: the tree's block unit when it knows its disk usage; nothing otherwise.
  explicit EntryChunkEncoder(std::optional<uint32_t> usage_unit) : usage_unit_(usage_unit) {}
  void add(std::string_view name, FileTime created, FileTime modified, uint64_t usage_code);
  /// True once the chunk is as large as a chunk is made.
  bool full() const { return count_ >= kChunkEntries || names_.size() >= kChunkTextBytes; }
  bool empty() const { return count_ == 0; }
  /// The chunk's stored bytes (replacing `out`); the encoder starts a new chunk.
  void take(std::string& out);

 private:
  std::optional<uint32_t> usage_unit_;
  size_t count_ = 0;
  uint64_t last_created_ = 0;
  std::string lengths_, names_, created_, modified_, usage_, text_;
};

/// One chunk read back.
struct EntryChunk {
  std::optional<uint32_t> usage_unit;
  std::string text;  // the unpacked bytes the names point into
  std::vector<EntryDetail> entries;
};

/// Reads a stored chunk into `out`. False when the bytes are damaged: a count or a length that
/// the chunk cannot hold, a compressed stream that does not unpack to what it says.
bool decode_entry_chunk(std::string_view stored, EntryChunk& out);

}  // namespace ovelle
