// How many entries lie below a folder at any depth: the "items" column and the details' totals,
// where the listings count only direct children.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/json_writer.h"
#include "core/base/result.h"
#include "core/tree/scan_tree.h"

namespace ovelle {

/// A folder's entries at any depth, and each of its subfolders' in the tree's order. Every name
/// of a hard-linked file counts, as in the listings.
struct ItemsBelow {
  struct Subfolder {
    std::string name;
    uint64_t items = 0;
  };
  uint64_t items = 0;  // files and folders below the folder, the folder itself left out
  uint64_t files = 0;  // of which files
  std::vector<Subfolder> subfolders;
};

/// Files and folders below `folder` of `tree`, and of each of its subfolders.
ItemsBelow count_items_below(const ScanTree& tree, const Dir& folder);

/// The same for the folder of `tree` at `path_list` (names from the root); a word that names no
/// folder there is a GeneralLogicalErr.
Result<ItemsBelow> items_below(const ScanTree& tree, const std::vector<std::string>& path_list);

void write_json(JsonWriter& w, const ItemsBelow& items);

}  // namespace ovelle
