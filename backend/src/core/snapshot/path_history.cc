#include "core/snapshot/path_history.h"

#include <algorithm>
#include <filesystem>

#include "core/base/local_time.h"
#include "core/tree/path_id.h"
#include "core/snapshot/snapshot_file.h"
#include "core/snapshot/snapshot_folder.h"
#include "core/snapshot/snapshot_stem.h"
#include "core/base/host_path.h"
#include "core/base/utf8.h"

namespace ovelle {

namespace fs = std::filesystem;

void write_json(JsonWriter& w, const HistoryPoint& p) {
  w.begin_array();
  w.string(p.date);
  w.i64(p.size);
  w.end_array();
}

Result<std::vector<HistoryPoint>> entry_history(const fs::path& folder, const std::string& absolute_path) {
  // The id is the scanner's own hash of the full path, so only the byte-identical spelling of
  // the path finds the entry.
  const uint64_t id = path_id(absolute_path);
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return CommandError::file_system(ec);

  std::vector<HistoryPoint> points;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return CommandError::file_system(ec);
    // Only snapshots the catalogue lists add points: copies and stray names would count twice.
    std::optional<SnapshotName> name = parse_snapshot_file_name(to_lossy_utf8(native_text(it->path().filename())));
    std::error_code status_ec;
    if (!name || it->symlink_status(status_ec).type() != fs::file_type::regular) continue;
    // A file that cannot be read as a snapshot, or does not hold the entry, adds no point.
    Result<SnapshotRow> row = read_snapshot_row(it->path(), id);
    if (!row) continue;
    points.push_back({format_date(name->saved), row->size});
  }
  if (ec) return CommandError::file_system(ec);

  // Several snapshots of one day keep listing order.
  std::stable_sort(points.begin(), points.end(),
                   [](const HistoryPoint& a, const HistoryPoint& b) { return a.date < b.date; });
  return points;
}

}  // namespace ovelle
