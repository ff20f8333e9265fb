// The forecast of one path: its sizes across the saved snapshots, the growth fitted to them and,
// for the root of a disk, when that disk fills.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/base/json_writer.h"
#include "core/base/result.h"
#include "core/base/system.h"
#include "core/forecast/growth_fit.h"

namespace ovelle {

/// The path's size in one snapshot, at the time its scan ended.
struct SeriesPoint {
  std::string stem;
  int64_t time = 0;  // seconds since 1970-01-01 UTC
  int64_t size = 0;
  bool used = false;  // inside the fitted window, after the last clean-up
  std::optional<Volume> disk;  // the disk holding the snapshot's root at the save, when recorded
};

struct DiskFill {
  std::string mount_path;
  uint64_t total_bytes = 0;
  uint64_t free_bytes = 0;
  std::optional<FullForecast> full;  // nothing when the disk is not growing; counted from now
  /// Nothing when the figures are the system's now; else when the snapshot that recorded them
  /// was saved (the disk is not mounted now).
  std::optional<int64_t> measured_at;
};

struct PathForecast {
  std::string path;
  int64_t window_days = 0;
  GrowthFit fit;
  std::vector<SeriesPoint> points;  // every snapshot that holds the path, oldest first
  std::optional<DiskFill> disk;     // when the path is the root of a mounted disk
};

/// The path's size in every snapshot of `folder` that holds it, oldest first. A snapshot saved
/// with names is timed by the end of its scan (to the second), an older one by its name (to the
/// minute, local time). Only a folder that cannot be listed is an error (FileSystemError).
Result<std::vector<SeriesPoint>> size_series(const std::filesystem::path& folder, const std::string& absolute_path);

/// The forecast of `absolute_path` from the snapshots of `folder`. The free space of a disk is
/// the system's figure now; for a disk not mounted now, the one the newest snapshot recorded,
/// the days until full then counted from `now` (seconds since 1970-01-01 UTC). Fails like
/// size_series.
Result<PathForecast> forecast_path(const std::filesystem::path& folder, const std::string& absolute_path,
                                   System& system, const GrowthWindow& window = {}, int64_t now = 0);

/// Whether forecast_path can find a disk for `absolute_path`: a volume of `volumes` is mounted
/// there, or a save recorded its disk there (`recorded`: the disks the snapshots recorded, as
/// SnapshotInfo::disk_mount_path). A caller that wants disks only skips the rest unread.
bool can_have_disk(const std::string& absolute_path, const std::vector<Volume>& volumes,
                   const std::vector<std::string>& recorded);

std::string_view trend_name(Trend t);

void write_json(JsonWriter& w, const PathForecast& f);

}  // namespace ovelle
