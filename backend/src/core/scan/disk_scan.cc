// A walk into a new tree, with its progress, cancel and failure answers; installing the tree is the
// commands' job.
#include "core/scan/disk_scan.h"

#include <chrono>

#include "core/scan/disk_walk.h"
#include "core/scan/tree_builder.h"

namespace ovelle {

CommandError scan_cancelled() { return CommandError::custom("Scan cancelled"); }

Result<std::unique_ptr<ScanTree>> scan_directory(System& system, const std::string& target,
                                                 const ProgressSink& progress, unsigned workers,
                                                 const CancelCheck& cancelled, CurrentFolder* folder,
                                                 const ScanScope& scope) {
  TreeBuilder builder(target, workers);
  if (folder) folder->clear();
  ProgressCounter counter(progress, folder);
  switch (walk_tree(system, target, builder, counter, workers, cancelled, scope)) {
    case WalkOutcome::RootUnreadable:
      return CommandError::general("During scan a single root directory for the disk does not exist");
    case WalkOutcome::Stopped:
      return CommandError::framework("the progress event could not be delivered");
    case WalkOutcome::Cancelled: return scan_cancelled();
    case WalkOutcome::Done: break;
  }
  std::unique_ptr<ScanTree> tree = builder.finish();
  tree->scope = {scope.exclusions.patterns(), scope.cross_file_systems};
  tree->scan_finished = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::system_clock::now().time_since_epoch()).count();
  // Asked once the walk is over: mounts are few, and the table of mounts is read per question.
  for (MountedFolder& m : tree->mounts)
    if (std::optional<DeviceDescription> d = system.describe_device(m.device, m.path)) {
      m.source = d->source;
      m.fs_type = d->fs_type;
    }
  return tree;
}

}  // namespace ovelle
