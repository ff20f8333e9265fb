// Where the space went between two trees of the same root, every change counted in one item.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json_writer.h"
#include "core/tree/scan_tree.h"

namespace ovelle {

enum class SpaceChangeKind : uint8_t { Grown, Shrunk, New, Deleted };

/// "grown", "shrunk", "new" or "deleted": the kind as answers and tables name it.
std::string_view space_change_kind_name(SpaceChangeKind kind);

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

void write_json(JsonWriter& w, const SpaceReport& r);

}  // namespace ovelle
