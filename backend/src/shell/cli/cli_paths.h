#pragma once

#include <string>
#include <vector>

namespace ovelle::cli {

/// A path typed on the command line, spelled the way scans form paths, so that the ids of a
/// scan from here match those of earlier scans of the same place: made absolute against `cwd`,
/// "." and ".." resolved as text (links are not followed), repeated and trailing separators
/// dropped. A mount point that the disk list names (`disk_names`, each with its trailing
/// separator) takes that name, as the page scans a disk.
std::string scan_path_for(const std::string& typed, const std::string& cwd, const std::vector<std::string>& disk_names);

}  // namespace ovelle::cli
