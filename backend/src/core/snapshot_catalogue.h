#pragma once

#include <string>
#include <vector>

#include "core/result.h"
#include "core/scan_state.h"
#include "core/wire_records.h"

namespace ovelle {

std::string get_snapshot_storage_path(const ScanState& state);
Result<std::vector<SnapshotFileInfo>> get_local_snapshot_files(const ScanState& state);
Status delete_snapshot_file(const ScanState& state, const std::string& stem);

}  // namespace ovelle
