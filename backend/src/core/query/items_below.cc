// How many entries lie below a folder at any depth.
#include "core/query/items_below.h"

#include "core/base/utf8.h"
#include "core/query/folder_at.h"

namespace ovelle {

namespace {

struct Counted {
  uint64_t items = 0;
  uint64_t files = 0;
};

/// One pass over the folders of the subtree: a tree of 1.4 million entries holds about a tenth
/// as many folders, so even the root is counted in a few milliseconds and nothing is kept.
Counted count(const ScanTree& tree, const Dir& top, std::vector<const Dir*>& todo) {
  Counted c;
  todo.assign(1, &top);
  while (!todo.empty()) {
    const Dir* d = todo.back();
    todo.pop_back();
    c.items += uint64_t{d->num_files} + d->num_subdir;
    c.files += d->num_files;
    for (const Dir* s = tree.subdirs_begin(*d); s != tree.subdirs_end(*d); ++s) todo.push_back(s);
  }
  return c;
}

}  // namespace

ItemsBelow count_items_below(const ScanTree& tree, const Dir& folder) {
  ItemsBelow out;
  out.items = uint64_t{folder.num_files} + folder.num_subdir;
  out.files = folder.num_files;
  std::vector<const Dir*> todo;
  out.subfolders.reserve(folder.num_subdir);
  for (const Dir* s = tree.subdirs_begin(folder); s != tree.subdirs_end(folder); ++s) {
    const Counted c = count(tree, *s, todo);
    out.items += c.items;
    out.files += c.files;
    out.subfolders.push_back({std::string(tree.name(*s)), c.items});
  }
  return out;
}

Result<ItemsBelow> items_below(const ScanTree& tree, const std::vector<std::string>& path_list) {
  Result<FolderAt> at = folder_at(tree, path_list);
  if (!at) return at.error();
  return count_items_below(tree, *at->dir);
}

void write_json(JsonWriter& w, const ItemsBelow& items) {
  w.begin_object();
  w.key("items").u64(items.items);
  w.key("files").u64(items.files);
  w.key("folders").u64(items.items - items.files);
  w.key("subfolders").begin_array();
  for (const ItemsBelow::Subfolder& s : items.subfolders) {
    w.begin_array();
    w.string(to_lossy_utf8(s.name));
    w.u64(s.items);
    w.end_array();
  }
  w.end_array();
  w.end_object();
}

}  // namespace ovelle
