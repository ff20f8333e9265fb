// Reads one path's sizes from every snapshot, by when each scan ended, and fits its growth.
#include "core/forecast/path_forecast.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <tuple>

#include "core/base/local_time.h"
#include "core/snapshot/history_points.h"
#include "core/snapshot/snapshot_catalogue.h"
#include "core/snapshot/snapshot_reader.h"
#include "core/tree/path_id.h"

namespace ovelle {

namespace fs = std::filesystem;

namespace {

// Reads the fields as wall-clock time in the process's time zone and gives seconds since 1970.
// `tm` counts years from 1900 and months from 0, so March 2024 goes in as 124 and 2.
int64_t seconds_of_local(const LocalDateTime& t) {
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  tm.tm_isdst = -1;  // the zone's rule for that date, not today's
  return static_cast<int64_t>(std::mktime(&tm));
}

/// "/data/" and "/data" name one disk; "/" stays itself.
std::string without_trailing_separators(std::string p) {
  while (p.size() > 1 && (p.back() == '/' || p.back() == '\\')) p.pop_back();
  return p;
}

/// Days with one decimal: a forecast claims no more precision than that.
void write_days(JsonWriter& w, double days) {
  char text[32];
  // The cap keeps the text inside the buffer and the output a number: a growth rate close to zero
  // gives an enormous day count, which is written as 1000000000.0, 12 characters.
  std::snprintf(text, sizeof text, "%.1f", std::min(days, 1e9));
  w.raw(text);
}

}  // namespace

std::string_view trend_name(Trend t) {
  switch (t) {
    case Trend::NeedsMore: return "needs_more";
    case Trend::Growing: return "growing";
    case Trend::Shrinking: return "shrinking";
    case Trend::Steady: return "steady";
  }
  // Reached only by a value outside the enumerators. With no `default` in the switch, a compiler
  // can still warn when a new trend has no case.
  return "needs_more";
}

// Looks the entry up by the id of its path, so the path has to be spelled as it was when the ids
// were made. An error from the walk drops the points gathered so far.
Result<std::vector<SeriesPoint>> size_series(const fs::path& folder, const std::string& absolute_path) {
  std::vector<SeriesPoint> points;
  Status walked = for_each_entry_row(folder, path_id(absolute_path),
                                     [&](const SnapshotName& name, const SnapshotRow& row, const std::optional<SnapshotInfo>& info) {
                                       // The time in the snapshot's name is the fallback; the
                                       // recorded end of the scan replaces it below when there is
                                       // one.
                                       int64_t time = seconds_of_local(name.saved);
                                       std::optional<Volume> disk;
                                       // Nanoseconds to whole seconds, the unit `fit_growth` works
                                       // in: 1'700'000'000'500'000'000 becomes 1'700'000'000.
                                       if (info && info->scan_finished > 0) time = info->scan_finished / 1'000'000'000;
                                       // Total and free space count only as a pair; with one of
                                       // them absent the point carries no disk.
                                       if (info && info->disk_total_bytes && info->disk_free_bytes)
                                         disk = Volume{info->disk_mount_path, *info->disk_total_bytes, *info->disk_free_bytes};
                                       points.push_back({name.stem, time, row.size, false, std::move(disk)});
                                     });
  if (!walked) return walked.error();
  // Listing order differs between systems; time, then the name, gives one order everywhere.
  std::sort(points.begin(), points.end(),
            [](const SeriesPoint& a, const SeriesPoint& b) { return std::tie(a.time, a.stem) < std::tie(b.time, b.stem); });
  return points;
}

// Fits the path's series, then looks for a disk mounted exactly at that path, first among the
// volumes present, then in the snapshots. For a path that is no mount point `disk` stays empty,
// and the fit is still returned.
Result<PathForecast> forecast_path(const fs::path& folder, const std::string& absolute_path, System& system,
                                   const GrowthWindow& window, int64_t now) {
  Result<std::vector<SeriesPoint>> series = size_series(folder, absolute_path);
  if (!series) return series.error();
  PathForecast f;
  f.path = absolute_path;
  f.window_days = window.days;
  f.points = std::move(*series);
  std::vector<SizePoint> sizes;
  sizes.reserve(f.points.size());
  // One size per point in the same order, so `first_used` is an index into both lists; the sort in
  // `size_series` also meets the fit's demand for points ordered by time.
  for (const SeriesPoint& p : f.points) sizes.push_back({p.time, p.size});
  f.fit = fit_growth(sizes, window);
  // With 10 points and `first_used` 6, points 6 to 9 are marked. This happens for a NeedsMore fit
  // too: the marks show what was considered, not that a trend was found.
  for (size_t i = f.fit.first_used; i < f.points.size(); ++i) f.points[i].used = true;

  const std::string wanted = without_trailing_separators(absolute_path);
  for (const Volume& v : system.list_volumes()) {
    if (without_trailing_separators(v.mount_path) != wanted) continue;
    // The empty last field says the figures are live; the recorded case below puts the snapshot's
    // time there.
    f.disk = DiskFill{v.mount_path, v.total_bytes, v.free_bytes, days_until_full(f.fit, v.free_bytes), std::nullopt};
    break;
  }
  if (f.disk) return f;
  // Not mounted now: the newest figures a save of this disk recorded, the time since counted off.
  for (auto p = f.points.rbegin(); p != f.points.rend(); ++p) {
    // The points are sorted by time, so walking backwards meets the newest record first. The mount
    // path is compared again because a snapshot may carry the figures of a disk mounted elsewhere.
    if (!p->disk || without_trailing_separators(p->disk->mount_path) != wanted) continue;
    const Volume& v = *p->disk;
    std::optional<FullForecast> full = days_until_full(f.fit, v.free_bytes);
    if (full) {
      // With 100 GB free at 10 GB a day the disk had 10 days left; measured 3 days ago, 7 remain,
      // and after 12 days the answer stops at 0. A point later than `now` counts as no time
      // elapsed, so it cannot lengthen the forecast.
      const double elapsed = std::max<double>(0, static_cast<double>(now - p->time) / kSecondsPerDay);
      full->days = std::max(0.0, full->days - elapsed);
      full->earliest_days = std::max(0.0, full->earliest_days - elapsed);
      if (full->latest_days) full->latest_days = std::max(0.0, *full->latest_days - elapsed);
    }
    f.disk = DiskFill{v.mount_path, v.total_bytes, v.free_bytes, full, p->time};
    break;
  }
  return f;
}

// Makes the same path comparison as `forecast_path` without reading any sizes, so the two must
// keep treating trailing separators alike. Empty recorded paths are passed over, or they would
// match an empty `absolute_path`.
bool can_have_disk(const std::string& absolute_path, const std::vector<Volume>& volumes,
                   const std::vector<std::string>& recorded) {
  const std::string wanted = without_trailing_separators(absolute_path);
  for (const Volume& v : volumes)
    if (without_trailing_separators(v.mount_path) == wanted) return true;
  for (const std::string& mount_path : recorded)
    if (!mount_path.empty() && without_trailing_separators(mount_path) == wanted) return true;
  return false;
}

void write_json(JsonWriter& w, const PathForecast& f) {
  w.begin_object();
  w.key("path").string(f.path);
  w.key("trend").string(trend_name(f.fit.trend));
  w.key("more_needed").u64(f.fit.more_needed);
  w.key("window_days").i64(f.window_days);
  // Rates are rounded to whole bytes, so a slope of 0.4 bytes a day is written as 0; `trend` was
  // decided on the unrounded value.
  w.key("per_day").i64(std::llround(f.fit.per_day));
  w.key("low_per_day").i64(std::llround(f.fit.low_per_day));
  w.key("high_per_day").i64(std::llround(f.fit.high_per_day));
  w.key("restarted").boolean(f.fit.restarted);
  w.key("points").begin_array();
  for (const SeriesPoint& p : f.points) {
    w.begin_object();
    w.key("name").string(p.stem);
    w.key("time").i64(p.time);
    w.key("size").i64(p.size);
    w.key("used").boolean(p.used);
    w.end_object();
  }
  w.end_array();
  w.key("disk");
  if (!f.disk) {
    w.null();
  } else {
    w.begin_object();
    w.key("mount_path").string(f.disk->mount_path);
    w.key("total_bytes").u64(f.disk->total_bytes);
    w.key("free_bytes").u64(f.disk->free_bytes);
    w.key("full_in_days");
    // Null unless the fit says Growing. The latest day can be null on its own, when the low end of
    // the rate is not above zero.
    if (f.disk->full) write_days(w, f.disk->full->days); else w.null();
    w.key("full_in_earliest_days");
    if (f.disk->full) write_days(w, f.disk->full->earliest_days); else w.null();
    w.key("full_in_latest_days");
    if (f.disk->full && f.disk->full->latest_days) write_days(w, *f.disk->full->latest_days); else w.null();
    w.key("measured_at");
    if (f.disk->measured_at) w.i64(*f.disk->measured_at); else w.null();
    w.end_object();
  }
  w.end_object();
}

}  // namespace ovelle
