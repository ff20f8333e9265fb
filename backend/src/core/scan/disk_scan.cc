#include "core/scan/disk_scan.h"

#include <algorithm>
#include <chrono>

#include "core/query/dir_compare.h"
#include "core/scan/disk_walk.h"
#include "core/snapshot/snapshot_file.h"
#include "core/snapshot/snapshot_folder.h"
#include "core/snapshot/snapshot_stem.h"
#include "core/snapshot/snapshot_tree.h"
#include "core/scan/tree_builder.h"

namespace ovelle {

namespace {
constexpr unsigned kWalkersBesideComparison = 4;
}

CommandError scan_cancelled() { return CommandError::custom("Scan cancelled"); }

Result<std::unique_ptr<ScanTree>> scan_directory(System& system, const std::string& target,
                                                 const ProgressSink& progress, unsigned workers,
                                                 const CancelCheck& cancelled, CurrentFolder* folder) {
  TreeBuilder builder(target, workers);
  if (folder) folder->clear();
  ProgressCounter counter(progress, folder);
  switch (walk_tree(system, target, builder, counter, workers, cancelled)) {
    case WalkOutcome::RootUnreadable:
      return CommandError::general("During scan a single root directory for the disk does not exist");
    case WalkOutcome::Stopped:
      return CommandError::framework("the progress event could not be delivered");
    case WalkOutcome::Cancelled: return scan_cancelled();
    case WalkOutcome::Done: break;
  }
  std::unique_ptr<ScanTree> tree = builder.finish();
  tree->scan_finished = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::system_clock::now().time_since_epoch()).count();
  return tree;
}

Result<DirView> scan_and_install(ScanState& state, System& system, const std::string& target,
                          const std::string& snapshot_stem, bool snapshot_flag, const ProgressSink& progress) {
  unsigned workers = default_walk_workers();
  if (snapshot_flag && is_safe_stem(snapshot_stem)) {
    const std::filesystem::path file = snapshot_file_path(snapshot_folder(state.app_data_dir), snapshot_stem);
    // Refused before walking: a scan of one folder compared with a snapshot of another would
    // show every entry as new. Files without names do not know their root and are compared.
    Result<std::optional<SnapshotInfo>> info = read_snapshot_info(file);
    if (info && *info && (*info)->root_path != target) return other_root_error(snapshot_stem, (*info)->root_path, target);
    // Reading the snapshot's rows takes about as long as a walk of a large tree, so it runs
    // beside the walk: the first compared directory query then finds them ready.
    if (info) {
      state.snapshot_children.prepare_in_background(file);
      // That reading is one thread among the walkers: beside 16 of them it got a seventeenth of
      // two cores, and the first compared query waited 80 to 650 ms for its end; beside 4 it
      // ends before the walk. A cold walk with 4 still takes 0.39 of du's time.
      workers = std::min(workers, kWalkersBesideComparison);
    }
  }
  const uint64_t since = state.scan_cancel.begin();
  CancelCheck cancelled = [&] { return state.scan_cancel.cancelled(since); };
  Result<std::unique_ptr<ScanTree>> tree = scan_directory(system, target, progress, workers, cancelled, &state.scan_folder);
  if (!tree) return tree.error();
  const ScanTree& t = **tree;
  DirView root = snapshot_flag ? compare_root(state.app_data_dir, t, snapshot_stem) : to_dir_view(t, t.root(), t.root_id_path());
  if (cancelled()) return scan_cancelled();
  state.replace_tree(std::move(*tree));
  return root;
}

}  // namespace ovelle
