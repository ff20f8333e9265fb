// How much of a folder each kind of file takes: size and count per extension.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json_writer.h"
#include "core/base/result.h"
#include "core/tree/scan_tree.h"

namespace ovelle {

/// The type of files without an extension. It has no leading "." and so never collides with
/// an extension.
inline constexpr std::string_view kNoExtension = "no extension";

/// The type of a file named `name`: its extension with the dot, letters A-Z lowered (".jpg"
/// for "IMG.JPG"); ".so" for a versioned shared library ("libz.so.1.3"); kNoExtension when the
/// name has no dot past its first character (".bashrc", "Makefile") or ends in one.
std::string file_type_of(std::string_view name);

/// file_type_of without forming a string: a view of `name`'s own extension or of a constant,
/// or of `scratch` when letters had to be lowered. Valid while `name` and `scratch` are unchanged.
std::string_view file_type_view(std::string_view name, std::string& scratch);

struct FileTypeTotal {
  std::string type;
  uint64_t size = 0;   // bytes of every file of this type below the folder
  uint64_t count = 0;  // files of this type
  double share = 0;    // size / the size of every file counted, 0 when that is 0
};

/// Every file type below `folder` of `tree` at any depth, largest size first; equal sizes by
/// count, then by type. Every hard link counts as a file, as in the listings, so the sizes may
/// add up to more than the folder's size, which counts a file once.
/// Sizes and shares are in `basis`, as far as the tree knows it.
std::vector<FileTypeTotal> count_file_types(const ScanTree& tree, const Dir& folder,
                                            SizeBasis basis = SizeBasis::Apparent);

/// The same for the folder of `tree` at `path_list` (names from the root). A word that names
/// no folder there is a GeneralLogicalErr.
Result<std::vector<FileTypeTotal>> file_types_below(const ScanTree& tree, const std::vector<std::string>& path_list,
                                                    SizeBasis basis = SizeBasis::Apparent);

void write_json(JsonWriter& w, const FileTypeTotal& t);

}  // namespace ovelle
