// The seam to the desktop's trash, to deleting files and to opening them: real on each system
// (platform/), faked in tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/result.h"

namespace ovelle {

/// What a delete could not remove: the first few paths with the system's reason, and how many.
struct DeleteLeftovers {
  static constexpr size_t kKept = 20;
  uint64_t count = 0;
  std::vector<std::pair<std::string, std::string>> kept;  // path, reason

  bool empty() const { return count == 0; }
  void add(std::string path, std::string reason) {
    if (kept.size() < kKept) kept.emplace_back(std::move(path), std::move(reason));
    ++count;
  }
};

/// Removing entries the way the desktop does. Paths are full paths of the system; nothing is
/// checked here about which paths may be touched: the commands decide that first.
struct EntryRemoval {
  virtual ~EntryRemoval() = default;

  /// Moves the file, folder or link `path` (a link itself, never what it points to) to the
  /// user's trash, where the file manager can restore it. FileSystemError with the system's
  /// reason when it cannot (no trash on that disk, denied).
  virtual Status move_to_trash(const std::string& path) = 0;

  /// Moves the entry most recently trashed from `path` back there. Refused, with nothing moved,
  /// when anything stands at `path` now, when its folder is gone, or when the trash holds no
  /// entry from `path`.
  virtual Status restore_from_trash(const std::string& path) = 0;

  /// Removes `path` and, for a folder, everything below it. A link is removed, never followed.
  /// Goes on past what it cannot remove and answers that (empty when all is gone).
  virtual DeleteLeftovers delete_tree(const std::string& path) = 0;

  /// Opens the file `path` with the desktop's default application for its type. Returns once
  /// the application was started (or could not be).
  virtual Status open_with_default_app(const std::string& path) {
    return CommandError::general("Opening " + path + " is not available here");
  }
};

}  // namespace ovelle
