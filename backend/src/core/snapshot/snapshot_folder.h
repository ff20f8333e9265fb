// The snapshot folder: where it is, the names of saves in progress, and the start-up sweep of what
// does not belong there.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/base/result.h"

namespace ovelle {

/// The folder that holds every snapshot file, inside the application data folder.
std::filesystem::path snapshot_folder(const std::filesystem::path& app_data_dir);

/// The name a save writes under before it publishes `file_name`: it starts with ".", so no
/// reading of snapshot names takes it for a snapshot, and carries `tag` so that two saves never
/// share one.
std::string unfinished_save_name(std::string_view file_name, std::string_view tag);

/// True for a name unfinished_save_name gives: a file a save was writing when it was stopped.
bool is_unfinished_save(std::string_view name);

/// Creates the snapshot folder and deletes every file or link whose name fails the naming rule
/// (fits_naming_rule): stray names, and files left by a save that was killed. Folders are left
/// as they are: an error about one would come back at every start. What a killed save left is removed without a
/// word: it is the program's own leftover, not something the user put there. An entry that cannot be deleted does not stop
/// the sweep: the first such failure is answered once at the end (FileSystemError); otherwise
/// it fails with StartupError after deleting anything, so the user is told.
Status sweep_snapshot_folder(const std::filesystem::path& app_data_dir);

}  // namespace ovelle
