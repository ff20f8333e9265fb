#include "core/scan_tree.h"

namespace ovelle {

NameRef ScanTree::add_name(std::string_view name) {
  NameRef ref;
  ref.offset = names.size();
  ref.length = name.size();
  names.append(name);
  return ref;
}

const Dir* ScanTree::find_subdir(const Dir& d, std::string_view wanted) const {
  for (const Dir* s = subdirs_begin(d); s != subdirs_end(d); ++s)
    if (name(*s) == wanted) return s;
  return nullptr;
}

}  // namespace ovelle
