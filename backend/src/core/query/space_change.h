#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/json_writer.h"
#include "core/base/result.h"
#include "core/commands/scan_state.h"
#include "core/tree/scan_tree.h"

namespace ovelle {

enum class SpaceChangeKind : uint8_t { Grown, Shrunk, New, Deleted };

/// One entry, or one folder standing for several changes directly inside it, that explains
/// part of the change between two trees.
struct SpaceItem {
  std::string path;
  bool is_dir = false;
  SpaceChangeKind kind = SpaceChangeKind::Grown;
  uint64_t size = 0;       // now; 0 when deleted
  uint64_t prev_size = 0;  // before; 0 when new
  uint64_t merged = 0;     // 0: the entry itself; N >= 2: N changes inside the folder `path`

  int64_t change() const { return static_cast<int64_t>(size - prev_size); }
};

struct SpaceReport {
  std::string root;
  uint64_t size = 0;
  uint64_t prev_size = 0;
  std::vector<SpaceItem> items;  // largest change first, at most the limit
  uint64_t total_items = 0;      // before the limit
  std::array<uint64_t, 4> counts{};  // items by kind, before the limit
};

/// Where the space went between `before` and `now`, both trees of the same root: the rules are
/// those of where_space_went in docs/bridge.md. Every change is counted in exactly one item.
SpaceReport compare_space(const ScanTree& now, const ScanTree& before, size_t limit);

/// where_space_went: the current tree against the named snapshot `stem`. The snapshot is read
/// and rebuilt before the tree lock is taken, so directory queries are held up only for the
/// comparison itself.
Result<SpaceReport> where_space_went(ScanState& state, const std::string& stem, size_t limit);

void write_json(JsonWriter& w, const SpaceReport& r);

}  // namespace ovelle
