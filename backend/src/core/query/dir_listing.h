// A directory's children as views, largest first, and the cut to the largest few.
#pragma once

#include "core/tree/scan_tree.h"
#include "core/wire/wire_records.h"

namespace ovelle {

/// The children of `dir`, at `path`, as views, without comparison, largest first by their size
/// in `basis`; folders where a mount begins carry it with `mounts`.
DirListing list_children(const ScanTree& tree, const Dir& dir, const std::string& path,
                         SizeBasis basis = SizeBasis::Apparent, bool mounts = false);

/// As list_children cut to the `n` largest by keep_largest, but without building the views of
/// the others: for a folder of 100,000 files that is most of the work.
DirListing list_largest_children(const ScanTree& tree, const Dir& dir, const std::string& path, size_t n,
                                 SizeBasis basis = SizeBasis::Apparent, bool mounts = false);

/// Sorts both lists by size, largest first. Stable: entries of equal size keep the order in
/// which they were produced, so a listing does not reshuffle from one query to the next.
void sort_largest_first(DirListing& listing);

}  // namespace ovelle
