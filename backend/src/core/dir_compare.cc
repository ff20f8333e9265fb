/*
 * Builds the root's view with the snapshot's stored size and counts as the previous side of its
 * diff.
 */
#include "core/dir_compare.h"

#include "core/snapshot_file.h"
#include "core/snapshot_stem.h"

namespace ovelle {

DirView compare_root(const std::filesystem::path& app_data_dir, const ScanTree& tree, const Dir& root,
                     const std::string& stem) {
  SnapshotRow previous{.id = static_cast<int64_t>(root.id), .dir_flag = true};
  // The stem is checked before it becomes part of a path; if it is refused or the read fails,
  // `previous` keeps its initial values.
  if (is_safe_stem(stem))
    if (Result<SnapshotRow> row = read_snapshot_row(snapshot_file_path(app_data_dir, stem), root.id)) previous = *row;
  DirView v = to_dir_view(tree, root);
  v.diff = DirDiff{
      .previous_size = static_cast<uint64_t>(previous.size),
      .prev_num_files = static_cast<uint64_t>(previous.sub_file_count),
      .prev_num_subdir = static_cast<uint64_t>(previous.sub_folder_count),
  };
  return v;
}

}  // namespace ovelle
