#include "core/path_history.h"

#include <algorithm>
#include <filesystem>

#include "core/local_time.h"
#include "core/path_id.h"
#include "core/snapshot_file.h"
#include "core/snapshot_folder.h"
#include "core/snapshot_stem.h"
#include "core/utf8.h"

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
    const fs::path& entry = it->path();
    if (is_snapshot_companion(to_lossy_utf8(entry.filename().native()))) continue;
    std::string stem = to_lossy_utf8(entry.stem().native());
    if (stem.empty()) return CommandError::custom("Path failed to get file stem");
    std::vector<std::string_view> parts = split_stem(stem);
    if (parts.size() != 3) return CommandError::general("Cannot parse malformed snapshot filename. Restart application");

    // A file that cannot be read as a snapshot, or does not hold the entry, adds no point.
    Result<SnapshotRow> row = read_snapshot_row(entry, id);
    if (!row) continue;
    Result<LocalDateTime> saved = parse_stamp(parts[1]);
    if (!saved) return saved.error();
    points.push_back({format_date(*saved), row->size});
  }
  if (ec) return CommandError::file_system(ec);

  // Several snapshots of one day keep listing order.
  std::stable_sort(points.begin(), points.end(),
                   [](const HistoryPoint& a, const HistoryPoint& b) { return a.date < b.date; });
  return points;
}

}  // namespace ovelle
