// What tells one state of a snapshot file from another.
#include "core/snapshot/file_version.h"

namespace ovelle {

namespace fs = std::filesystem;

std::optional<SnapshotFileVersion> snapshot_file_version(const fs::path& file) {
  std::error_code ec;
  SnapshotFileVersion v;
  v.file = file;
  v.size = fs::file_size(file, ec);
  if (ec) return std::nullopt;
  v.written = fs::last_write_time(file, ec);
  if (ec) return std::nullopt;
  fs::path log = file;
  log += "-wal";
  v.log_size = fs::file_size(log, ec);
  v.has_log = !ec;
  if (!v.has_log) v.log_size = 0;
  if (v.has_log) v.log_written = fs::last_write_time(log, ec);
  return v;
}

}  // namespace ovelle
