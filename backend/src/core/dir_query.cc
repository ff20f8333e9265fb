/*
 * Follows a list of folder names down from the root of the current tree and lists the folder it
 * ends at, with or without a comparison.
 */
#include "core/dir_query.h"

#include "core/dir_compare.h"
#include "core/dir_listing.h"

namespace ovelle {

Result<DirListing> list_directory(ScanState& state, const std::vector<std::string>& path_list,
                                        bool snapshot_flag, const std::string& prev_snapshot_stem) {
  // Held until the listing is built, since `tree` and `dir` refer into the state's tree.
  std::lock_guard<std::mutex> lock(state.tree_mutex);
  if (!state.current_tree) return CommandError::general("There is no root Dir object in backend memory state");
  const ScanTree& tree = *state.current_tree;
  const Dir* dir = &tree.root();
  // An empty list stays at the root.
  for (const std::string& word : path_list) {
    dir = tree.find_subdir(*dir, word);
    if (!dir)
      return CommandError::general("Requested query path has word " + word + " which was not found in that directory");
  }
  if (!snapshot_flag) return list_children(tree, *dir);
  return compare_children(state.app_data_dir, tree, *dir, prev_snapshot_stem, state.snapshot_children);
}

}  // namespace ovelle
