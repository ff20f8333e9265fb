/*
 * Locates the snapshot folder and rids it of entries whose names lack the snapshot form. The sweep
 * judges by name alone, without opening an entry, and reports a startup error once it has deleted
 * something.
 */
#include "core/snapshot_folder.h"

#include <string_view>

#include "core/snapshot_stem.h"
#include "core/utf8.h"

namespace ovelle {

namespace fs = std::filesystem;

namespace {

// Receives the full file name and leaves the third part unchecked, so "C_123456789012_500.db" and
// its "-wal" companion both pass.
bool fits_snapshot_naming(std::string_view name) {
  auto parts = split_stem(name);
  return parts.size() == 3 && parts[0].size() == 1 && parts[1].size() == 12;
}

/// Deletes one entry the way a file is deleted: a folder is never removed, even an empty one.
std::error_code remove_as_file(const fs::path& p) {
  std::error_code ec;
  if (fs::symlink_status(p, ec).type() == fs::file_type::directory)
    return std::make_error_code(std::errc::is_a_directory);
  // An entry that has already vanished sets no error, so it counts as removed.
  fs::remove(p, ec);
  return ec;
}

}  // namespace

fs::path snapshot_folder(const fs::path& app_data_dir) { return app_data_dir / "tempsnapshot"; }

Status sweep_snapshot_folder(const fs::path& app_data_dir) {
  const fs::path folder = snapshot_folder(app_data_dir);
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return CommandError::file_system(ec);

  fs::directory_iterator it(folder, ec);
  if (ec) return CommandError::file_system(ec);
  bool deleted_any = false;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return CommandError::file_system(ec);
    const fs::path& entry = it->path();
    if (fits_snapshot_naming(to_lossy_utf8(entry.filename().native()))) continue;
    if (std::error_code rm = remove_as_file(entry)) return CommandError::file_system(rm);
    deleted_any = true;
  }
  // A failed increment turns the iterator into the end iterator, so the loop stops and the error
  // is caught here.
  if (ec) return CommandError::file_system(ec);
  if (deleted_any) return CommandError::startup("File(s) in the local storage failed to satisfy name constraints");
  return success();
}

}  // namespace ovelle
