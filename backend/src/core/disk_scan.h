#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/result.h"
#include "core/scan_state.h"
#include "core/wire_records.h"

namespace ovelle {

/// Called with the running entry count every 10,000 entries; returns false when the event
/// could not be delivered, which stops the scan.
using ProgressSink = std::function<bool(uint64_t count)>;

/// Walks `target` into a new tree and installs it; answers the root's view, compared with the
/// snapshot `snapshot_stem` when `snapshot_flag` is set.
Result<DirView> disk_scan(ScanState& state, const std::string& target, const std::string& snapshot_stem,
                          bool snapshot_flag, const ProgressSink& progress);

}  // namespace ovelle
