#include "core/disk_scan.h"

#include "core/dir_compare.h"
#include "core/disk_walk.h"
#include "core/tree_builder.h"

namespace ovelle {

Result<std::unique_ptr<ScanTree>> scan_directory(System& system, const std::string& target,
                                                 const ProgressSink& progress, unsigned workers) {
  TreeBuilder builder(target, workers);
  ProgressCounter counter(progress);
  switch (walk_tree(system, target, builder, counter, workers)) {
    case WalkOutcome::RootUnreadable:
      return CommandError::general("During scan a single root directory for the disk does not exist");
    case WalkOutcome::Stopped:
      return CommandError::framework("the progress event could not be delivered");
    case WalkOutcome::Done: break;
  }
  return builder.finish();
}

Result<DirView> scan_and_install(ScanState& state, System& system, const std::string& target,
                          const std::string& snapshot_stem, bool snapshot_flag, const ProgressSink& progress) {
  Result<std::unique_ptr<ScanTree>> tree = scan_directory(system, target, progress, default_walk_workers());
  if (!tree) return tree.error();
  const ScanTree& t = **tree;
  DirView root = snapshot_flag ? compare_root(state.app_data_dir, t, t.root(), snapshot_stem) : to_dir_view(t, t.root());
  state.replace_tree(std::move(*tree));
  return root;
}

}  // namespace ovelle
