/*
 * Turns a typed path into the one spelling scans use, working on the text alone.
 */
#include "shell/cli/cli_paths.h"

#include <algorithm>
#include <filesystem>

#include "core/base/host_path.h"

namespace ovelle::cli {

std::string scan_path_for(const std::string& typed, const std::string& cwd, const std::vector<std::string>& disk_names) {
  std::filesystem::path p = path_from_text(typed);
  if (p.is_relative()) p = path_from_text(cwd) / p;
  std::string text = native_text(p.lexically_normal());
  const size_t root = root_prefix_length(text) + 1;  // "/" or "C:\" keeps its separator
  while (text.size() > root && is_path_separator(text.back())) text.pop_back();
  // Only a root still ends in a separator here, so it skips the disk lookup.
  if (!text.empty() && is_path_separator(text.back())) return text;
  // Disk names carry a trailing separator, so "/data" is looked up as "/data/".
  std::string as_disk = text + kPathSeparator;
  if (std::find(disk_names.begin(), disk_names.end(), as_disk) != disk_names.end()) return as_disk;
  return text;
}

}  // namespace ovelle::cli
