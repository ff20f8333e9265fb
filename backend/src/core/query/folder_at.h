// The folder of a tree that a listing's path words name, the one walk every query by words makes.
#pragma once

#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/tree/scan_tree.h"

namespace ovelle {

struct FolderAt {
  const Dir* dir = nullptr;
  std::string path;  // the root's path joined with each word
};

/// The folder of `tree` at `path_list` (names from the root); a word that names no folder there
/// is a GeneralLogicalErr.
Result<FolderAt> folder_at(const ScanTree& tree, const std::vector<std::string>& path_list);

}  // namespace ovelle
