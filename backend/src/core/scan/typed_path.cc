// One spelling for every way of typing a folder: the page, the command line and the snapshot
// look-ups agree on it, because ids and snapshot roots are compared as exact text.
#include "core/scan/typed_path.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "core/base/host_path.h"

namespace ovelle {

namespace {

/// "~" alone or followed by a separator; "~ann" is a name like any other.
bool starts_at_home(const std::string& typed) {
  return !typed.empty() && typed[0] == '~' && (typed.size() == 1 || is_path_separator(typed[1]));
}

std::string home_folder() {
#ifdef _WIN32
  const char* home = std::getenv("USERPROFILE");
#else
  const char* home = std::getenv("HOME");
#endif
  return home ? home : "";
}

}  // namespace

std::string scan_path_for(const std::string& typed, const std::string& cwd, const std::string& home,
                          const std::vector<std::string>& disk_names) {
  if (typed.empty()) return typed;
  std::filesystem::path p = path_from_text(typed);
  if (starts_at_home(typed) && !home.empty()) p = path_from_text(home) / path_from_text(typed.substr(std::min<size_t>(2, typed.size())));
  if (p.is_relative()) p = path_from_text(cwd) / p;
  std::string text = native_text(p.lexically_normal());
  const size_t root = root_prefix_length(text) + 1;  // "/" or "C:\" keeps its separator
  while (text.size() > root && is_path_separator(text.back())) text.pop_back();
  if (!text.empty() && is_path_separator(text.back())) return text;
  std::string as_disk = text + kPathSeparator;
  if (std::find(disk_names.begin(), disk_names.end(), as_disk) != disk_names.end()) return as_disk;
  return text;
}

std::string resolve_scan_path(System& system, const std::string& typed) {
  std::vector<std::string> disks;
  for (const Volume& v : system.list_volumes()) disks.push_back(v.mount_path);
  std::error_code ec;
  std::filesystem::path cwd = std::filesystem::current_path(ec);
  return scan_path_for(typed, ec ? std::string(1, kPathSeparator) : native_text(cwd), home_folder(), disks);
}

}  // namespace ovelle
