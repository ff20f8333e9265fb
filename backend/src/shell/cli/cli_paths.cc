#include "shell/cli/cli_paths.h"

#include <algorithm>
#include <filesystem>

namespace ovelle::cli {

std::string scan_path_for(const std::string& typed, const std::string& cwd, const std::vector<std::string>& disk_names) {
  std::filesystem::path p(typed);
  if (p.is_relative()) p = std::filesystem::path(cwd) / p;
  std::string text = p.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  if (text == "/") return text;
  std::string as_disk = text + "/";
  if (std::find(disk_names.begin(), disk_names.end(), as_disk) != disk_names.end()) return as_disk;
  return text;
}

}  // namespace ovelle::cli
