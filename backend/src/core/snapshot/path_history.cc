// An entry's size across every snapshot that holds it, for the history chart.
#include "core/snapshot/path_history.h"

#include <algorithm>
#include <filesystem>

#include "core/base/local_time.h"
#include "core/tree/path_id.h"
#include "core/snapshot/snapshot_reader.h"
#include "core/snapshot/snapshot_catalogue.h"
#include "core/snapshot/snapshot_stem.h"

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
  std::vector<HistoryPoint> points;
  Status walked = for_each_snapshot_file(folder, kMalformedInHistory, [&](const SnapshotName& name, const fs::path& file) {
    // A file that cannot be read as a snapshot, or does not hold the entry, adds no point.
    if (Result<SnapshotRow> row = read_snapshot_row(file, id)) points.push_back({format_date(name.saved), row->size});
  });
  if (!walked) return walked.error();

  // Several snapshots of one day keep listing order.
  std::stable_sort(points.begin(), points.end(),
                   [](const HistoryPoint& a, const HistoryPoint& b) { return a.date < b.date; });
  return points;
}

}  // namespace ovelle
