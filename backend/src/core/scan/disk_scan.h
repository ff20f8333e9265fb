// A walk into a new tree, with its progress, cancel and failure answers; installing the tree is the
// commands' job.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/scan/disk_walk.h"
#include "core/scan/current_folder.h"
#include "core/scan/progress_counter.h"
#include "core/base/result.h"
#include "core/tree/scan_tree.h"
#include "core/base/system.h"

namespace ovelle {

/// The answer of a scan stopped by `cancel_scan`.
CommandError scan_cancelled();

/// Walks `target` into a new tree with `workers` threads. Fails only when the root cannot be
/// read as a directory (GeneralLogicalErr), a progress event was not delivered
/// (FrameworkError) or `cancelled` said so (scan_cancelled()); whatever below the root vanishes
/// or cannot be read is left out. The folder being listed is noted in `folder` now and then.
/// `scope` says what is left out and whether other file systems are entered; the tree records it.
Result<std::unique_ptr<ScanTree>> scan_directory(System& system, const std::string& target,
                                                 const ProgressSink& progress, unsigned workers,
                                                 const CancelCheck& cancelled = nullptr,
                                                 CurrentFolder* folder = nullptr, const ScanScope& scope = {});

}  // namespace ovelle
