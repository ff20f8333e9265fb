#pragma once

#include <filesystem>

#include "core/result.h"

namespace ovelle {

/// The folder that holds every snapshot file, inside the application data folder.
std::filesystem::path snapshot_folder(const std::filesystem::path& app_data_dir);

/// Creates the snapshot folder and deletes every file or link that is neither a snapshot
/// (parse_snapshot_file_name) nor a companion of one: stray names, and files left by a save
/// that was killed. Folders are left as they are. An entry that cannot be deleted does not stop
/// the sweep: the first such failure is answered once at the end (FileSystemError); otherwise
/// it fails with StartupError after deleting anything, so the user is told.
Status sweep_snapshot_folder(const std::filesystem::path& app_data_dir);

}  // namespace ovelle
