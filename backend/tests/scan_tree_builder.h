#pragma once

#include <deque>
#include <string>
#include <vector>

#include "core/tree/path_id.h"
#include "core/tree/scan_tree.h"

namespace ovelle::testing {

/// A tree described by hand: a directory with files and subdirectories, sizes given for files.
struct EntryShape {
  std::string name;
  uint64_t size = 0;  // files only; a directory's size is the sum below it
  std::vector<EntryShape> children;
  bool dir = false;
};

inline EntryShape file(std::string name, uint64_t size) { return {std::move(name), size, {}, false}; }
inline EntryShape dir(std::string name, std::vector<EntryShape> children = {}) {
  return {std::move(name), 0, std::move(children), true};
}

/// The id a tree answers for one of its entries, formed from its path as a save forms it.
inline uint64_t id_of(const ScanTree& t, const Dir& d) { return tree_ids(t).dirs[&d - t.dirs.data()]; }
inline uint64_t id_of(const ScanTree& t, const FileNode& f) { return tree_ids(t).files[&f - t.files.data()]; }

/// Lays out `root` as a scanner does: children of one directory side by side, ids from full
/// paths starting at `root_path` as a scan forms them.
inline ScanTree build_tree(const std::string& root_path, const EntryShape& root) {
  ScanTree t;
  t.root_path = root_path;
  struct Todo {
    const EntryShape* shape;
    uint32_t index;
    std::string path;
  };
  t.dirs.push_back({t.add_name(root.name)});
  std::deque<Todo> todo{{&root, 0, root_path}};
  while (!todo.empty()) {
    Todo d = todo.front();
    todo.pop_front();
    uint32_t first_subdir = t.dirs.size(), first_file = t.files.size(), subdirs = 0, files = 0;
    for (const EntryShape& c : d.shape->children) {
      std::string path = join_path(d.path, c.name);
      if (c.dir) {
        t.dirs.push_back({t.add_name(c.name)});
        todo.push_back({&c, static_cast<uint32_t>(t.dirs.size() - 1), path});
        ++subdirs;
      }
    }
    for (const EntryShape& c : d.shape->children) {
      if (!c.dir) {
        t.files.push_back({t.add_name(c.name), c.size});
        ++files;
      }
    }
    Dir& here = t.dirs[d.index];
    here.first_subdir = first_subdir;
    here.num_subdir = subdirs;
    here.first_file = first_file;
    here.num_files = files;
  }
  // Sizes bottom-up: every subdirectory comes after its parent in `dirs`.
  for (size_t i = t.dirs.size(); i-- > 0;) {
    Dir& d = t.dirs[i];
    d.size = 0;
    for (const FileNode* f = t.files_begin(d); f != t.files_end(d); ++f) d.size += f->size;
    for (const Dir* s = t.subdirs_begin(d); s != t.subdirs_end(d); ++s) d.size += s->size;
  }
  return t;
}

}  // namespace ovelle::testing
