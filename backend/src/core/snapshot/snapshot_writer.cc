#include "core/snapshot/snapshot_writer.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <thread>
#include <mutex>
#include <vector>

#include "core/tree/child_records.h"
#include "core/base/folder_files.h"
#include "core/base/host_path.h"
#include "core/base/local_time.h"
#include "core/snapshot/snapshot_file.h"
#include "core/snapshot/snapshot_folder.h"
#include "core/snapshot/snapshot_stem.h"

namespace ovelle {

namespace fs = std::filesystem;

namespace {

/// Every entry of the tree as one row, root first, walked with a stack on the heap so that the
/// depth of a tree is bounded by memory, not by the call stack.
std::vector<SnapshotRowData> tree_rows(const ScanTree& tree, const TreeIds& ids) {
  std::vector<SnapshotRowData> rows;
  rows.reserve(tree.dirs.size() + tree.files.size());
  struct Pending {
    uint32_t dir;
    uint64_t parent_id;
  };
  std::vector<Pending> stack{{0, 0}};
  while (!stack.empty()) {
    Pending p = stack.back();
    stack.pop_back();
    const Dir& d = tree.dirs[p.dir];
    const uint64_t id = ids.dirs[p.dir];
    rows.push_back({.id = id, .size = d.size, .parent_id = p.parent_id, .sub_folder_count = d.num_subdir,
                    .sub_file_count = d.num_files, .dir_flag = true});
    for (const FileNode* f = tree.files_begin(d); f != tree.files_end(d); ++f)
      rows.push_back({.id = ids.files[f - tree.files.data()], .size = f->size, .parent_id = id});
    for (uint32_t i = 0; i < d.num_subdir; ++i) stack.push_back({d.first_subdir + i, id});
  }
  return rows;
}

/// SQLite keeps rows in the order of their signed id. Inserting in that order appends at the
/// right edge of the table's B-tree instead of splitting pages all over it, several times faster
/// for millions of rows. The sort is stable: entries that share an id (files whose paths are not
/// Unicode) keep walk order, so the same row wins as it would unsorted.
void sort_as_stored(std::vector<SnapshotRowData>& rows) {
  std::stable_sort(rows.begin(), rows.end(), [](const SnapshotRowData& a, const SnapshotRowData& b) {
    return stored_id(a.id) < stored_id(b.id);
  });
}

ChildRecord dir_record(const ScanTree& tree, const TreeIds& ids, const Dir& d) {
  return {.is_dir = true, .id = ids.dirs[&d - tree.dirs.data()], .size = d.size, .created = d.created,
          .modified = d.modified, .name = tree.name(d)};
}

/// The names of every directory's children, one blob per directory, plus the blob under id 0
/// that holds the root, written in stored-id order for the same reason as the rows.
Status write_names(const ScanTree& tree, const TreeIds& ids, SnapshotFileWriter& writer) {
  std::vector<std::pair<int64_t, int64_t>> order;  // stored id, directory index (-1: the root's holder)
  order.reserve(tree.dirs.size() + 1);
  order.emplace_back(0, -1);
  for (size_t i = 0; i < tree.dirs.size(); ++i) order.emplace_back(stored_id(ids.dirs[i]), i);
  std::sort(order.begin(), order.end());

  std::string blob;
  for (auto [stored, index] : order) {
    blob.clear();
    if (index < 0) {
      append_child_record(blob, dir_record(tree, ids, tree.root()));
    } else {
      const Dir& d = tree.dirs[index];
      for (const FileNode* f = tree.files_begin(d); f != tree.files_end(d); ++f)
        append_child_record(blob, {.id = ids.files[f - tree.files.data()], .size = f->size, .created = f->created, .modified = f->modified,
                                   .name = tree.name(*f)});
      for (const Dir* s = tree.subdirs_begin(d); s != tree.subdirs_end(d); ++s) append_child_record(blob, dir_record(tree, ids, *s));
    }
    if (Status s = writer.insert_dir_children(static_cast<uint64_t>(stored), blob); !s) return s.error();
  }
  return success();
}

/// Sixteen random hex digits: two saves running at once pick different temporary names (and a
/// clash would only fail the exclusive create, never mix two files).
std::string unique_tag() {
  std::random_device random;
  const uint64_t x = (static_cast<uint64_t>(random()) << 32) | random();
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(x));
  return out;
}

/// Writes and commits the private file `path`, whose handle is `file`, then makes it durable.
Status write_private_file(const fs::path& path, FileHandle file, const std::function<Status(SnapshotFileWriter&)>& write) {
  {
    Result<SnapshotFileWriter> writer = SnapshotFileWriter::open_private(path);
    if (!writer) return writer.error();
    if (Status s = write(*writer); !s) return s.error();
    if (Status s = writer->commit(); !s) return s.error();
    if (Status s = writer->close(); !s) return s.error();
  }
  return sync_to_disk(file);
}

}  // namespace

Status publish_snapshot(const fs::path& file, const std::function<Status(SnapshotFileWriter&)>& write) {
  const fs::path folder_path = file.has_parent_path() ? file.parent_path() : fs::path(".");
  const fs::path name = file.filename();
  Result<FileHandle> opened = open_folder(folder_path);
  if (!opened) return opened.error();
  OwnedHandle folder(*opened);

  const fs::path temporary = path_from_text(unfinished_save_name(native_text(name), unique_tag()));
  Result<FileHandle> created = create_new_file(folder.get(), temporary);
  if (!created) return created.error();
  OwnedHandle temporary_file(*created);

  Status written = write_private_file(folder_path / temporary, temporary_file.get(), write);
  temporary_file.reset();
  if (written) {
    // A log or journal left beside an earlier file of this name would be read into the new one.
    for (const fs::path& companion : snapshot_companions(name))
      if (Result<bool> gone = remove_in_folder(folder.get(), companion); !gone) written = gone.error();
    if (written) written = rename_in_folder(folder.get(), temporary, name);
  }
  if (!written) {
    remove_in_folder(folder.get(), temporary);
    return written;
  }
  // Published; the rename itself is durable once the folder is.
  return sync_to_disk(folder.get());
}

Status save_tree(const ScanTree& tree, const fs::path& file, const std::string& saved_for) {
  return publish_snapshot(file, [&](SnapshotFileWriter& writer) -> Status {
    const TreeIds ids = tree_ids(tree);
    // The rows are gathered and sorted on a second thread while this one writes the names: the
    // two share nothing but the tree and its ids, which neither changes.
    std::vector<SnapshotRowData> rows;
    std::thread sorter([&] {
      rows = tree_rows(tree, ids);
      sort_as_stored(rows);
    });
    Status names = write_names(tree, ids, writer);
    sorter.join();
    if (!names) return names.error();
    for (const SnapshotRowData& row : rows)
      if (Status s = writer.insert(row); !s) return s.error();
    std::vector<SnapshotRowData>().swap(rows);
    SnapshotInfo info{.root_path = tree.root_path, .saved_for = saved_for, .scan_finished = tree.scan_finished,
                      .entry_count = tree.dirs.size() + tree.files.size()};
    return writer.write_info(info);
  });
}

Status save_snapshot(ScanState& state, const std::string& selected_disk) {
  std::lock_guard<std::mutex> lock(state.tree_mutex);
  if (!state.current_tree || state.current_tree->empty()) return success();
  const ScanTree& tree = *state.current_tree;

  std::string stamp = format_stamp(local_now());
  Result<std::string> letter = snapshot_letter(selected_disk);
  if (!letter) return letter.error();
  const std::string stem = make_stem(*letter, stamp, tree.root().size);
  Status saved = save_tree(tree, snapshot_file_path(snapshot_folder(state.app_data_dir), stem), selected_disk);
  if (saved) state.dropped_comparisons.restore(stem);
  return saved;
}

}  // namespace ovelle
