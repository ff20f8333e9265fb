// ovelle forecast PATH: how fast a path grows across the snapshots and, for a disk, when it fills.
#include <ctime>
#include <cmath>
#include <iostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/forecast/path_forecast.h"
#include "core/snapshot/snapshot_folder.h"
#include "shell/cli/cli_commands.h"

namespace ovelle::cli {

namespace {

std::string days_text(double days) {
  std::ostringstream out;
  // The plural follows the rounded number, so 1.4 prints as "1 day" and 0.4 as "0 days".
  out << std::llround(days) << (std::llround(days) == 1 ? " day" : " days");
  return out.str();
}

std::string rate_text(double per_day, const OutputStyle& style) {
  return change_cell(std::llround(per_day), style) + " a day";
}

/// The growth line: "growing: +1.00 GB a day (range +0.90 GB to +1.10 GB) over 12 snapshots".
std::string growth_text(const PathForecast& f, const OutputStyle& style) {
  const GrowthFit& fit = f.fit;
  if (fit.trend == Trend::NeedsMore) {
    // Counts the points from first_used on; earlier ones are not part of the fit. With three or
    // more of them and still no trend, the text asks for a snapshot on a later day.
    const size_t held = f.points.size() - fit.first_used;
    std::string text = "needs " + std::to_string(fit.more_needed) + " more snapshot" + (fit.more_needed == 1 ? "" : "s");
    if (held >= 3) text += " on a later day";
    text += fit.restarted ? " since the clean-up" : "";
    return text + " to forecast (a daily scheduled snapshot takes them)";
  }
  const size_t used = f.points.size() - fit.first_used;
  std::string text = std::string(trend_name(fit.trend)) + ": " + rate_text(fit.per_day, style) + " (range " +
                     change_cell(std::llround(fit.low_per_day), style) + " to " +
                     change_cell(std::llround(fit.high_per_day), style) + ") over " + std::to_string(used) +
                     " snapshots";
  if (fit.restarted) text += " since the last clean-up";
  return text;
}

std::string disk_text(const DiskFill& d, const OutputStyle& style) {
  std::string text = "disk " + visible_text(d.mount_path) + ": " + size_cell(d.free_bytes, style) + " free of " +
                     size_cell(d.total_bytes, style);
  // Figures a save recorded are older than the forecast: the reader sees from when.
  if (d.measured_at) text += " when last saved (not mounted now)";
  text += ", ";
  // An empty full means that no fill date was forecast, so there is no range to print either.
  if (!d.full) return text + "not growing";
  text += "full in about " + days_text(d.full->days) + " (range " + std::to_string(std::llround(d.full->earliest_days));
  // Without a latest day the range stays open. Rounded values of 9, 7 and 12 give "about 9 days
  // (range 7 to 12 days)"; with no latest day the end reads "(range 7 days or never)".
  text += d.full->latest_days ? " to " + days_text(*d.full->latest_days) + ")" : " days or never)";
  return text;
}

}  // namespace

std::optional<std::string> disk_full_warning(Session& s, const std::string& path) {
  // The path is used as given, without scan_path(), so the caller must pass it in the form scans
  // use. The window is the default one, not a choice of the user.
  Result<PathForecast> f = forecast_path(snapshot_folder(s.state().app_data_dir), path, s.system(), {}, std::time(nullptr));
  // The order matters: each test guards the dereference in the next. Exactly kWarnWithinDays still
  // warns.
  if (!f || !f->disk || !f->disk->full || f->disk->full->days > kWarnWithinDays) return std::nullopt;
  return "Warning: " + disk_text(*f->disk, s.style());
}

int forecast_command(Session& s, const ForecastOptions& o) {
  const OutputStyle& style = s.style();
  const std::string path = s.scan_path(o.path);
  GrowthWindow window;
  window.days = o.window_days;
  Result<PathForecast> f = forecast_path(snapshot_folder(s.state().app_data_dir), path, s.system(), window, std::time(nullptr));
  if (!f) return fail(error_message(f.error()));
  // JSON is answered before the check for no points, so a script gets JSON in that case too.
  if (style.json) {
    JsonWriter w;
    write_json(w, *f);
    // The written text is parsed again only to be indented by json_text; ordered_json keeps the
    // fields in the order they were written.
    std::cout << json_text(nlohmann::ordered_json::parse(w.take())) << "\n";
    return 0;
  }
  // Having no snapshot of the path is an answer rather than a failure, so the status is 0.
  if (f->points.empty()) {
    std::cout << "No snapshot holds " << visible_text(path) << ": ovelle scan PATH --save takes one.\n";
    return 0;
  }
  std::cout << visible_text(path) << ": " << growth_text(*f, style) << "\n";
  if (f->disk) std::cout << disk_text(*f->disk, style) << "\n";
  return 0;
}

}  // namespace ovelle::cli
