// The scanned tree in contiguous arrays with names in one arena: millions of entries at tens of
// bytes each.
#include "core/tree/scan_tree.h"

#include <algorithm>

#include "core/tree/path_id.h"
#include "core/base/utf8.h"

namespace ovelle {

// Looks up names, link counts, disk usage, mounts and subfolders in the flat arrays of a scanned
// tree, and forms the ids of its entries from their paths. Rare facts sit in side lists sorted by
// index, and the lookups find an entry's index from its address. The entry passed in must
// therefore be an element of this tree's own array, not a copy.
NameRef ScanTree::add_name(std::string_view name) {
  NameRef ref;
  ref.offset = names.size();
  ref.length = name.size();
  names.append(name);
  return ref;
}

uint32_t ScanTree::links(const FileNode& f) const {
  const uint32_t index = static_cast<uint32_t>(&f - files.data());
  auto it = std::lower_bound(link_counts.begin(), link_counts.end(), index,
                             [](const LinkCount& c, uint32_t i) { return c.file < i; });
  return it != link_counts.end() && it->file == index ? it->links : 1;
}

uint64_t ScanTree::usage(const FileNode& f) const {
  switch (static_cast<UsageKind>(f.usage_kind)) {
    // With a unit of 4096, a file of 5000 bytes takes (5000 + 4095) / 4096 = 2 blocks, so 8192
    // bytes.
    case UsageKind::Rounded: return usage_unit ? (f.size + usage_unit - 1) / usage_unit * usage_unit : f.size;
    case UsageKind::Nothing: return 0;
    case UsageKind::Listed: break;
  }
  const uint32_t index = static_cast<uint32_t>(&f - files.data());
  auto it = std::lower_bound(listed_usage.begin(), listed_usage.end(), index,
                             [](const ListedUsage& u, uint32_t i) { return u.file < i; });
  return it != listed_usage.end() && it->file == index ? it->bytes : f.size;
}

UsageKind ScanTree::usage_kind_of(uint64_t size, uint64_t bytes, uint32_t unit) {
  // Rounded is tested first, so an empty file that takes no bytes is Rounded, not Nothing.
  if (bytes == (unit ? (size + unit - 1) / unit * unit : size)) return UsageKind::Rounded;
  return bytes == 0 ? UsageKind::Nothing : UsageKind::Listed;
}

const MountedFolder* ScanTree::mount(const Dir& d) const {
  if (mounts.empty()) return nullptr;
  const uint32_t index = static_cast<uint32_t>(&d - dirs.data());
  auto it = std::lower_bound(mounts.begin(), mounts.end(), index,
                             [](const MountedFolder& m, uint32_t i) { return m.dir < i; });
  return it != mounts.end() && it->dir == index ? &*it : nullptr;
}

const Dir* ScanTree::find_subdir(const Dir& d, std::string_view wanted) const {
  for (const Dir* s = subdirs_begin(d); s != subdirs_end(d); ++s)
    if (name(*s) == wanted) return s;
  // The lossy forms are tried only after every exact name has failed, so a folder really called
  // `wanted` wins over one that merely looks like it.
  for (const Dir* s = subdirs_begin(d); s != subdirs_end(d); ++s)
    if (!is_valid_utf8(name(*s)) && to_lossy_utf8(name(*s)) == wanted) return s;
  return nullptr;
}

std::string ScanTree::root_id_path() const { return root_path; }

uint64_t ScanTree::dir_id(std::string_view path) { return path_id(path); }

uint64_t ScanTree::file_id(std::string_view dir_path, const FileNode& f) const {
  return path_id(join_path(dir_path, name(f)));
}

TreeIds tree_ids(const ScanTree& tree) {
  TreeIds ids;
  if (tree.empty()) return ids;
  ids.dirs.resize(tree.dirs.size());
  ids.files.resize(tree.files.size());
  // Depth first with one path text: each level remembers where its path ends and which
  // subdirectory comes next, so memory follows the depth, not the width, of the tree.
  struct Level {
    uint32_t dir;
    uint32_t next = 0;
    size_t path_length;
  };
  std::string path = tree.root_id_path();
  std::vector<Level> stack;
  auto enter = [&](uint32_t index) {
    const Dir& d = tree.dirs[index];
    ids.dirs[index] = ScanTree::dir_id(path);
    // Each file's path is formed in the same text, as file_id forms it, without a string each.
    const size_t length = path.size();
    for (const FileNode* f = tree.files_begin(d); f != tree.files_end(d); ++f) {
      append_path(path, tree.name(*f));
      ids.files[f - tree.files.data()] = path_id(path);
      // Cutting back to the folder's length drops the file name and the separator that may have
      // been added with it.
      path.resize(length);
    }
    stack.push_back({index, 0, path.size()});
  };
  enter(0);
  while (!stack.empty()) {
    Level& top = stack.back();
    const Dir& d = tree.dirs[top.dir];
    if (top.next == d.num_subdir) {
      stack.pop_back();
      continue;
    }
    // `next` moves on before enter() runs, because enter() pushes to the stack and may move it,
    // leaving `top` dangling.
    const uint32_t child = d.first_subdir + top.next++;
    // The text may still hold a path from deeper in the previous child: after "/a/b/x" it is cut
    // to "/a" before "c" makes it "/a/c".
    path.resize(top.path_length);
    append_path(path, tree.name(tree.dirs[child]));
    enter(child);
  }
  return ids;
}

}  // namespace ovelle
