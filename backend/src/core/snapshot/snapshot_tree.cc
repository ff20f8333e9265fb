// Rebuilding a scan tree from a snapshot saved with names, to open it or compare two snapshots.
#include "core/snapshot/snapshot_tree.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "core/tree/child_records.h"
#include "core/tree/path_id.h"
#include "core/snapshot/snapshot_stem.h"

namespace ovelle {

namespace {

// A NameRef holds lengths below 2^20; no file system allows names near that.
constexpr uint64_t kLongestName = (uint64_t{1} << 20) - 1;
// A child record's kind, id, size, two times and name length, with an empty name.
constexpr size_t kSmallestRecord = 1 + 8 + 1 + 8 + 8 + 1;

CommandError damaged(uint64_t dir_id) {
  return CommandError::sqlite("The names of directory " + std::to_string(stored_id(dir_id)) +
                              " in the snapshot are damaged");
}

}  // namespace

Result<std::unique_ptr<ScanTree>> rebuild_tree(const SnapshotNames& names) {
  auto tree = std::make_unique<ScanTree>();
  tree->root_path = names.info.root_path;
  tree->has_usage = false;  // read below when the file records it
  tree->scan_finished = names.info.scan_finished;
  // Every entry is a record of at least kSmallestRecord bytes in some blob, so the blobs bound
  // how many there can be; the info record's count is only checked against them at the end.
  const size_t most_entries = names.bytes.size() / kSmallestRecord;
  tree->dirs.reserve(std::min(names.blobs.size(), most_entries));
  tree->files.reserve(std::min<uint64_t>(names.info.entry_count, most_entries));
  tree->names.reserve(names.bytes.size() / 3);

  std::vector<ChildRecord> records;
  std::optional<std::string_view> holder = names.children_of(0);
  if (!holder || !read_child_records(*holder, records) || records.size() != 1 || !records[0].is_dir) return damaged(0);
  auto add_name = [&](std::string_view name) -> std::optional<NameRef> {
    if (name.size() > kLongestName) return std::nullopt;
    return tree->add_name(name);
  };
  const ChildRecord& root = records[0];
  std::optional<NameRef> root_name = add_name(root.name);
  if (!root_name) return damaged(0);
  tree->dirs.push_back({.name = *root_name, .size = root.size, .created = root.created, .modified = root.modified});
  // Disk usage, where the file records it: each directory's blob gives its subdirectories' and
  // its unusual files' bytes; the other files take their size in whole blocks.
  std::vector<UsageRecord> usage;
  uint32_t unit = 0;
  auto usage_blob = [&](uint64_t dir_id) {
    usage.clear();
    std::optional<std::string_view> blob = names.usage_of(dir_id);
    return !blob || read_usage_records(*blob, unit, usage);
  };
  tree->has_usage = !names.usage_blobs.empty();
  if (tree->has_usage) {
    if (!usage_blob(0)) return damaged(0);
    tree->usage_unit = unit;
    tree->dirs[0].usage = usage_of(usage, unit, root.id, 0);
  }
  // The tree keeps no ids; the stored ones lead from a directory to its children's blob.
  std::vector<uint64_t> dir_ids{root.id};
  dir_ids.reserve(names.blobs.size());

  // Breadth first, as a scan stores them: each directory's children are appended together, so
  // they are contiguous. Each blob is used once, so even a damaged file cannot loop.
  std::vector<uint8_t> used(names.blobs.size(), 0);
  for (size_t i = 0; i < tree->dirs.size(); ++i) {
    const uint64_t id = dir_ids[i];
    Dir links;
    links.first_subdir = static_cast<uint32_t>(tree->dirs.size());
    links.first_file = static_cast<uint32_t>(tree->files.size());
    auto blob = std::lower_bound(names.blobs.begin(), names.blobs.end(), stored_id(id),
                                 [](const SnapshotNames::Blob& b, int64_t k) { return b.dir_id < k; });
    if (blob != names.blobs.end() && blob->dir_id == stored_id(id) && !used[blob - names.blobs.begin()]) {
      used[blob - names.blobs.begin()] = 1;
      std::string_view bytes = std::string_view(names.bytes).substr(blob->offset, blob->length);
      if (!read_child_records(bytes, records)) return damaged(id);
      if (tree->has_usage && !usage_blob(id)) return damaged(id);
      for (const ChildRecord& r : records) {
        if (r.is_dir) continue;
        std::optional<NameRef> name = add_name(r.name);
        if (!name) return damaged(id);
        FileNode f{.name = *name, .size = r.size, .created = r.created, .modified = r.modified};
        if (tree->has_usage) {
          const uint64_t bytes = usage_of(usage, unit, r.id, r.size);
          const UsageKind kind = ScanTree::usage_kind_of(r.size, bytes, tree->usage_unit);
          f.usage_kind = static_cast<uint64_t>(kind);
          if (kind == UsageKind::Listed) tree->listed_usage.push_back({static_cast<uint32_t>(tree->files.size()), bytes});
        }
        tree->files.push_back(f);
        ++links.num_files;
      }
      for (const ChildRecord& r : records) {
        if (!r.is_dir) continue;
        std::optional<NameRef> name = add_name(r.name);
        if (!name) return damaged(id);
        tree->dirs.push_back({.name = *name, .size = r.size, .usage = tree->has_usage ? usage_of(usage, unit, r.id, 0) : 0,
                              .created = r.created, .modified = r.modified});
        dir_ids.push_back(r.id);
        ++links.num_subdir;
      }
    }
    Dir& d = tree->dirs[i];
    d.first_subdir = links.first_subdir;
    d.num_subdir = links.num_subdir;
    d.first_file = links.first_file;
    d.num_files = links.num_files;
  }
  if (tree->dirs.size() + tree->files.size() != names.info.entry_count)
    return CommandError::sqlite("The snapshot is damaged: it records " + std::to_string(names.info.entry_count) +
                                " entries but holds " + std::to_string(tree->dirs.size() + tree->files.size()));
  return tree;
}

Result<std::unique_ptr<ScanTree>> load_snapshot_tree(const std::filesystem::path& folder, const std::string& stem,
                                                     const std::string& purpose) {
  if (!is_safe_stem(stem))
    return CommandError::general("The snapshot name " + stem + " is not a file name in the snapshot folder");
  const std::filesystem::path file = snapshot_file_path(folder, stem);
  Result<std::optional<SnapshotInfo>> info = read_snapshot_info(file);
  if (!info) return info.error();
  if (!*info) return CommandError::general("The snapshot " + stem + " was saved without names, so it " + purpose);
  if ((*info)->format_version > kSnapshotFormatVersion)
    return CommandError::general("The snapshot " + stem + " was saved by a newer version of Ovelle (format " +
                                 std::to_string((*info)->format_version) + ")");
  Result<std::unique_ptr<ScanTree>> tree = read_chunked_tree(file, **info);
  if (!tree) return tree.error();
  if (!*tree) {
    Result<std::optional<SnapshotNames>> names = read_snapshot_names(file);
    if (!names) return names.error();
    if (!*names) return CommandError::general("The snapshot " + stem + " was saved without names, so it " + purpose);
    tree = rebuild_tree(**names);
    if (!tree) return tree.error();
  }
  Result<RecordedScope> scope = read_snapshot_scope(file);
  if (!scope) return scope.error();
  (*tree)->scope = std::move(*scope);
  return tree;
}

}  // namespace ovelle
