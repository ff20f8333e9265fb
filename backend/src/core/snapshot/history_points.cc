// The history of one entry with times of day: several snapshots of one day are points of their
// own, and each names its snapshot so that the page can compare with it.
#include "core/snapshot/history_points.h"

#include <algorithm>

#include "core/base/local_time.h"
#include "core/tree/path_id.h"
#include "core/snapshot/snapshot_catalogue.h"
#include "core/snapshot/snapshot_reader.h"
#include "core/snapshot/snapshot_stem.h"

namespace ovelle {

namespace fs = std::filesystem;

void write_json(JsonWriter& w, const HistoryTimePoint& p) {
  w.begin_object();
  w.key("stem").string(p.stem);
  w.key("date_time").string(p.date_time);
  w.key("date_sort_key").u64(p.date_sort_key);
  w.key("size").i64(p.size);
  w.key("root");
  if (p.root)
    w.string(*p.root);
  else
    w.null();
  w.end_object();
}

Status for_each_entry_row(const fs::path& folder, uint64_t id,
                          const std::function<void(const SnapshotName&, const SnapshotRow&,
                                                   const std::optional<SnapshotInfo>&)>& fn) {
  return for_each_snapshot_file(folder, kMalformedInHistory, [&](const SnapshotName& name, const fs::path& file) {
    // One connection for both: a history reads every snapshot of the folder.
    Result<RowWithInfo> read = read_snapshot_row_with_info(file, id);
    if (read) fn(name, read->row, read->info);
  });
}

Result<std::vector<HistoryTimePoint>> entry_history_points(const fs::path& folder, const std::string& absolute_path) {
  std::vector<HistoryTimePoint> points;
  Status walked = for_each_entry_row(folder, path_id(absolute_path),
                                     [&](const SnapshotName& name, const SnapshotRow& row, const std::optional<SnapshotInfo>& info) {
                                       points.push_back({name.stem, format_date_time(name.saved), name.stamp, row.size,
                                                         info ? std::optional<std::string>(info->root_path) : std::nullopt});
                                     });
  if (!walked) return walked.error();
  // Listing order differs between systems; time, then the stem, gives one order everywhere.
  std::sort(points.begin(), points.end(), [](const HistoryTimePoint& a, const HistoryTimePoint& b) {
    return a.date_sort_key != b.date_sort_key ? a.date_sort_key < b.date_sort_key : a.stem < b.stem;
  });
  return points;
}

}  // namespace ovelle
