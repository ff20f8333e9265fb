// The id of an entry, a hash of its full path: the key that matches an entry across scans and
// snapshots.
#include "core/tree/path_id.h"

// Compiled in rather than linked: one function does not earn a shared object of its own.
#ifndef XXH_INLINE_ALL
#define XXH_INLINE_ALL
#endif
#include <xxhash.h>

#include "core/base/host_path.h"

namespace ovelle {

namespace {
constexpr uint64_t kPathIdSeed = 420;
}

uint64_t path_id(std::string_view path) { return XXH64(path.data(), path.size(), kPathIdSeed); }

std::string join_path(std::string_view parent, std::string_view child) {
  std::string out;
  out.reserve(parent.size() + child.size() + 1);
  out.append(parent);
  append_path(out, child);
  return out;
}

void append_path(std::string& path, std::string_view child) {
  if (!path.empty() && !is_path_separator(path.back())) path.push_back(kPathSeparator);
  path.append(child);
}

}  // namespace ovelle
