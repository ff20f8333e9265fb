// A tree's snapshot rows, for benchmarks that write the snapshot table alone to weigh what the
// rest of a save costs.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/tree/scan_tree.h"
#include "core/snapshot/snapshot_reader.h"
#include "core/snapshot/snapshot_stem.h"
#include "core/snapshot/snapshot_writer.h"

namespace ovelle {

/// Every entry's row in the order a depth-first walk meets them.
inline std::vector<SnapshotRowData> walk_rows(const ScanTree& t) {
  std::vector<SnapshotRowData> rows;
  rows.reserve(t.dirs.size() + t.files.size());
  const TreeIds ids = tree_ids(t);
  std::vector<std::pair<uint32_t, uint64_t>> stack{{0, 0}};
  while (!stack.empty()) {
    auto [index, parent] = stack.back();
    stack.pop_back();
    const Dir& d = t.dirs[index];
    const uint64_t id = ids.dirs[index];
    rows.push_back({id, d.size, parent, d.num_subdir, d.num_files, true});
    for (const FileNode* f = t.files_begin(d); f != t.files_end(d); ++f)
      rows.push_back({ids.files[f - t.files.data()], f->size, id});
    for (uint32_t i = 0; i < d.num_subdir; ++i) stack.push_back({d.first_subdir + i, id});
  }
  return rows;
}

}  // namespace ovelle
