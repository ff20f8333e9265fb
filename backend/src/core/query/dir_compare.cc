// A directory compared with a snapshot: found, new and deleted children, and folders only the
// snapshot still has.
#include "core/query/dir_compare.h"

#include <algorithm>
#include <memory>

#include "core/tree/child_records.h"
#include "core/query/dir_listing.h"
#include "core/tree/path_id.h"
#include "core/snapshot/snapshot_reader.h"
#include "core/snapshot/snapshot_stem.h"

namespace ovelle {

namespace {

/// The previous rows of one directory, each claimed at most once by an entry of the tree.
class PreviousChildren {
 public:
  explicit PreviousChildren(std::vector<SnapshotRow> rows) : rows_(std::move(rows)), claimed_(rows_.size(), false) {
    by_id_.reserve(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i) by_id_.emplace_back(rows_[i].id, i);
    std::sort(by_id_.begin(), by_id_.end());
  }

  /// The unclaimed row stored under `id`, now claimed; nullptr when there is none.
  const SnapshotRow* claim(uint64_t id) {
    const int64_t stored = stored_id(id);
    auto it = std::lower_bound(by_id_.begin(), by_id_.end(), std::make_pair(stored, size_t{0}));
    for (; it != by_id_.end() && it->first == stored; ++it) {
      if (claimed_[it->second]) continue;
      claimed_[it->second] = true;
      return &rows_[it->second];
    }
    return nullptr;
  }

  /// Calls `fn` for every row no entry claimed, in the snapshot's order.
  template <class F>
  void for_each_unclaimed(F&& fn) const {
    for (size_t i = 0; i < rows_.size(); ++i)
      if (!claimed_[i]) fn(rows_[i]);
  }

 private:
  std::vector<SnapshotRow> rows_;
  std::vector<bool> claimed_;
  std::vector<std::pair<int64_t, size_t>> by_id_;
};

uint64_t as_count(int64_t stored) { return static_cast<uint64_t>(stored); }

/// What a snapshot recorded of the disk usage of one directory's children.
class PreviousUsage {
 public:
  /// Nothing when the snapshot does not record disk usage (saved before it did, or from a
  /// tree opened from such a file): the comparison then stays on apparent sizes.
  static Result<std::optional<PreviousUsage>> of(const std::filesystem::path& file, uint64_t dir_id) {
    Result<std::optional<std::string>> root = read_dir_usage(file, 0);
    if (!root) return root.error();
    if (!*root) return std::optional<PreviousUsage>();
    PreviousUsage out;
    Result<std::optional<std::string>> blob = dir_id == 0 ? root : read_dir_usage(file, dir_id);
    if (!blob) return blob.error();
    if (*blob && !read_usage_records(**blob, out.unit_, out.records_))
      return CommandError::sqlite("The disk usage of directory " + std::to_string(stored_id(dir_id)) +
                                  " in the snapshot is damaged");
    return std::optional<PreviousUsage>(std::move(out));
  }

  /// The bytes the row's entry took.
  uint64_t of(const SnapshotRow& row) const {
    return usage_of(records_, unit_, static_cast<uint64_t>(row.id), row.dir_flag ? 0 : as_count(row.size));
  }

 private:
  uint32_t unit_ = 0;
  std::vector<UsageRecord> records_;
};

/// The previous usage for a comparison in `basis`: only when both sides know disk usage.
Result<std::optional<PreviousUsage>> previous_usage(const std::filesystem::path& file, const ScanTree& tree,
                                                    SizeBasis basis, uint64_t dir_id) {
  if (basis != SizeBasis::Disk || !tree.has_usage) return std::optional<PreviousUsage>();
  return PreviousUsage::of(file, dir_id);
}

/// `row` with the size it had in the basis of `usage` (its disk usage when set).
SnapshotRow in_basis(SnapshotRow row, const std::optional<PreviousUsage>& usage) {
  if (usage) row.size = static_cast<int64_t>(usage->of(row));
  return row;
}

/// What a named snapshot says about the children of one directory, by stored id.
class StoredNames {
 public:
  /// Empty for a snapshot without names.
  static Result<StoredNames> of(const std::filesystem::path& file, bool named, uint64_t dir_id) {
    StoredNames out;
    if (!named) return out;
    Result<std::optional<std::string>> blob = read_dir_children(file, dir_id);
    if (!blob) return blob.error();
    if (!*blob) return out;
    out.blob_ = std::make_unique<std::string>(std::move(**blob));
    if (!read_child_records(*out.blob_, out.records_))
      return CommandError::sqlite("The names of directory " + std::to_string(stored_id(dir_id)) +
                                  " in the snapshot are damaged");
    return out;
  }

  const ChildRecord* find(int64_t stored) const {
    for (const ChildRecord& r : records_)
      if (stored_id(r.id) == stored) return &r;
    return nullptr;
  }

  /// The directory record named `name` whose id none of `taken` has.
  template <class Taken>
  const ChildRecord* find_dir(std::string_view name, Taken&& taken) const {
    for (const ChildRecord& r : records_)
      if (r.is_dir && r.name == name && !taken(r.id)) return &r;
    return nullptr;
  }

 private:
  std::unique_ptr<std::string> blob_;  // on the heap: the records point into it across moves
  std::vector<ChildRecord> records_;
};

DirView deleted_dir(const SnapshotRow& row, const ChildRecord* named = nullptr) {
  DirView v;
  v.name = named ? std::string(named->name) : "[deleted folder]";
  if (named) v.created = named->created, v.modified = named->modified;
  v.id = std::to_string(row.id);  // signed: the id as the snapshot stores it
  v.size = as_count(row.size);
  v.num_files = as_count(row.sub_file_count);
  v.num_subdir = as_count(row.sub_folder_count);
  v.diff = DirDiff{.deleted_dir_flag = true};
  return v;
}

FileView deleted_file(const SnapshotRow& row, const ChildRecord* named = nullptr) {
  FileView v;
  v.name = named ? std::string(named->name) : "[deleted file]";
  if (named) v.created = named->created, v.modified = named->modified;
  v.id = std::to_string(row.id);
  v.size = as_count(row.size);
  v.diff = FileDiff{.deleted_file_flag = true};
  return v;
}

}  // namespace

Result<DirListing> compare_children(const std::filesystem::path& folder, const ScanTree& tree, const Dir& dir,
                                    const std::string& path, const std::string& stem, SnapshotChildrenCache& cache,
                                    bool named, SizeBasis basis, bool mounts) {
  if (!is_safe_stem(stem))
    return CommandError::general("The snapshot name " + stem + " is not a file name in the snapshot folder");
  const std::filesystem::path file = snapshot_file_path(folder, stem);
  const uint64_t dir_id = ScanTree::dir_id(path);
  Result<std::vector<SnapshotRow>> rows = cache.children(file, dir_id);
  if (!rows) return rows.error();
  Result<std::optional<PreviousUsage>> usage = previous_usage(file, tree, basis, dir_id);
  if (!usage) return usage.error();
  if (!*usage) basis = SizeBasis::Apparent;
  for (SnapshotRow& row : *rows) row = in_basis(row, *usage);
  PreviousChildren previous(std::move(*rows));

  DirListing out;
  out.basis = basis;
  out.files.reserve(dir.num_files);
  out.subdirviews.reserve(dir.num_subdir);
  // The stored kind is not looked at: an entry that turned from file to folder is still found.
  for (const FileNode* f = tree.files_begin(dir); f != tree.files_end(dir); ++f) {
    FileView v = to_file_view(tree, *f, path, basis);
    const SnapshotRow* row = previous.claim(tree.file_id(path, *f));
    v.diff = row ? FileDiff{.previous_size = as_count(row->size)} : FileDiff{.new_file_flag = true};
    out.files.push_back(std::move(v));
  }
  for (const Dir* d = tree.subdirs_begin(dir); d != tree.subdirs_end(dir); ++d) {
    const std::string sub_path = join_path(path, tree.name(*d));
    DirView v = to_dir_view(tree, *d, sub_path, basis, mounts);
    const SnapshotRow* row = previous.claim(ScanTree::dir_id(sub_path));
    v.diff = row ? DirDiff{.previous_size = as_count(row->size),
                           .prev_num_files = as_count(row->sub_file_count),
                           .prev_num_subdir = as_count(row->sub_folder_count)}
                 : DirDiff{.new_dir_flag = true};
    out.subdirviews.push_back(std::move(v));
  }
  bool any_deleted = false;
  previous.for_each_unclaimed([&](const SnapshotRow&) { any_deleted = true; });
  Result<StoredNames> stored = any_deleted ? StoredNames::of(file, named, dir_id) : StoredNames();
  if (!stored) return stored.error();
  previous.for_each_unclaimed([&](const SnapshotRow& row) {
    if (row.dir_flag)
      out.subdirviews.push_back(deleted_dir(row, stored->find(row.id)));
    else
      out.files.push_back(deleted_file(row, stored->find(row.id)));
  });
  sort_largest_first(out);
  return out;
}

std::optional<Result<DirListing>> list_deleted_folder(const std::filesystem::path& folder, const ScanTree& tree,
                                                      const Dir& from, const std::string& from_path,
                                                      std::span<const std::string> words,
                                                      const std::string& stem, SnapshotChildrenCache& cache,
                                                      SizeBasis basis) {
  if (!is_safe_stem(stem) || words.empty()) return std::nullopt;
  const std::filesystem::path file = snapshot_file_path(folder, stem);
  // The first word names a folder the snapshot had in `from` and the tree no longer has: an id
  // that an entry of the tree still carries is not deleted, whatever its kind now.
  auto in_tree = [&](uint64_t id) {
    for (const FileNode* f = tree.files_begin(from); f != tree.files_end(from); ++f)
      if (tree.file_id(from_path, *f) == id) return true;
    for (const Dir* d = tree.subdirs_begin(from); d != tree.subdirs_end(from); ++d)
      if (ScanTree::dir_id(join_path(from_path, tree.name(*d))) == id) return true;
    return false;
  };
  Result<StoredNames> names = StoredNames::of(file, true, ScanTree::dir_id(from_path));
  if (!names) return Result<DirListing>(names.error());
  const ChildRecord* at = names->find_dir(words[0], in_tree);
  if (!at) return std::nullopt;
  uint64_t id = at->id;
  for (size_t i = 1; i < words.size(); ++i) {
    names = StoredNames::of(file, true, id);
    if (!names) return Result<DirListing>(names.error());
    at = names->find_dir(words[i], [](uint64_t) { return false; });
    if (!at) return std::nullopt;
    id = at->id;
  }

  Result<std::vector<SnapshotRow>> rows = cache.children(file, id);
  if (!rows) return Result<DirListing>(rows.error());
  names = StoredNames::of(file, true, id);
  if (!names) return Result<DirListing>(names.error());
  Result<std::optional<PreviousUsage>> usage = previous_usage(file, tree, basis, id);
  if (!usage) return Result<DirListing>(usage.error());
  DirListing out;
  out.basis = *usage ? basis : SizeBasis::Apparent;
  for (SnapshotRow row : *rows) {
    row = in_basis(row, *usage);
    if (row.dir_flag)
      out.subdirviews.push_back(deleted_dir(row, names->find(row.id)));
    else
      out.files.push_back(deleted_file(row, names->find(row.id)));
  }
  sort_largest_first(out);
  return Result<DirListing>(std::move(out));
}

DirView compare_root(const std::filesystem::path& folder, const ScanTree& tree, const std::string& stem,
                     SizeBasis basis) {
  const std::string path = tree.root_id_path();
  const uint64_t root_id = ScanTree::dir_id(path);
  SnapshotRow previous{.id = stored_id(root_id), .dir_flag = true};
  std::optional<PreviousUsage> usage;
  if (is_safe_stem(stem)) {
    const std::filesystem::path file = snapshot_file_path(folder, stem);
    if (Result<SnapshotRow> row = read_snapshot_row(file, root_id)) previous = *row;
    // The root's holder row (id 0) has the root's usage.
    if (Result<std::optional<PreviousUsage>> u = previous_usage(file, tree, basis, 0); u) usage = std::move(*u);
  }
  if (!usage) basis = SizeBasis::Apparent;
  previous = in_basis(previous, usage);
  DirView v = to_dir_view(tree, tree.root(), path, basis);
  v.basis = basis;
  v.diff = DirDiff{
      .previous_size = as_count(previous.size),
      .prev_num_files = as_count(previous.sub_file_count),
      .prev_num_subdir = as_count(previous.sub_folder_count),
  };
  return v;
}

CommandError other_root_error(const std::string& stem, const std::string& snapshot_root, const std::string& tree_root) {
  return CommandError::general("The snapshot " + stem + " was saved for " + snapshot_root + ", not for " + tree_root +
                               ": compare it with a scan of " + snapshot_root);
}

}  // namespace ovelle
