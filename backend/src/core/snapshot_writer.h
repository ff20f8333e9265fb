#pragma once

#include <string>

#include "core/result.h"
#include "core/scan_state.h"

namespace ovelle {

/// Saves the current tree as a snapshot named after the first character of `selected_disk`.
Status write_current_tree(ScanState& state, const std::string& selected_disk);

}  // namespace ovelle
