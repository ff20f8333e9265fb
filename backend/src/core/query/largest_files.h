// The largest files below a folder of a tree.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/json_writer.h"
#include "core/base/result.h"
#include "core/tree/scan_tree.h"

namespace ovelle {

/// One of the largest files below a folder.
struct LargestFile {
  std::string path;  // full path, as the scan forms paths
  std::string name;
  uint64_t size = 0;
  FileTime modified = 0;
};

/// The answer is held to this many files, however many are asked for.
inline constexpr size_t kLargestFilesCap = 1000;

/// The `limit` largest files anywhere below `folder` (a directory of `tree` whose full path is
/// `folder_path`), largest first; equal sizes by path, bytewise. Every hard link is a file of its
/// own here, as in the listings. With `type`, only files of that type (file_type_of). Sizes in
/// `basis`, as far as the tree knows it.
std::vector<LargestFile> find_largest_files(const ScanTree& tree, const Dir& folder, const std::string& folder_path,
                                            size_t limit, const std::optional<std::string>& type = std::nullopt,
                                            SizeBasis basis = SizeBasis::Apparent);

/// The same below the folder of `tree` at `path_list` (names from the root), at most `limit`.
/// A word that names no folder there is a GeneralLogicalErr.
Result<std::vector<LargestFile>> largest_files_below(const ScanTree& tree, const std::vector<std::string>& path_list,
                                                     size_t limit, const std::optional<std::string>& type = std::nullopt,
                                                     SizeBasis basis = SizeBasis::Apparent);

void write_json(JsonWriter& w, const LargestFile& f);

}  // namespace ovelle
