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

namespace {

/// Bytes taken by the UTF-8 character that starts with `lead`; a stray byte counts as one.
size_t utf8_length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

bool is_safe_stem(std::string_view stem) {
  if (stem == "." || stem == "..") return false;
  return stem.find_first_of("\\/:") == std::string_view::npos;
}

Result<std::string> snapshot_letter(std::string_view disk_name) {
  if (disk_name.empty()) return CommandError::general("Windows disk name is empty");
  // A separator or ":" would turn the name into a path, and "_" would split the name into
  // more than its three parts, which the catalogue refuses as a whole.
  size_t at = disk_name.find_first_not_of("/\\:_");
  if (at == std::string_view::npos) {
    if (disk_name.find_first_not_of('/') == std::string_view::npos) return std::string("R");
    return CommandError::general("Disk name \"" + std::string(disk_name) + "\" has no character that can name a snapshot");
  }
  size_t length = std::min(utf8_length(static_cast<unsigned char>(disk_name[at])), disk_name.size() - at);
  return std::string(disk_name.substr(at, length));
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
