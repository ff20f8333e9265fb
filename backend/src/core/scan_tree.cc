/*
 * Appends names to one shared buffer and finds link counts and subfolders by search.
 */
#include "core/scan_tree.h"

#include <algorithm>

namespace ovelle {

NameRef ScanTree::add_name(std::string_view name) {
  NameRef ref;
  ref.offset = names.size();
  ref.length = name.size();
  names.append(name);
  return ref;
}

uint32_t ScanTree::links(const FileNode& f) const {
  // `f` must be an element of `files`, not a copy: its address gives the index.
  const uint32_t index = static_cast<uint32_t>(&f - files.data());
  // Needs `link_counts` sorted by file; no record means one link.
  auto it = std::lower_bound(link_counts.begin(), link_counts.end(), index,
                             [](const LinkCount& c, uint32_t i) { return c.file < i; });
  return it != link_counts.end() && it->file == index ? it->links : 1;
}

const Dir* ScanTree::find_subdir(const Dir& d, std::string_view wanted) const {
  for (const Dir* s = subdirs_begin(d); s != subdirs_end(d); ++s)
    if (name(*s) == wanted) return s;
  return nullptr;
}

}  // namespace ovelle
