// Snapshot files as versions before format 3 wrote them: one names blob (dir_children) and, in
// format 2, one disk usage blob (disk_usage) per directory. The program reads them still.
#pragma once

#include <filesystem>
#include <vector>

#include "core/snapshot/snapshot_writer.h"
#include "core/tree/child_records.h"

namespace ovelle::testing {

/// Writes `tree` to `file` in format 2, or in format 1 (no disk_usage table) when `with_usage`
/// is false. True when written.
inline bool save_older_snapshot(const ScanTree& tree, const std::filesystem::path& file, bool with_usage = true) {
  // A file that is not there is no error; other failures of this overload throw instead of
  // returning false.
  std::filesystem::remove(file);
  Result<SnapshotFileWriter> w = SnapshotFileWriter::open_private(file);
  if (!w) return false;
  // ids.dirs and ids.files run parallel to tree.dirs and tree.files, so a node's offset in its
  // array finds its id.
  const TreeIds ids = tree_ids(tree);
  // d must refer to an element of tree.dirs, because its address gives the index; a copy would
  // yield a meaningless one.
  auto dir_record = [&](const Dir& d) {
    return ChildRecord{.is_dir = true, .id = ids.dirs[&d - tree.dirs.data()], .size = d.size, .created = d.created,
                       .modified = d.modified, .name = tree.name(d)};
  };
  // Keyed blobs go in stored-id order, the root's holder under 0 among them.
  std::vector<std::pair<int64_t, int64_t>> order{{0, -1}};
  // The second member is the index into tree.dirs. The entry with -1 stands for no directory: its
  // blob holds a single record, the root itself.
  for (size_t i = 0; i < tree.dirs.size(); ++i) order.emplace_back(stored_id(ids.dirs[i]), i);
  std::sort(order.begin(), order.end());
  std::string blob;
  for (auto [stored, index] : order) {
    blob.clear();
    if (index < 0) {
      append_child_record(blob, dir_record(tree.root()));
    } else {
      const Dir& d = tree.dirs[index];
      // Within a blob the files come first, then the subdirectories.
      for (const FileNode* f = tree.files_begin(d); f != tree.files_end(d); ++f)
        append_child_record(blob, {.id = ids.files[f - tree.files.data()], .size = f->size, .created = f->created,
                                   .modified = f->modified, .name = tree.name(*f)});
      for (const Dir* s = tree.subdirs_begin(d); s != tree.subdirs_end(d); ++s) append_child_record(blob, dir_record(*s));
    }
    if (!w->insert_dir_children(static_cast<uint64_t>(stored), blob)) return false;
  }
  for (auto [stored, index] : order) {
    // Leaves at the first pass when no usage is wanted or the tree has none, so no usage blob is
    // written.
    if (!with_usage || !tree.has_usage) break;
    blob.clear();
    begin_usage_records(blob, tree.usage_unit);
    if (index < 0) {
      append_usage_record(blob, {ids.dirs[0], tree.root().usage});
    } else {
      const Dir& d = tree.dirs[index];
      // Rounded files get no record, whereas subdirectories always do. A blob may therefore hold
      // only what begin_usage_records put there.
      for (const FileNode* f = tree.files_begin(d); f != tree.files_end(d); ++f)
        if (static_cast<UsageKind>(f->usage_kind) != UsageKind::Rounded)
          append_usage_record(blob, {ids.files[f - tree.files.data()], tree.usage(*f)});
      for (const Dir* s = tree.subdirs_begin(d); s != tree.subdirs_end(d); ++s)
        append_usage_record(blob, {ids.dirs[s - tree.dirs.data()], s->usage});
    }
    if (!w->insert_dir_usage(static_cast<uint64_t>(stored), blob)) return false;
  }
  std::vector<SnapshotRowData> rows;
  // Row i belongs to tree.dirs[i] until the sort. The next loop relies on that to set parents by
  // index, even while file rows are being appended behind.
  for (size_t i = 0; i < tree.dirs.size(); ++i) {
    const Dir& d = tree.dirs[i];
    rows.push_back({.id = ids.dirs[i], .size = d.size, .sub_folder_count = d.num_subdir, .sub_file_count = d.num_files,
                    .dir_flag = true});
  }
  for (size_t i = 0; i < tree.dirs.size(); ++i) {
    const Dir& d = tree.dirs[i];
    // The root is nobody's subdirectory, so its parent_id keeps the default.
    for (const Dir* s = tree.subdirs_begin(d); s != tree.subdirs_end(d); ++s) rows[s - tree.dirs.data()].parent_id = ids.dirs[i];
    for (const FileNode* f = tree.files_begin(d); f != tree.files_end(d); ++f)
      rows.push_back({.id = ids.files[f - tree.files.data()], .size = f->size, .parent_id = ids.dirs[i]});
  }
  // Must come after the parents are set, since sorting breaks the match between row and directory
  // index.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const SnapshotRowData& a, const SnapshotRowData& b) { return stored_id(a.id) < stored_id(b.id); });
  for (const SnapshotRowData& row : rows)
    if (!w->insert(row)) return false;
  // The version follows what was written: asking for usage on a tree without it still gives format
  // 1.
  SnapshotInfo info{.format_version = with_usage && tree.has_usage ? 2 : 1, .root_path = tree.root_path,
                    .saved_for = tree.root_path, .scan_finished = tree.scan_finished,
                    .entry_count = tree.dirs.size() + tree.files.size()};
  // The chain stops at the first failure. Information and scope go in before the commit, and the
  // log mode changes only after it.
  if (!w->write_info(info) || !w->write_scope(tree.scope) || !w->commit() || !w->use_write_ahead_log() || !w->close())
    return false;
  return true;
}

}  // namespace ovelle::testing
