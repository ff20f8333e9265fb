// The sink that builds a ScanTree from a walk, one subtree per walking thread, joined at the end.
#include "core/scan/tree_builder.h"

#include <algorithm>
#include <tuple>

#include "core/base/host_path.h"
#include "core/base/utf8.h"
#include "core/tree/path_id.h"

namespace ovelle {

namespace {

// A token names a directory record by the part that holds it and its place there.
constexpr unsigned kLocalBits = 40;
DirToken make_token(unsigned worker, size_t local) { return (static_cast<DirToken>(worker) << kLocalBits) | local; }
unsigned token_worker(DirToken t) { return static_cast<unsigned>(t >> kLocalBits); }
size_t token_local(DirToken t) { return t & ((DirToken(1) << kLocalBits) - 1); }

/// Removes the directories marked in `unlisted` and every trace of them in their parents'
/// counts. Compacting in place keeps each parent's remaining children contiguous, because only
/// removed records lay between them. Answers each old index's new one (kept_before).
std::vector<uint32_t> drop_unlisted(std::vector<Dir>& dirs, const std::vector<uint8_t>& unlisted) {
  std::vector<uint32_t> kept_before(dirs.size() + 1, 0);
  for (size_t g = 0; g < dirs.size(); ++g) kept_before[g + 1] = kept_before[g] + (unlisted[g] ? 0 : 1);
  for (size_t g = 0; g < dirs.size(); ++g) {
    if (unlisted[g]) continue;
    Dir d = dirs[g];
    uint32_t first = kept_before[d.first_subdir];
    d.num_subdir = kept_before[d.first_subdir + d.num_subdir] - first;
    d.first_subdir = first;
    dirs[kept_before[g]] = d;
  }
  dirs.resize(kept_before.back());
  return kept_before;
}

/// Directory sizes so far hold their own files; add every subdirectory, deepest first.
void sum_sizes(std::vector<Dir>& dirs) {
  std::vector<uint32_t> parents_first{0};
  parents_first.reserve(dirs.size());
  for (size_t i = 0; i < parents_first.size(); ++i) {
    const Dir& d = dirs[parents_first[i]];
    for (uint32_t s = d.first_subdir; s < d.first_subdir + d.num_subdir; ++s) parents_first.push_back(s);
  }
  for (size_t i = parents_first.size(); i-- > 0;) {
    Dir& d = dirs[parents_first[i]];
    for (uint32_t s = d.first_subdir; s < d.first_subdir + d.num_subdir; ++s) {
      d.size += dirs[s].size;
      d.usage += dirs[s].usage;
    }
  }
}

/// Adds the length of each file with several links once per identity (device, inode), to the
/// directory where a depth-first walk in listing order meets it first, as `du` counts it. The
/// walk order, not the order in which threads happened to list, decides: the same tree always
/// gives the same totals. Directory sizes hold only their own files when this runs.
template <class SharedFile>
void count_shared_files_once(ScanTree& t, std::vector<SharedFile>& shared) {
  auto by_file = [](const SharedFile& a, const SharedFile& b) { return a.file < b.file; };
  std::sort(shared.begin(), shared.end(), by_file);
  struct Met {
    uint64_t device, inode;
    uint32_t order, dir, file;
  };
  std::vector<Met> met;
  met.reserve(shared.size());
  std::vector<uint32_t> stack{0};
  while (!stack.empty()) {
    const uint32_t g = stack.back();
    stack.pop_back();
    const Dir& d = t.dirs[g];
    auto it = std::lower_bound(shared.begin(), shared.end(), SharedFile{.file = d.first_file}, by_file);
    for (; it != shared.end() && it->file < d.first_file + d.num_files; ++it)
      met.push_back({it->device, it->inode, static_cast<uint32_t>(met.size()), g, it->file});
    // Pushed last to first, so the first subdirectory is walked first.
    for (uint32_t s = d.first_subdir + d.num_subdir; s-- > d.first_subdir;) stack.push_back(s);
  }
  std::sort(met.begin(), met.end(), [](const Met& a, const Met& b) {
    return std::tie(a.device, a.inode, a.order) < std::tie(b.device, b.inode, b.order);
  });
  for (size_t i = 0; i < met.size(); ++i)
    if (i == 0 || met[i].device != met[i - 1].device || met[i].inode != met[i - 1].inode) {
      t.dirs[met[i].dir].size += t.files[met[i].file].size;
      t.dirs[met[i].dir].usage += t.usage(t.files[met[i].file]);
    }

  t.link_counts.reserve(shared.size());
  for (const SharedFile& f : shared) t.link_counts.push_back({f.file, f.links});
}

/// Keeps the lowest few paths seen, sorted: the same ones whichever thread met which folder.
void keep_first_paths(std::vector<std::string>& kept, std::string path) {
  auto at = std::lower_bound(kept.begin(), kept.end(), path);
  if (at == kept.end() && kept.size() >= ScanTree::kUnreadablePathsKept) return;
  kept.insert(at, std::move(path));
  if (kept.size() > ScanTree::kUnreadablePathsKept) kept.pop_back();
}

}  // namespace

std::string scan_root_name(std::string_view root_path) {
  std::string_view last;
  for (size_t i = root_prefix_length(root_path); i < root_path.size();) {
    size_t end = i;
    while (end < root_path.size() && !is_path_separator(root_path[end])) ++end;
    std::string_view component = root_path.substr(i, end - i);
    if (!component.empty() && component != ".") last = component;
    i = end + 1;
  }
  if (last.empty() || last == "..") return std::string(root_path);
  return std::string(last);
}

TreeBuilder::TreeBuilder(std::string root_path, unsigned workers)
    : root_path_(std::move(root_path)), parts_(std::clamp(workers, 1u, kMaxWorkers)) {}

DirToken TreeBuilder::root(const EntryAttributes& attributes) {
  Part& p = parts_[0];
  Dir d;
  d.name = p.names.add(scan_root_name(root_path_));
  d.created = attributes.created_ns;
  d.modified = attributes.modified_ns;
  d.usage = attributes.allocated;
  root_device_ = attributes.device;
  usage_unit_ = attributes.block_size;
  p.dirs.push_back(d);
  p.listers.push_back(kNotListed);
  return make_token(0, 0);
}

void TreeBuilder::listed(unsigned worker, DirToken dir, const std::string& path, const DirectoryEntries& entries,
                         std::span<const uint8_t> entered, std::vector<DirToken>& entered_tokens) {
  Part& p = parts_[worker];
  Dir l;  // the listing fields only, part-local until finish()
  l.first_subdir = static_cast<uint32_t>(p.dirs.size());
  l.first_file = static_cast<uint32_t>(p.files.size());

  for (size_t i = 0; i < entries.entries.size(); ++i) {
    const DirectoryEntries::Entry& e = entries.entries[i];
    const EntryAttributes& a = e.attributes;
    if (a.kind == EntryKind::Link) {  // counted by the walk, never recorded
      l.usage += a.allocated;
      continue;
    }
    std::string_view name = entries.name(e);
    // As found on disk: the id is the hash of these bytes (answers show the lossy form).
    const NameRef stored = p.names.add(name);
    if (a.kind == EntryKind::Directory) {
      Dir d;
      d.name = stored;
      d.created = a.created_ns;
      d.modified = a.modified_ns;
      // A folder not entered is on another device: its blocks are that disk's.
      if (entered[i]) {
        d.usage = a.allocated;
        entered_tokens.push_back(make_token(worker, p.dirs.size()));
      }
      if (a.device != root_device_ || a.mount_root) {
        MountedFolder m;
        m.dir = static_cast<uint32_t>(p.dirs.size());
        m.kind = a.device != root_device_ ? MountedFolder::Kind::OtherDevice : MountedFolder::Kind::Bind;
        m.entered = entered[i];
        m.device = a.device;
        m.path = join_path(path, name);
        p.mounts.push_back(std::move(m));
      }
      p.dirs.push_back(d);
      p.listers.push_back(kNotListed);
      ++l.num_subdir;
    } else {
      FileNode f;
      f.name = stored;
      f.size = a.size;
      f.created = a.created_ns;
      f.modified = a.modified_ns;
      const UsageKind usage = ScanTree::usage_kind_of(a.size, a.allocated, usage_unit_);
      f.usage_kind = static_cast<uint64_t>(usage);
      if (usage == UsageKind::Listed) p.listed_usage.push_back({static_cast<uint32_t>(p.files.size()), a.allocated});
      if (a.links > 1) {
        p.shared.push_back({a.device, a.inode, static_cast<uint32_t>(p.files.size()), a.links});
      } else {
        l.size += a.size;
        l.usage += a.allocated;
      }
      p.files.push_back(f);
      ++l.num_files;
    }
  }
  Part& owner = parts_[token_worker(dir)];
  Dir& d = owner.dirs.at(token_local(dir));
  d.first_subdir = l.first_subdir;
  d.num_subdir = l.num_subdir;
  d.first_file = l.first_file;
  d.num_files = l.num_files;
  d.size = l.size;
  d.usage += l.usage;  // after the folder's own blocks, set where its parent was listed
  owner.listers.at(token_local(dir)) = static_cast<uint8_t>(worker);
}

void TreeBuilder::unlisted(unsigned worker, DirToken dir, const std::string& path) {
  Part& p = parts_[worker];
  parts_[token_worker(dir)].listers.at(token_local(dir)) = kUnlisted;
  ++p.unlisted_count;
  keep_first_paths(p.unreadable, to_lossy_utf8(path));
}

void TreeBuilder::repeated(unsigned worker, DirToken dir, const std::string&) { parts_[worker].repeats.push_back(dir); }

std::unique_ptr<ScanTree> TreeBuilder::finish() {
  auto tree = std::make_unique<ScanTree>();
  tree->root_path = root_path_;
  tree->usage_unit = usage_unit_;
  std::vector<size_t> dirs_base, files_base, names_base;
  size_t dirs_total = 0, files_total = 0, names_total = 0;
  for (Part& p : parts_) {
    dirs_base.push_back(dirs_total);
    files_base.push_back(files_total);
    names_base.push_back(names_total);
    dirs_total += p.dirs.size();
    files_total += p.files.size();
    names_total += p.names.size();
  }

  tree->dirs.reserve(dirs_total);
  tree->files.reserve(files_total);
  tree->names.reserve(names_total);
  std::vector<uint8_t> unlisted;
  for (size_t w = 0; w < parts_.size(); ++w) {
    Part& p = parts_[w];
    size_t local = 0;
    // Folders met again: nothing below them is counted, not even their own blocks.
    for (Part& other : parts_)
      for (DirToken t : other.repeats)
        if (token_worker(t) == w) p.dirs.at(token_local(t)).usage = 0;
    p.dirs.drain([&](Dir d) {
      const uint8_t lister = p.listers.at(local++);
      d.name.offset += names_base[w];
      if (lister < parts_.size()) {
        d.first_subdir += static_cast<uint32_t>(dirs_base[lister]);
        d.first_file += static_cast<uint32_t>(files_base[lister]);
      } else if (lister == kUnlisted) {
        if (unlisted.empty()) unlisted.resize(dirs_total, 0);
        unlisted[tree->dirs.size()] = 1;
      }
      tree->dirs.push_back(d);
    });
    p.listers = {};
    p.files.drain([&](FileNode f) {
      f.name.offset += names_base[w];
      tree->files.push_back(f);
    });
    for (ListedUsage u : p.listed_usage) {
      u.file += static_cast<uint32_t>(files_base[w]);
      tree->listed_usage.push_back(u);
    }
    std::vector<ListedUsage>().swap(p.listed_usage);
    p.names.drain_into(tree->names);
    tree->unreadable_count += p.unlisted_count;
    for (std::string& path : p.unreadable) keep_first_paths(tree->unreadable_paths, std::move(path));
  }

  std::vector<SharedFile> shared;
  for (size_t w = 0; w < parts_.size(); ++w) {
    for (SharedFile f : parts_[w].shared) {
      f.file += static_cast<uint32_t>(files_base[w]);
      shared.push_back(f);
    }
    std::vector<SharedFile>().swap(parts_[w].shared);
  }

  // Mounts by their place in the joined tree; one that could not be listed is gone with it.
  for (size_t w = 0; w < parts_.size(); ++w) {
    for (MountedFolder& m : parts_[w].mounts) {
      m.dir += static_cast<uint32_t>(dirs_base[w]);
      for (const Part& other : parts_)
        for (DirToken t : other.repeats)
          if (token_worker(t) == w && dirs_base[w] + token_local(t) == m.dir) {
            m.kind = MountedFolder::Kind::Repeat;
            m.entered = false;
          }
      tree->mounts.push_back(std::move(m));
    }
  }
  if (!unlisted.empty()) {
    const std::vector<uint32_t> kept_before = drop_unlisted(tree->dirs, unlisted);
    std::erase_if(tree->mounts, [&](const MountedFolder& m) { return unlisted[m.dir]; });
    for (MountedFolder& m : tree->mounts) m.dir = kept_before[m.dir];
  }
  if (!shared.empty()) count_shared_files_once(*tree, shared);
  sum_sizes(tree->dirs);
  parts_.clear();
  return tree;
}

}  // namespace ovelle
