#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ovelle {

/// A mounted volume as the operating system reports it.
struct Volume {
  std::string mount_path;  // with its trailing separator
  uint64_t total_bytes = 0;
  uint64_t free_bytes = 0;  // all free bytes, not only the part left to this user
};

/// What the operating system provides beyond the standard library. The logic above it is
/// tested with a fake; a port to another system replaces one implementation.
struct System {
  virtual ~System() = default;

  /// The per-user local data folder joined with the application identifier, or nothing when
  /// the environment does not give one.
  virtual std::optional<std::filesystem::path> app_data_folder() = 0;

  /// Mounted local disks in mount-table order, one per mount point.
  virtual std::vector<Volume> list_volumes() = 0;
};

/// The implementation for the system this program was built for.
System& host_system();

}  // namespace ovelle
