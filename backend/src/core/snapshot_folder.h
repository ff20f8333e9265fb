#pragma once

#include <filesystem>

#include "core/result.h"

namespace ovelle {

/// The folder that holds every snapshot file, inside the application data folder.
std::filesystem::path snapshot_folder(const std::filesystem::path& app_data_dir);

/// Creates the snapshot folder and deletes every entry whose name does not split at "_" into a
/// one-byte, a twelve-byte and a third part. Stops at the first entry it cannot delete
/// (FileSystemError); fails with StartupError after deleting anything, so the user is told.
Status sweep_snapshot_folder(const std::filesystem::path& app_data_dir);

}  // namespace ovelle
