// The history of one entry with times of day: several snapshots of one day are points of their
// own, and each names its snapshot so that the page can compare with it.
#include "core/snapshot/history_points.h"

#include <algorithm>

#include "core/base/host_path.h"
#include "core/base/local_time.h"
#include "core/tree/path_id.h"
#include "core/snapshot/snapshot_reader.h"
#include "core/snapshot/snapshot_stem.h"
#include "core/base/utf8.h"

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

Result<std::vector<HistoryTimePoint>> entry_history_points(const fs::path& folder, const std::string& absolute_path) {
  const uint64_t id = path_id(absolute_path);
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return CommandError::file_system(ec);
  std::vector<HistoryTimePoint> points;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return CommandError::file_system(ec);
    std::optional<SnapshotName> name = parse_snapshot_file_name(to_lossy_utf8(native_text(it->path().filename())));
    std::error_code status_ec;
    if (!name || it->symlink_status(status_ec).type() != fs::file_type::regular) continue;
    Result<SnapshotRow> row = read_snapshot_row(it->path(), id);
    if (!row) continue;
    HistoryTimePoint point{name->stem, format_date_time(name->saved), name->stamp, row->size, std::nullopt};
    if (Result<std::optional<SnapshotInfo>> info = read_snapshot_info(it->path()); info && *info) point.root = (*info)->root_path;
    points.push_back(std::move(point));
  }
  if (ec) return CommandError::file_system(ec);
  // Listing order differs between systems; time, then the stem, gives one order everywhere.
  std::sort(points.begin(), points.end(), [](const HistoryTimePoint& a, const HistoryTimePoint& b) {
    return a.date_sort_key != b.date_sort_key ? a.date_sort_key < b.date_sort_key : a.stem < b.stem;
  });
  return points;
}

}  // namespace ovelle
