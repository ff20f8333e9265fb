#pragma once

#include <filesystem>
#include <string>

#include "core/scan_tree.h"
#include "core/wire_records.h"

namespace ovelle {

/// The root's view with its diff against the snapshot `stem`. Never fails: a snapshot that is
/// missing, unreadable, unsafely named or without the root's row counts as an empty root.
/// The root is never new.
DirView compare_root(const std::filesystem::path& app_data_dir, const ScanTree& tree, const Dir& root,
                     const std::string& stem);

}  // namespace ovelle
