#pragma once

#include "core/scan_tree.h"
#include "core/wire_records.h"

namespace ovelle {

/// The children of `dir`, at `path`, as views, without comparison, largest first.
DirListing list_children(const ScanTree& tree, const Dir& dir, const std::string& path);

/// Sorts both lists by size, largest first. Stable: entries of equal size keep the order in
/// which they were produced, so a listing does not reshuffle from one query to the next.
void sort_largest_first(DirListing& listing);

}  // namespace ovelle
