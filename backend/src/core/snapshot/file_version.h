// What tells one state of a snapshot file from another, for what is read once and kept while the
// file is unchanged.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace ovelle {

/// A snapshot file's size and time of last write, and its write-ahead log's when it has one.
struct SnapshotFileVersion {
  std::filesystem::path file;
  uintmax_t size = 0;
  std::filesystem::file_time_type written;
  bool has_log = false;
  uintmax_t log_size = 0;
  std::filesystem::file_time_type log_written;
  bool operator==(const SnapshotFileVersion&) const = default;
};

/// The version of `file` now; nothing when the file cannot be looked at.
std::optional<SnapshotFileVersion> snapshot_file_version(const std::filesystem::path& file);

}  // namespace ovelle
