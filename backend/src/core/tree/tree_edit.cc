// Removing entries from a tree and putting entries into it, every folder above keeping its size
// right.
#include "core/tree/tree_edit.h"

#include <algorithm>
#include <deque>
#include <unordered_map>

#include "core/base/host_path.h"
#include "core/base/utf8.h"
#include "core/tree/path_id.h"

namespace ovelle {

namespace {

/// Splits `rest` at separators; nothing when a word is empty, "." or "..", which no entry of a
/// tree is called.
std::optional<std::vector<std::string_view>> path_words(std::string_view rest) {
  std::vector<std::string_view> words;
  size_t start = 0;
  // Runs one step past the end so that the last word is closed too: "docs/a.txt" gives "docs" at i
  // = 4 and "a.txt" at i = 10. A trailing separator leaves an empty last word and so fails the
  // whole path.
  for (size_t i = 0; i <= rest.size(); ++i) {
    if (i < rest.size() && !is_path_separator(rest[i])) continue;
    std::string_view w = rest.substr(start, i - start);
    if (w.empty() || w == "." || w == "..") return std::nullopt;
    words.push_back(w);
    start = i + 1;
  }
  return words;
}

const FileNode* find_file(const ScanTree& tree, const Dir& d, std::string_view wanted) {
  // Exact names go first here as in find_subdir, so a lossy match never hides a file that has the
  // very name asked for.
  for (const FileNode* f = tree.files_begin(d); f != tree.files_end(d); ++f)
    if (tree.name(*f) == wanted) return f;
  for (const FileNode* f = tree.files_begin(d); f != tree.files_end(d); ++f)
    if (!is_valid_utf8(tree.name(*f)) && to_lossy_utf8(tree.name(*f)) == wanted) return f;
  return nullptr;
}

}  // namespace

std::optional<FoundEntry> find_entry(const ScanTree& tree, std::string_view path) {
  const std::string_view root = tree.root_path;
  if (tree.empty() || !path.starts_with(root)) return std::nullopt;
  std::string_view rest = path.substr(root.size());
  // "/home/annex" is not inside "/home/ann": the root must end at a separator.
  if (root.empty() || !is_path_separator(root.back())) {
    if (rest.empty() || !is_path_separator(rest.front())) return std::nullopt;
    rest.remove_prefix(1);
  }
  if (rest.empty()) return std::nullopt;
  std::optional<std::vector<std::string_view>> words = path_words(rest);
  if (!words) return std::nullopt;

  FoundEntry found;
  found.disk_path = tree.root_path;
  uint32_t dir = 0;
  // Every word but the last must be a folder. The path is rebuilt from the tree's names rather
  // than the words, so a lossy word is replaced by the bytes found on disk.
  for (size_t i = 0; i + 1 < words->size(); ++i) {
    const Dir* sub = tree.find_subdir(tree.dirs[dir], (*words)[i]);
    if (!sub) return std::nullopt;
    found.ancestors.push_back(dir);
    dir = static_cast<uint32_t>(sub - tree.dirs.data());
    append_path(found.disk_path, tree.name(*sub));
  }
  // The loop records a folder only when it steps below it, so the direct parent is added here. For
  // an entry right under the root the list is just {0}.
  found.ancestors.push_back(dir);
  const Dir& parent = tree.dirs[dir];
  if (const Dir* sub = tree.find_subdir(parent, words->back())) {
    found.entry = {true, static_cast<uint32_t>(sub - tree.dirs.data())};
    append_path(found.disk_path, tree.name(*sub));
    return found;
  }
  if (const FileNode* f = find_file(tree, parent, words->back())) {
    found.entry = {false, static_cast<uint32_t>(f - tree.files.data())};
    append_path(found.disk_path, tree.name(*f));
    return found;
  }
  return std::nullopt;
}

// Works in old indexes first: marks what goes and sums the size changes for each folder. Then it
// copies what stays, together with the grafts, into new arrays, noting each old folder's new
// index, and last applies the sums through that map.
ScanTree edit_tree(const ScanTree& tree, std::span<const EntryRef> removed, std::span<const Graft> added) {
  ScanTree out;
  out.root_path = tree.root_path;
  out.scan_finished = tree.scan_finished;
  out.unreadable_count = tree.unreadable_count;
  out.unreadable_paths = tree.unreadable_paths;
  out.usage_unit = tree.usage_unit;
  out.has_usage = tree.has_usage;
  if (tree.empty()) return out;
  // The names of the entries that stay are where they were; only grafts add names.
  out.names = tree.names;

  const size_t num_dirs = tree.dirs.size();
  // The tree stores only the way down, so the way up is built here. The root is its own parent,
  // which is why the upward loops stop at 0 explicitly.
  std::vector<uint32_t> parent(num_dirs, 0);
  for (uint32_t d = 0; d < num_dirs; ++d)
    for (uint32_t s = tree.dirs[d].first_subdir; s < tree.dirs[d].first_subdir + tree.dirs[d].num_subdir; ++s)
      parent[s] = d;
  std::vector<uint32_t> file_parent;
  // The parents of files are needed only to take a removed file's size away, so this table is
  // skipped when no file is removed.
  for (const EntryRef& r : removed)
    if (!r.is_dir) {
      file_parent.assign(tree.files.size(), 0);
      for (uint32_t d = 0; d < num_dirs; ++d)
        for (uint32_t f = tree.dirs[d].first_file; f < tree.dirs[d].first_file + tree.dirs[d].num_files; ++f)
          file_parent[f] = d;
      break;
    }

  std::vector<bool> dir_gone(num_dirs, false);
  std::vector<bool> file_gone(tree.files.size(), false);
  for (const EntryRef& r : removed) {
    // Index 0 is passed over, so the root stays whatever is asked.
    if (r.is_dir && r.index > 0 && r.index < num_dirs) dir_gone[r.index] = true;
    if (!r.is_dir && r.index < tree.files.size()) file_gone[r.index] = true;
  }
  auto inside_gone = [&](uint32_t d) {
    for (;; d = parent[d]) {
      if (dir_gone[d]) return true;
      if (d == 0) return false;
    }
  };

  // Each size change runs up to the root once: an entry inside another removed one, or a graft
  // into a removed folder, is already counted by it (and would otherwise be taken twice).
  std::vector<uint64_t> delta(num_dirs, 0), usage_delta(num_dirs, 0);
  auto add_up = [&](uint32_t d, uint64_t amount, uint64_t usage) {
    for (;; d = parent[d]) {
      delta[d] += amount;  // wraps as the sizes themselves do: adding -s takes s away
      usage_delta[d] += usage;
      if (d == 0) return;
    }
  };
  for (const EntryRef& r : removed) {
    // The parent is tested, not the entry, which is itself marked by now. If a folder of 100 bytes
    // and a 30-byte file in it are both removed, the file's parent is gone and only the 100 are
    // taken away.
    if (r.is_dir && r.index > 0 && r.index < num_dirs && !inside_gone(parent[r.index]))
      add_up(parent[r.index], 0 - tree.dirs[r.index].size, 0 - tree.dirs[r.index].usage);
    if (!r.is_dir && r.index < tree.files.size() && !inside_gone(file_parent[r.index]))
      add_up(file_parent[r.index], 0 - tree.files[r.index].size, 0 - tree.usage(tree.files[r.index]));
  }
  std::unordered_map<uint32_t, std::vector<const Graft*>> grafts;
  for (const Graft& g : added) {
    // The range test must come first, since inside_gone indexes by the parent.
    if (g.parent >= num_dirs || inside_gone(g.parent)) continue;
    grafts[g.parent].push_back(&g);
    if (g.folder)
      add_up(g.parent, g.folder->empty() ? 0 : g.folder->root().size, g.folder->empty() ? 0 : g.folder->root().usage);
    else
      add_up(g.parent, g.file.size, g.file_usage);
  }
  // A file's usage is known again relative to the new tree's unit: a grafted tree may have
  // another.
  auto place_file = [&](FileNode copy, uint64_t usage) {
    // A file of 5000 bytes taking 8192 is Rounded for a unit of 4096, but for a unit of 1024 it
    // would round to 5120, so the 8192 must be listed.
    const UsageKind kind = ScanTree::usage_kind_of(copy.size, usage, out.usage_unit);
    copy.usage_kind = static_cast<uint64_t>(kind);
    // The index is read before the file is pushed, so it is the slot the file is about to get, and
    // the list grows in the sorted order that ScanTree::usage searches by.
    if (kind == UsageKind::Listed) out.listed_usage.push_back({static_cast<uint32_t>(out.files.size()), usage});
    out.files.push_back(copy);
  };

  // Breadth first, so that each folder's children are placed together, as a scan places them.
  struct Pending {
    const ScanTree* from;
    uint32_t dir;
    uint32_t out;
  };
  std::vector<uint32_t> out_index(num_dirs, 0);
  out.dirs.reserve(num_dirs);
  out.files.reserve(tree.files.size());
  out.dirs.push_back(tree.root());
  std::deque<Pending> queue{{&tree, 0, 0}};
  while (!queue.empty()) {
    const Pending p = queue.front();
    queue.pop_front();
    const ScanTree& from = *p.from;
    // Removal marks, grafts and out_index all use the edited tree's indexes; a folder from a
    // grafted tree must not be looked up in them.
    const bool edited = p.from == &tree;
    if (edited) out_index[p.dir] = p.out;
    const Dir& d = from.dirs[p.dir];
    const auto graft_list = edited ? grafts.find(p.dir) : grafts.end();
    const bool has_grafts = graft_list != grafts.end();

    // Only this folder's children are pushed before its count is taken, while grandchildren wait
    // in the queue. That keeps the children in one unbroken range.
    const uint32_t first_subdir = static_cast<uint32_t>(out.dirs.size());
    for (uint32_t s = d.first_subdir; s < d.first_subdir + d.num_subdir; ++s) {
      if (edited && dir_gone[s]) continue;
      // The copy still carries its old child ranges; they are replaced when its own turn in the
      // queue comes.
      Dir copy = from.dirs[s];
      // A grafted name's offset counts into the other tree's arena, so its bytes are added to this
      // one.
      if (!edited) copy.name = out.add_name(from.name(copy));
      queue.push_back({p.from, s, static_cast<uint32_t>(out.dirs.size())});
      out.dirs.push_back(copy);
    }
    if (has_grafts)
      for (const Graft* g : graft_list->second) {
        if (!g->folder || g->folder->empty()) continue;
        Dir copy = g->folder->root();
        copy.name = out.add_name(g->name);
        queue.push_back({g->folder, 0, static_cast<uint32_t>(out.dirs.size())});
        out.dirs.push_back(copy);
      }
    const uint32_t first_file = static_cast<uint32_t>(out.files.size());
    for (uint32_t f = d.first_file; f < d.first_file + d.num_files; ++f) {
      if (edited && file_gone[f]) continue;
      FileNode copy = from.files[f];
      if (!edited) copy.name = out.add_name(from.name(copy));
      // Links and usage are asked for the stored file, not `copy`, because both find the index
      // from the file's address.
      const uint32_t links = from.links(from.files[f]);
      if (links > 1) out.link_counts.push_back({static_cast<uint32_t>(out.files.size()), links});
      place_file(copy, from.usage(from.files[f]));
    }
    if (has_grafts)
      for (const Graft* g : graft_list->second) {
        if (g->folder) continue;
        FileNode copy = g->file;
        copy.name = out.add_name(g->name);
        if (g->links > 1) out.link_counts.push_back({static_cast<uint32_t>(out.files.size()), g->links});
        place_file(copy, g->file_usage);
      }
    // Taken only after the pushes above, which may move the array and would leave an earlier
    // reference dangling.
    Dir& placed = out.dirs[p.out];
    placed.first_subdir = first_subdir;
    placed.num_subdir = static_cast<uint32_t>(out.dirs.size()) - first_subdir;
    placed.first_file = first_file;
    placed.num_files = static_cast<uint32_t>(out.files.size()) - first_file;
  }
  // Sums are applied once every folder has its new index. Folders that are gone were never placed,
  // and their out_index of 0 would wrongly change the root. Grafted folders have no sum and keep
  // the sizes they came with.
  for (uint32_t d = 0; d < num_dirs; ++d)
    if (!inside_gone(d)) {
      out.dirs[out_index[d]].size += delta[d];
      out.dirs[out_index[d]].usage += usage_delta[d];
    }
  for (const MountedFolder& m : tree.mounts)
    if (m.dir < num_dirs && !inside_gone(m.dir)) {
      MountedFolder placed = m;
      placed.dir = out_index[m.dir];
      out.mounts.push_back(std::move(placed));
    }
  // Folders may be numbered in another order than before, and ScanTree::mount needs the list
  // sorted by the new index.
  std::sort(out.mounts.begin(), out.mounts.end(),
            [](const MountedFolder& a, const MountedFolder& b) { return a.dir < b.dir; });
  return out;
}

}  // namespace ovelle
