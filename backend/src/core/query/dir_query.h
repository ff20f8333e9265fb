// One directory query on a tree: the path walked word by word, listed plainly or compared.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/snapshot/snapshot_children_cache.h"
#include "core/tree/scan_tree.h"
#include "core/wire/wire_records.h"

namespace ovelle {

/// Lists the directory of `tree` at `path_list` (names from the root), largest first, compared
/// with the snapshot `stem` of the snapshot folder `folder` when `compare` is set, its rows read
/// through `cache`; `options` as ListingOptions says. Sizes are in the basis asked for when
/// the tree (and a compared snapshot) know it, else apparent: the answer's `basis` says which.
/// A snapshot saved with names for another root is refused; below it, a folder the tree no
/// longer has is listed from the snapshot as deleted. An unknown word is a GeneralLogicalErr.
Result<DirListing> query_directory(const ScanTree& tree, const std::filesystem::path& folder,
                                   SnapshotChildrenCache& cache, const std::vector<std::string>& path_list,
                                   bool compare, const std::string& stem, const ListingOptions& options = {});

}  // namespace ovelle
