// Reading a snapshot for a push: its rows, then one walk of its names for the few entries wanted.
#include "core/fleet/push_source.h"

#include <sqlite3.h>
#ifdef __linux__
#include <sys/mman.h>
#endif

#include <algorithm>
#include <bit>
#include <functional>
#include <optional>
#include <unordered_set>

#include "core/snapshot/entry_chunks.h"
#include "core/snapshot/snapshot_reader.h"
#include "core/snapshot/sqlite_connection.h"
#include "core/tree/child_records.h"
#include "core/tree/path_id.h"

namespace ovelle {

namespace {

namespace fs = std::filesystem;

constexpr const char* kSelectRows =
    "SELECT id, parent_id, size, dir_flag, sub_folder_count, sub_file_count FROM snapshot ORDER BY id";

/// Asks for large pages under an array that is about to be filled once: a snapshot's rows are tens
/// of megabytes, and faulting them in 4 kB at a time cost a third of reading them (more on a
/// virtual machine, where each fault is a trip to the host).
void large_pages(const void* data, size_t bytes) {
#ifdef __linux__
  constexpr uintptr_t kHuge = 2 << 20;
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kHuge - 1);
  if (end > begin) (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

template <typename T>
void large_pages(std::vector<T>& v) {
  large_pages(v.data(), v.capacity() * sizeof(T));
}

CommandError damaged_names(const std::string& what) {
  return CommandError::sqlite("The names of the snapshot's entries are damaged: " + what);
}

/// What a walk of the names tells: each folder met with its path and own name, and the files of
/// the folders `files_of` picks.
struct NameWalk {
  std::function<void(const PushRow&, std::string_view path, size_t name_at)> folder;
  std::function<bool(int64_t folder_id)> files_of;
  std::function<void(int64_t id, std::string_view path, size_t name_at, FileTime modified)> file;
};

/// Breadth first through the chunks of a packed file: the rows say how many files and folders
/// follow for each folder, each folder's path gives its id and so its row. Every step reads an
/// entry of the chunks, so a damaged count can only end the walk early, never loop.
Status walk_chunks(SqliteConnection& c, const PushSource& s, const NameWalk& walk) {
  Result<sqlite3_stmt*> q = c.prepare(snapshot_sql::kSelectChunks);
  if (!q) return q.error();
  EntryChunk chunk;
  size_t at = 0;
  uint64_t read = 0;
  auto next = [&]() -> Result<const EntryDetail*> {
    while (at == chunk.entries.size()) {
      Result<bool> row = c.step(*q);
      if (!row) return row.error();
      if (!*row) return damaged_names("they end before the tree does");
      const void* data = sqlite3_column_blob(*q, 0);
      const std::string_view stored(static_cast<const char*>(data), data ? sqlite3_column_bytes(*q, 0) : 0);
      if (!decode_entry_chunk(stored, chunk)) return damaged_names("chunk " + std::to_string(read));
      ++read;
      at = 0;
    }
    return &chunk.entries[at++];
  };
  // Folders waiting their turn: their paths one after the other in one text.
  struct Queued {
    size_t path_at;
    uint32_t path_size;
    const PushRow* row;
  };
  std::string paths;
  std::vector<Queued> queue;
  queue.reserve(s.rows().size() / 3);
  large_pages(queue);
  paths.reserve(s.rows().size() * 16);
  large_pages(paths.data(), paths.capacity());
  {
    Result<const EntryDetail*> root = next();
    if (!root) return root.error();
    const PushRow* row = s.find(stored_id(path_id(s.info().root_path)));
    if (!row || !row->dir) return damaged_names("the root has no row");
    walk.folder(*row, s.info().root_path, 0);
    paths = s.info().root_path;
    queue.push_back({0, static_cast<uint32_t>(paths.size()), row});
  }
  std::string path;
  for (size_t k = 0; k < queue.size(); ++k) {
    const Queued parent = queue[k];
    const PushRow& dir = *parent.row;
    auto child = [&](std::string_view name) {
      path.assign(paths, parent.path_at, parent.path_size);
      append_path(path, name);
      return path.size() - name.size();
    };
    const bool files = walk.files_of(dir.id);
    for (uint32_t i = 0; i < dir.files; ++i) {
      Result<const EntryDetail*> e = next();
      if (!e) return e.error();
      if (!files) continue;
      const size_t name_at = child((*e)->name);
      walk.file(stored_id(path_id(path)), path, name_at, (*e)->modified);
    }
    for (uint32_t i = 0; i < dir.folders; ++i) {
      Result<const EntryDetail*> e = next();
      if (!e) return e.error();
      const size_t name_at = child((*e)->name);
      const PushRow* row = s.find(stored_id(path_id(path)));
      if (!row || !row->dir) return damaged_names("a folder has no row of its own in the snapshot table");
      walk.folder(*row, path, name_at);
      queue.push_back({paths.size(), static_cast<uint32_t>(path.size()), row});
      paths += path;
    }
  }
  return success();
}

/// The same through the per-folder blobs of the formats before: each names its children's ids.
Status walk_blobs(const fs::path& file, const PushSource& s, const NameWalk& walk) {
  Result<std::optional<SnapshotNames>> names = read_snapshot_names(file);
  if (!names) return names.error();
  if (!*names) return damaged_names("the file has none");
  std::vector<ChildRecord> records;
  std::optional<std::string_view> holder = (*names)->children_of(0);
  if (!holder || !read_child_records(*holder, records) || records.size() != 1 || !records[0].is_dir)
    return damaged_names("the root has no record");
  const PushRow* root = s.find(stored_id(records[0].id));
  if (!root || !root->dir) return damaged_names("the root has no row");
  struct Queued {
    std::string path;
    const PushRow* row;
  };
  std::vector<Queued> queue{{s.info().root_path, root}};
  walk.folder(*root, s.info().root_path, 0);
  std::unordered_set<int64_t> met{root->id};
  for (size_t k = 0; k < queue.size(); ++k) {
    const std::string parent = std::move(queue[k].path);
    const int64_t id = queue[k].row->id;
    std::optional<std::string_view> blob = (*names)->children_of(static_cast<uint64_t>(id));
    if (!blob) continue;
    if (!read_child_records(*blob, records)) return damaged_names("folder " + std::to_string(id));
    const bool files = walk.files_of(id);
    for (const ChildRecord& r : records) {
      const std::string path = join_path(parent, r.name);
      const size_t name_at = path.size() - r.name.size();
      if (!r.is_dir) {
        if (files) walk.file(stored_id(r.id), path, name_at, r.modified);
        continue;
      }
      const PushRow* row = s.find(stored_id(r.id));
      if (!row || !row->dir || !met.insert(row->id).second) continue;  // as a rebuilt tree passes it over
      walk.folder(*row, path, name_at);
      queue.push_back({path, row});
    }
  }
  return success();
}

enum class Side : uint8_t { Now, Before, Folder };

/// A change between two snapshots, compare_space's way.
struct SpaceCandidate {
  int64_t folder;  // the folder both trees have
  int64_t id;      // the entry; the folder itself for small changes merged
  Side side;       // the tree whose names give its path
  bool dir;
  SpaceChangeKind kind;
  uint64_t size = 0;
  uint64_t prev_size = 0;
  uint32_t merged = 0;
  uint64_t magnitude() const { return size >= prev_size ? size - prev_size : prev_size - size; }
};

/// The changes that can make the cut of `limit`, ties at the cut included.
std::vector<SpaceCandidate> space_candidates(const PushSource& now, const PushSource& before, size_t limit) {
  // An entry is matched with the other tree's by its id, the hash of its path, as a comparison
  // by name does. A change counts in the folder both trees hold it in; inside a folder that is
  // new or gone, the folder is the change.
  auto folder_in = [](const PushSource& s, int64_t id) {
    const PushRow* r = s.find(id);
    return r && r->dir;
  };
  std::vector<SpaceCandidate> changes;
  auto added = [&](const PushRow& r) {
    if (r.size != 0 && folder_in(before, r.parent))
      changes.push_back({r.parent, r.id, Side::Now, r.dir, SpaceChangeKind::New, r.size, 0});
  };
  auto removed = [&](const PushRow& r) {
    if (r.size != 0 && folder_in(now, r.parent))
      changes.push_back({r.parent, r.id, Side::Before, r.dir, SpaceChangeKind::Deleted, 0, r.size});
  };
  const std::vector<PushRow>& a = now.rows();
  const std::vector<PushRow>& b = before.rows();
  size_t i = 0, k = 0;
  while (i < a.size() || k < b.size()) {
    if (k == b.size() || (i < a.size() && a[i].id < b[k].id)) {
      added(a[i++]);
    } else if (i == a.size() || b[k].id < a[i].id) {
      removed(b[k++]);
    } else {
      const PushRow& n = a[i++];
      const PushRow& o = b[k++];
      if (n.dir != o.dir) {  // a file became a folder or the other way round: two entries
        added(n);
        removed(o);
      } else if (!n.dir && n.size != o.size) {
        changes.push_back({n.parent, n.id, Side::Now, false,
                           n.size > o.size ? SpaceChangeKind::Grown : SpaceChangeKind::Shrunk, n.size, o.size});
      }
    }
  }

  // Per folder: a change of more than a quarter of the folder's churn stands alone; two or more
  // smaller ones become one item for the folder.
  std::stable_sort(changes.begin(), changes.end(), [](const SpaceCandidate& x, const SpaceCandidate& y) { return x.folder < y.folder; });
  std::vector<SpaceCandidate> items;
  for (size_t from = 0; from < changes.size();) {
    size_t to = from;
    unsigned __int128 churn = 0;
    while (to < changes.size() && changes[to].folder == changes[from].folder) churn += changes[to++].magnitude();
    SpaceCandidate folder{changes[from].folder, changes[from].folder, Side::Folder, true, SpaceChangeKind::Grown};
    const SpaceCandidate* single = nullptr;
    for (size_t c = from; c < to; ++c) {
      if (static_cast<unsigned __int128>(changes[c].magnitude()) * 4 > churn) {
        items.push_back(changes[c]);
        continue;
      }
      folder.size += changes[c].size;
      folder.prev_size += changes[c].prev_size;
      ++folder.merged;
      single = &changes[c];
    }
    if (folder.merged == 1) {
      items.push_back(*single);
    } else if (folder.merged > 1 && folder.size != folder.prev_size) {
      folder.kind = folder.size > folder.prev_size ? SpaceChangeKind::Grown : SpaceChangeKind::Shrunk;
      items.push_back(folder);
    }
    from = to;
  }
  if (items.empty() || limit == 0) return {};

  // Largest first, equal ones by path: paths only for those that can make the cut.
  const size_t cut = std::min(limit, items.size());
  std::nth_element(items.begin(), items.begin() + static_cast<ptrdiff_t>(cut - 1), items.end(),
                   [](const SpaceCandidate& x, const SpaceCandidate& y) { return x.magnitude() > y.magnitude(); });
  const uint64_t smallest = items[cut - 1].magnitude();
  items.erase(std::remove_if(items.begin(), items.end(), [&](const SpaceCandidate& c) { return c.magnitude() < smallest; }),
              items.end());
  return items;
}

}  // namespace

Result<PushSource> PushSource::read(const fs::path& file) {
  Result<std::optional<SnapshotInfo>> info = read_snapshot_info(file);
  if (!info) return info.error();
  if (!*info) return CommandError::general("The snapshot " + file.stem().string() + " was saved without names");
  if ((*info)->format_version > kSnapshotFormatVersion)
    return CommandError::general("The snapshot " + file.stem().string() + " was saved by a newer version of Ovelle (format " +
                                 std::to_string((*info)->format_version) + ")");
  PushSource s;
  s.file_ = file;
  s.info_ = std::move(**info);
  Result<SqliteConnection> c = SqliteConnection::open_for_reading(file);
  if (!c) return c.error();
  Result<sqlite3_stmt*> q = c->prepare(kSelectRows);
  if (!q) return q.error();
  s.rows_.reserve(std::min<uint64_t>(s.info_.entry_count, 1u << 26));
  large_pages(s.rows_);
  for (;;) {
    Result<bool> row = c->step(*q);
    if (!row) return row.error();
    if (!*row) break;
    const int64_t folders = sqlite3_column_int64(*q, 4), files = sqlite3_column_int64(*q, 5);
    if (folders < 0 || files < 0 || folders > UINT32_MAX || files > UINT32_MAX)
      return CommandError::sqlite("The snapshot is damaged: a folder has a count no tree has");
    s.rows_.push_back({sqlite3_column_int64(*q, 0), sqlite3_column_int64(*q, 1),
                       static_cast<uint64_t>(sqlite3_column_int64(*q, 2)), static_cast<uint32_t>(folders),
                       static_cast<uint32_t>(files), sqlite3_column_int64(*q, 3) != 0});
  }
  // Ids are hashes spread evenly, so their top bits say almost exactly where a row lies: about
  // two rows a bucket, one probe or two instead of a binary search over every row.
  s.shift_ = 64 - std::max(1, static_cast<int>(std::bit_width(s.rows_.size())) - 1);
  s.buckets_.assign((size_t{1} << (64 - s.shift_)) + 1, 0);
  s.ids_.reserve(s.rows_.size());
  large_pages(s.ids_);
  for (const PushRow& r : s.rows_) {
    s.ids_.push_back(r.id);
    ++s.buckets_[((static_cast<uint64_t>(r.id) ^ (uint64_t{1} << 63)) >> s.shift_) + 1];
  }
  for (size_t b = 1; b < s.buckets_.size(); ++b) s.buckets_[b] += s.buckets_[b - 1];
  return s;
}

const PushRow* PushSource::find(int64_t id) const {
  const size_t b = (static_cast<uint64_t>(id) ^ (uint64_t{1} << 63)) >> shift_;
  auto first = ids_.begin() + buckets_[b], last = ids_.begin() + buckets_[b + 1];
  auto it = std::lower_bound(first, last, id);
  return it != last && *it == id ? &rows_[static_cast<size_t>(it - ids_.begin())] : nullptr;
}

Result<std::unordered_map<int64_t, PushName>> PushSource::names(const std::vector<int64_t>& ids) const {
  std::unordered_set<int64_t> wanted(ids.begin(), ids.end());
  std::unordered_set<int64_t> folders_of_files;
  for (int64_t id : ids)
    if (const PushRow* r = find(id); r && !r->dir) folders_of_files.insert(r->parent);
  std::unordered_map<int64_t, PushName> out;
  out.reserve(wanted.size());
  NameWalk walk;
  walk.folder = [&](const PushRow& row, std::string_view path, size_t name_at) {
    if (wanted.count(row.id)) out[row.id] = {std::string(path), name_at, 0};
  };
  walk.files_of = [&](int64_t folder) { return folders_of_files.count(folder) > 0; };
  walk.file = [&](int64_t id, std::string_view path, size_t name_at, FileTime modified) {
    if (wanted.count(id)) out[id] = {std::string(path), name_at, modified};
  };
  Result<SqliteConnection> c = SqliteConnection::open_for_reading(file_);
  if (!c) return c.error();
  Result<sqlite3_stmt*> chunked = c->prepare(snapshot_sql::kHasChunks);
  if (!chunked) return chunked.error();
  Result<bool> has = c->step(*chunked);
  if (!has) return has.error();
  Status walked = *has ? walk_chunks(*c, *this, walk) : walk_blobs(file_, *this, walk);
  if (!walked) return walked.error();
  return out;
}

Result<PushTops> push_tops(const PushSource& now, const PushSource* before, size_t limit, std::vector<int64_t> names_of) {
  PushTops out;
  // Every file that can make the cut, ties at the cut included: only those need a path.
  std::vector<const PushRow*> files;
  for (const PushRow& r : now.rows())
    if (!r.dir) files.push_back(&r);
  if (limit == 0) files.clear();
  if (files.size() > limit) {
    std::nth_element(files.begin(), files.begin() + static_cast<ptrdiff_t>(limit - 1), files.end(),
                     [](const PushRow* a, const PushRow* b) { return a->size > b->size; });
    const uint64_t smallest = files[limit - 1]->size;
    files.erase(std::remove_if(files.begin(), files.end(), [&](const PushRow* r) { return r->size < smallest; }),
                files.end());
  }
  for (const PushRow* r : files) names_of.push_back(r->id);

  std::vector<SpaceCandidate> changes;
  if (before) changes = space_candidates(now, *before, limit);
  std::vector<int64_t> before_ids;
  for (const SpaceCandidate& c : changes) (c.side == Side::Before ? before_ids : names_of).push_back(c.id);

  Result<std::unordered_map<int64_t, PushName>> now_names = now.names(names_of);
  if (!now_names) return now_names.error();
  out.names = std::move(*now_names);
  std::unordered_map<int64_t, PushName> before_names;
  if (!before_ids.empty()) {
    Result<std::unordered_map<int64_t, PushName>> read = before->names(before_ids);
    if (!read) return read.error();
    before_names = std::move(*read);
  }

  std::vector<std::pair<const PushRow*, const PushName*>> picked;
  for (const PushRow* r : files)
    if (auto it = out.names.find(r->id); it != out.names.end()) picked.emplace_back(r, &it->second);
  std::sort(picked.begin(), picked.end(), [](const auto& a, const auto& b) {
    return a.first->size != b.first->size ? a.first->size > b.first->size : a.second->path < b.second->path;
  });
  if (picked.size() > limit) picked.resize(limit);
  for (const auto& [row, name] : picked) out.largest.push_back({name->path, std::string(name->name()), row->size, name->modified});

  std::vector<std::pair<const SpaceCandidate*, const std::string*>> chosen;
  for (const SpaceCandidate& c : changes) {
    const auto& names = c.side == Side::Before ? before_names : out.names;
    if (auto it = names.find(c.id); it != names.end()) chosen.emplace_back(&c, &it->second.path);
  }
  std::sort(chosen.begin(), chosen.end(), [](const auto& x, const auto& y) {
    return x.first->magnitude() != y.first->magnitude() ? x.first->magnitude() > y.first->magnitude()
                                                        : *x.second < *y.second;
  });
  if (chosen.size() > limit) chosen.resize(limit);
  for (const auto& [c, path] : chosen)
    out.changes.push_back({.path = *path, .is_dir = c->dir, .kind = c->kind, .size = c->size,
                           .prev_size = c->prev_size, .merged = c->merged});
  return out;
}

}  // namespace ovelle
