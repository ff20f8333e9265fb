// An entry's size in every snapshot with the time of day, for the timeline; the older history
// answers dates only and keeps that shape.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/base/json_writer.h"
#include "core/base/result.h"
#include "core/snapshot/snapshot_schema.h"
#include "core/snapshot/snapshot_stem.h"

namespace ovelle {

/// One snapshot's size of the asked entry, with what tells the snapshot apart from others of
/// the same day: its stem, its save time and the root it was saved for.
struct HistoryTimePoint {
  std::string stem;
  std::string date_time;       // "%Y-%m-%d %H:%M:%S", the local save time (seconds 00)
  uint64_t date_sort_key = 0;  // the twelve digits of the name: orders snapshots by time
  int64_t size = 0;
  std::optional<std::string> root;  // the scanned root; only snapshots saved with names know it
};

void write_json(JsonWriter& w, const HistoryTimePoint& p);

/// Calls `fn` for every snapshot of `folder` that holds the entry `id`, with its name, the
/// entry's row and the snapshot's info record when it has one: the one read that the history
/// with times and the forecast share. Only a folder that cannot be listed is an error.
Status for_each_entry_row(const std::filesystem::path& folder, uint64_t id,
                          const std::function<void(const SnapshotName&, const SnapshotRow&,
                                                   const std::optional<SnapshotInfo>&)>& fn);

/// The entry's size in every snapshot of `folder` that holds it, oldest first, snapshots of one
/// minute by stem. The same snapshots as entry_history counts; only a folder that cannot be
/// listed is an error (FileSystemError).
Result<std::vector<HistoryTimePoint>> entry_history_points(const std::filesystem::path& folder,
                                                           const std::string& absolute_path);

}  // namespace ovelle
