#include "core/snapshot_stem.h"

#include <algorithm>

namespace ovelle {

std::vector<std::string_view> split_stem(std::string_view s) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t at = s.find('_', start);
    if (at == std::string_view::npos) {
      parts.push_back(s.substr(start));
      return parts;
    }
    parts.push_back(s.substr(start, at - start));
    start = at + 1;
  }
}

bool is_safe_stem(std::string_view stem) {
  if (stem == "." || stem == "..") return false;
  return stem.find_first_of("\\/:") == std::string_view::npos;
}

Result<std::string> snapshot_letter(std::string_view disk_name) {
  if (disk_name.empty()) return CommandError::general("Windows disk name is empty");
  // A separator or ":" would turn the name into a path, and "_" would split the name into
  // more than its three parts, which the catalogue refuses as a whole. A character of several
  // bytes is skipped too: the start-up sweep deletes every file whose first part is longer
  // than one byte, so such a snapshot would be lost at the next start.
  auto usable = [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != '/' && c != '\\' && c != ':' && c != '_'; };
  auto at = std::find_if(disk_name.begin(), disk_name.end(), usable);
  if (at != disk_name.end()) return std::string(1, *at);
  if (disk_name.find_first_not_of('/') == std::string_view::npos) return std::string("R");
  return CommandError::general("Disk name \"" + std::string(disk_name) + "\" has no character that can name a snapshot");
}

std::string make_stem(std::string_view letter, std::string_view stamp, uint64_t root_size) {
  std::string stem(letter);
  stem += '_';
  stem += stamp;
  stem += '_';
  stem += std::to_string(root_size);
  return stem;
}

}  // namespace ovelle
