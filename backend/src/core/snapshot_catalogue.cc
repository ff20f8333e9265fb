#include "core/snapshot_catalogue.h"

#include <filesystem>

#include "core/local_time.h"
#include "core/number_text.h"
#include "core/snapshot_file.h"
#include "core/snapshot_folder.h"
#include "core/snapshot_stem.h"
#include "core/utf8.h"

namespace ovelle {

namespace fs = std::filesystem;

namespace {

Result<SnapshotFileInfo> read_file_name(const fs::path& entry) {
  std::string stem = to_lossy_utf8(entry.stem().native());
  if (stem.empty()) return CommandError::custom("Path failed to get file stem");
  std::vector<std::string_view> parts = split_stem(stem);
  if (parts.size() != 3)
    return CommandError::general("Invalid formatted snapshot file found in app local storage. Restart App.");

  Result<LocalDateTime> saved = parse_stamp(parts[1]);
  if (!saved) return saved.error();
  Result<uint64_t> sort_key = parse_u64(parts[1]);
  if (!sort_key) return sort_key.error();
  Result<uint64_t> size = parse_u64(parts[2]);
  if (!size) return size.error();
  return SnapshotFileInfo{std::string(parts[0]), format_date_time(*saved), *sort_key, *size, std::nullopt};
}

/// Removes one file; a folder of that name is refused rather than removed.
std::error_code remove_file(const fs::path& p) {
  std::error_code ec;
  if (fs::symlink_status(p, ec).type() == fs::file_type::directory)
    return std::make_error_code(std::errc::is_a_directory);
  if (!fs::remove(p, ec) && !ec) ec = std::make_error_code(std::errc::no_such_file_or_directory);
  return ec;
}

}  // namespace

Result<std::vector<SnapshotFileInfo>> list_snapshots(const fs::path& folder) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return CommandError::file_system(ec);
  std::vector<SnapshotFileInfo> out;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return CommandError::file_system(ec);
    std::error_code status_ec;
    if (!it->is_regular_file(status_ec) || status_ec) continue;
    if (is_snapshot_companion(to_lossy_utf8(it->path().filename().native()))) continue;
    Result<SnapshotFileInfo> info = read_file_name(it->path());
    if (!info) return info.error();
    // The name decides the listing; a file that cannot be read simply shows no root.
    if (Result<std::optional<SnapshotInfo>> stored = read_snapshot_info(it->path()); stored && *stored)
      info->root = (*stored)->root_path;
    out.push_back(std::move(*info));
  }
  if (ec) return CommandError::file_system(ec);
  return out;
}

Status delete_snapshot(const fs::path& folder, const std::string& stem) {
  if (!is_safe_stem(stem))
    return CommandError::general("Snapshot name \"" + stem + "\" does not name a file in the snapshot folder");
  const fs::path file = snapshot_file_path(folder, stem);
  if (std::error_code ec = remove_file(file)) return CommandError::file_system(ec);
  // A stale journal or write-ahead log left beside a new file of the same name would be replayed
  // into it, so the companions go with their snapshot.
  for (const fs::path& companion : snapshot_companions(file)) {
    std::error_code ec = remove_file(companion);
    if (ec && ec != std::errc::no_such_file_or_directory) return CommandError::file_system(ec);
  }
  return success();
}

}  // namespace ovelle
