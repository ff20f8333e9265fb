/*
 * Walks a target into a new tree and puts that tree into the state once it is complete. A walk
 * that ends early becomes a command error, and the state's tree is then left as it was.
 */
#include "core/disk_scan.h"

#include "core/dir_compare.h"
#include "core/disk_walk.h"
#include "core/tree_builder.h"

namespace ovelle {

CommandError scan_cancelled() { return CommandError::custom("Scan cancelled"); }

Result<std::unique_ptr<ScanTree>> scan_directory(System& system, const std::string& target,
                                                 const ProgressSink& progress, unsigned workers,
                                                 const CancelCheck& cancelled) {
  TreeBuilder builder(target, workers);
  ProgressCounter counter(progress);
  // Every outcome but Done returns here, so finish() is reached only after a whole walk.
  switch (walk_tree(system, target, builder, counter, workers, cancelled)) {
    case WalkOutcome::RootUnreadable:
      return CommandError::general("During scan a single root directory for the disk does not exist");
    case WalkOutcome::Stopped:
      return CommandError::framework("the progress event could not be delivered");
    case WalkOutcome::Cancelled: return scan_cancelled();
    case WalkOutcome::Done: break;
  }
  return builder.finish();
}

Result<DirView> scan_and_install(ScanState& state, System& system, const std::string& target,
                          const std::string& snapshot_stem, bool snapshot_flag, const ProgressSink& progress) {
  // Taken before the walk starts, as each later check asks about cancelling relative to this
  // value.
  const uint64_t since = state.scan_cancel.begin();
  CancelCheck cancelled = [&] { return state.scan_cancel.cancelled(since); };
  Result<std::unique_ptr<ScanTree>> tree = scan_directory(system, target, progress, default_walk_workers(), cancelled);
  if (!tree) return tree.error();
  const ScanTree& t = **tree;
  // The view is made while `tree` still owns the nodes; the move below gives them away.
  DirView root = snapshot_flag ? compare_root(state.app_data_dir, t, t.root(), snapshot_stem) : to_dir_view(t, t.root());
  // Asked once more because a cancel may arrive after the walk, while the root is being compared.
  if (cancelled()) return scan_cancelled();
  state.replace_tree(std::move(*tree));
  return root;
}

}  // namespace ovelle
