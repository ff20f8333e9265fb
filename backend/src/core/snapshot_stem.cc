#include "core/snapshot_stem.h"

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

}  // namespace ovelle
