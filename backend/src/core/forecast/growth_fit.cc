// The growth fit: pair slopes, their median and range, clean-up restarts, days until full.
#include "core/forecast/growth_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace ovelle {

namespace {

// A drop counts as a clean-up when it is this many times the usual step between snapshots:
// noise of a few steps stays inside the fit, a deleted download folder does not.
constexpr double kCleanupSteps = 5.0;
// Below this share of the size per week a size is called steady, whatever the sign.
constexpr double kSteadyShareOfSizePerWeek = 0.001;
// Two-sided 95 % normal quantile, for the rank interval of the median slope.
constexpr double kZ95 = 1.96;

double median_of_sorted(const std::vector<double>& v) {
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

/// The index of the first point after the last clean-up in [begin, end), or `begin`.
size_t after_last_cleanup(std::span<const SizePoint> p, size_t begin) {
  if (p.size() - begin < 3) return begin;  // one step has no "usual" to stand out from
  std::vector<double> steps;
  for (size_t i = begin + 1; i < p.size(); ++i) steps.push_back(std::fabs(double(p[i].size - p[i - 1].size)));
  std::sort(steps.begin(), steps.end());
  const double usual = median_of_sorted(steps);
  size_t start = begin;
  for (size_t i = begin + 1; i < p.size(); ++i) {
    const double drop = double(p[i - 1].size - p[i].size);
    // A steady size (usual step 0) restarts on any drop of more than a thousandth of it.
    const double floor = std::max(kCleanupSteps * usual, double(p[i - 1].size) / 1000);
    if (drop > 0 && drop > floor) start = i;
  }
  return start;
}

}  // namespace

GrowthFit fit_growth(std::span<const SizePoint> points, const GrowthWindow& window) {
  GrowthFit fit;
  if (points.empty()) {
    fit.more_needed = window.min_points;
    return fit;
  }
  const int64_t newest = points.back().time;
  size_t begin = 0;
  while (begin < points.size() && points[begin].time < newest - window.days * kSecondsPerDay) ++begin;
  const size_t start = after_last_cleanup(points, begin);
  fit.first_used = start;
  fit.restarted = start != begin;

  const std::span<const SizePoint> used = points.subspan(start);
  const size_t n = used.size();
  if (n < window.min_points) {
    fit.more_needed = window.min_points - n;
    return fit;
  }
  if (used.back().time - used.front().time < window.min_span_days * kSecondsPerDay) {
    fit.more_needed = 1;
    return fit;
  }

  std::vector<double> slopes;
  slopes.reserve(n * (n - 1) / 2);
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j)
      if (used[j].time > used[i].time)
        slopes.push_back(double(used[j].size - used[i].size) * kSecondsPerDay / double(used[j].time - used[i].time));
  std::sort(slopes.begin(), slopes.end());
  fit.per_day = median_of_sorted(slopes);

  // Sen's interval: the ranks of the sorted slopes that bound the median with ~95 % confidence,
  // from the variance of Kendall's statistic; clamped to the extreme slopes for few points.
  const double nn = double(n);
  const double c = kZ95 * std::sqrt(nn * (nn - 1) * (2 * nn + 5) / 18);
  const double m = double(slopes.size());
  const auto rank = [&](double r) { return slopes[size_t(std::clamp(std::round(r), 1.0, m)) - 1]; };
  fit.low_per_day = std::min(rank((m - c) / 2), fit.per_day);
  fit.high_per_day = std::max(rank((m + c) / 2 + 1), fit.per_day);

  const double size_now = double(std::max<int64_t>(used.back().size, 0));
  if (std::fabs(fit.per_day) * 7 <= size_now * kSteadyShareOfSizePerWeek)
    fit.trend = Trend::Steady;
  else
    fit.trend = fit.per_day > 0 ? Trend::Growing : Trend::Shrinking;
  return fit;
}

std::optional<FullForecast> days_until_full(const GrowthFit& fit, uint64_t free_bytes) {
  if (fit.trend != Trend::Growing || fit.per_day <= 0) return std::nullopt;
  const double free = double(free_bytes);
  FullForecast f;
  f.days = free / fit.per_day;
  f.earliest_days = free / std::max(fit.high_per_day, fit.per_day);
  if (fit.low_per_day > 0) f.latest_days = free / fit.low_per_day;
  return f;
}

}  // namespace ovelle
