#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/commands/scan_state.h"
#include "core/wire/wire_records.h"

namespace ovelle {

/// Lists one directory of the current tree, largest first, compared with the snapshot
/// `prev_snapshot_stem` when `snapshot_flag` is set; with `largest`, cut as keep_largest does.
Result<DirListing> list_directory(ScanState& state, const std::vector<std::string>& path_list,
                                        bool snapshot_flag, const std::string& prev_snapshot_stem,
                                        std::optional<size_t> largest = std::nullopt);

}  // namespace ovelle
