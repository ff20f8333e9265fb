// Attaching a comparison to the tree already in memory: the page's "Compare with" after a scan or
// an opened snapshot, where a second walk would cost as long as the first.
#include "core/commands/tree_comparison.h"

#include <mutex>

#include "core/query/dir_compare.h"
#include "core/snapshot/snapshot_reader.h"
#include "core/snapshot/snapshot_folder.h"
#include "core/snapshot/snapshot_stem.h"

namespace ovelle {

namespace {
const char* const kNoTree = "There is no root Dir object in backend memory state";
}

Result<DirView> compare_current_tree(ScanState& state, const std::string& stem, std::optional<SizeBasis> usage) {
  if (!is_safe_stem(stem))
    return CommandError::general("The snapshot name " + stem + " is not a file name in the snapshot folder");
  const std::filesystem::path folder = snapshot_folder(state.app_data_dir);
  const std::filesystem::path file = snapshot_file_path(folder, stem);
  // Unlike the scan's root comparison, a snapshot that cannot be read is said so: the user chose
  // it from a list, and an empty root would read as "everything is new".
  Result<std::optional<SnapshotInfo>> info = read_snapshot_info(file);
  if (!info) return info.error();
  {
    std::lock_guard<std::mutex> lock(state.tree_mutex);
    if (!state.current_tree) return CommandError::general(kNoTree);
    const std::string& root = state.current_tree->root_path;
    if (*info && (*info)->root_path != root) return other_root_error(stem, (*info)->root_path, root);
  }
  // Read outside the tree's lock: queries of the tree go on meanwhile, and the first compared
  // listing after this answer finds the rows ready.
  state.snapshot_children.prepare(file);
  // A snapshot deleted and saved again under this stem is compared as any other.
  state.dropped_comparisons.restore(stem);
  std::lock_guard<std::mutex> lock(state.tree_mutex);
  // The tree may have been replaced while the rows were read: compare what is installed now.
  if (!state.current_tree) return CommandError::general(kNoTree);
  const ScanTree& tree = *state.current_tree;
  if (*info && (*info)->root_path != tree.root_path) return other_root_error(stem, (*info)->root_path, tree.root_path);
  DirView root = compare_root(folder, tree, stem, usage.value_or(SizeBasis::Apparent));
  if (!usage) root.basis.reset();
  return root;
}

Result<bool> prepare_comparison(ScanState& state, const std::string& stem) {
  if (!is_safe_stem(stem))
    return CommandError::general("The snapshot name " + stem + " is not a file name in the snapshot folder");
  state.snapshot_children.prepare_in_background(snapshot_file_path(snapshot_folder(state.app_data_dir), stem));
  return true;
}

}  // namespace ovelle
