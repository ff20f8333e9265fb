#include "core/query/dir_query.h"

#include "core/wire/compact_listing.h"
#include "core/query/dir_compare.h"
#include "core/query/dir_listing.h"
#include "core/tree/path_id.h"
#include "core/snapshot/snapshot_file.h"
#include "core/snapshot/snapshot_folder.h"
#include "core/snapshot/snapshot_stem.h"
#include "core/snapshot/snapshot_tree.h"

namespace ovelle {

namespace {

Result<DirListing> list_or_compare(ScanState& state, const std::vector<std::string>& path_list, bool snapshot_flag,
                                   const std::string& prev_snapshot_stem, std::optional<size_t> largest) {
  if (!state.current_tree) return CommandError::general("There is no root Dir object in backend memory state");
  const ScanTree& tree = *state.current_tree;
  bool named = false;
  if (snapshot_flag && is_safe_stem(prev_snapshot_stem)) {
    // Only a snapshot with names knows its root; one without is compared as it always was.
    Result<std::optional<SnapshotInfo>> info = read_snapshot_info(snapshot_file_path(snapshot_folder(state.app_data_dir), prev_snapshot_stem));
    if (info && *info) {
      if ((*info)->root_path != tree.root_path)
        return other_root_error(prev_snapshot_stem, (*info)->root_path, tree.root_path);
      named = true;
    }
  }
  const Dir* dir = &tree.root();
  std::string path = tree.root_id_path();
  for (size_t i = 0; i < path_list.size(); ++i) {
    const Dir* sub = tree.find_subdir(*dir, path_list[i]);
    if (!sub && named) {
      std::span<const std::string> rest(path_list.begin() + i, path_list.end());
      if (auto deleted =
              list_deleted_folder(state.app_data_dir, tree, *dir, path, rest, prev_snapshot_stem, state.snapshot_children))
        return std::move(*deleted);
    }
    if (!sub)
      return CommandError::general("Requested query path has word " + path_list[i] +
                                   " which was not found in that directory");
    dir = sub;
    append_path(path, path_list[i]);
  }
  if (!snapshot_flag) return largest ? list_largest_children(tree, *dir, path, *largest) : list_children(tree, *dir, path);
  return compare_children(state.app_data_dir, tree, *dir, path, prev_snapshot_stem, state.snapshot_children, named);
}

Result<DirListing> list_under_lock(ScanState& state, const std::vector<std::string>& path_list, bool snapshot_flag,
                                   const std::string& prev_snapshot_stem, std::optional<size_t> largest) {
  std::lock_guard<std::mutex> lock(state.tree_mutex);
  if (!snapshot_flag) return list_or_compare(state, path_list, false, prev_snapshot_stem, largest);
  DroppedComparisons& dropped = state.dropped_comparisons;
  switch (dropped.next(prev_snapshot_stem)) {
    case DroppedComparisons::Next::Compare:
      return list_or_compare(state, path_list, true, prev_snapshot_stem, largest);
    case DroppedComparisons::Next::Uncompared:
      return list_or_compare(state, path_list, false, prev_snapshot_stem, largest);
    case DroppedComparisons::Next::ReportOnce: {
      Result<DirListing> compared = list_or_compare(state, path_list, true, prev_snapshot_stem, largest);
      // Only the snapshot's own failure tells of the drop; a wrong path is no answer about it.
      const bool snapshot_failed = !compared && compared.error().kind != ErrorKind::GeneralLogicalErr;
      if (compared || snapshot_failed) dropped.reported(prev_snapshot_stem, snapshot_failed);
      return compared;
    }
  }
  return list_or_compare(state, path_list, true, prev_snapshot_stem, largest);
}

}  // namespace

Result<DirListing> list_directory(ScanState& state, const std::vector<std::string>& path_list, bool snapshot_flag,
                                  const std::string& prev_snapshot_stem, std::optional<size_t> largest) {
  Result<DirListing> listing = list_under_lock(state, path_list, snapshot_flag, prev_snapshot_stem, largest);
  // A plain listing was cut before its views were built; a compared one is cut here.
  if (listing && largest && !listing->rest) keep_largest(*listing, *largest);
  return listing;
}

}  // namespace ovelle
