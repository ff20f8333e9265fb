// How fast a size grows, from its sizes at known times: a robust line through the points of a
// recent window that starts again after a clean-up, and when a disk fills at that pace.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace ovelle {

inline constexpr int64_t kSecondsPerDay = 86400;

/// One size at one time (seconds since 1970-01-01 UTC).
struct SizePoint {
  int64_t time = 0;
  int64_t size = 0;
};

struct GrowthWindow {
  int64_t days = 28;          // only points this close to the newest one count
  size_t min_points = 3;      // fewer cannot show a trend apart from noise
  int64_t min_span_days = 2;  // points of one afternoon say nothing about a month
};

enum class Trend { NeedsMore, Growing, Shrinking, Steady };

struct GrowthFit {
  Trend trend = Trend::NeedsMore;
  /// With NeedsMore: how many more snapshots (at least a day apart when the span is short).
  size_t more_needed = 0;
  /// Bytes per day: the median of the pair slopes, and a range (about 95 %) from their spread.
  double per_day = 0;
  double low_per_day = 0;
  double high_per_day = 0;
  /// The points used are [first_used, end) of the sorted input.
  size_t first_used = 0;
  /// True when a clean-up inside the window moved first_used past it.
  bool restarted = false;
};

/// Fits `points`, which must be sorted by time. Pure: the same points give the same fit.
GrowthFit fit_growth(std::span<const SizePoint> points, const GrowthWindow& window = {});

/// When a disk with `free_bytes` left fills at the fitted pace: days, with the range the rate's
/// range gives. Nothing unless the fit says Growing; `latest_days` is nothing when the low end
/// of the rate is not above zero (it may never fill).
struct FullForecast {
  double days = 0;
  double earliest_days = 0;
  std::optional<double> latest_days;
};
std::optional<FullForecast> days_until_full(const GrowthFit& fit, uint64_t free_bytes);

}  // namespace ovelle
