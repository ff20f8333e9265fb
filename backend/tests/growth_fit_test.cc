/*
 * Checks a growth-rate fit over dated folder sizes and the disk-full forecast built on that fit.
 * Series of points are computed from a day number, handed to fit_growth, and the trend, the rate
 * and its range are compared with what the series was made from. The forecast tests pass the
 * resulting fit on to days_until_full together with a count of free bytes. Nothing here reads the
 * clock or a random source, so every run sees the same points.
 */
#include "core/forecast/growth_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace ovelle {
namespace {

constexpr double kGB = 1e9;
constexpr int64_t kDay = kSecondsPerDay;
constexpr int64_t kStart = 1'780'000'000;  // an afternoon in 2026

/// One point a day (plus `offset` seconds) for days [first, last], sized by `size(day)`.
std::vector<SizePoint> daily(int first, int last, const std::function<double(int)>& size, int64_t offset = 0) {
  // Both ends are included: days 0 to 20 give 21 points. Negative days lie before kStart. Sizes
  // are whole bytes, so the computed value is rounded to the nearest one.
  std::vector<SizePoint> out;
  for (int d = first; d <= last; ++d) out.push_back({kStart + d * kDay + offset, std::llround(size(d))});
  return out;
}

// Appends without sorting, so `b` has to start after `a` ends for the points to stay in time
// order.
std::vector<SizePoint> joined(std::vector<SizePoint> a, const std::vector<SizePoint>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Noise that is the same on every run: up to 0.4 GB either way, negative steps included.
double noise(int d) { return 0.4 * kGB * std::sin(d * 2.3 + 0.7); }

struct FitCase {
  std::string name;
  std::vector<SizePoint> points;
  Trend trend;
  double rate = 0;             // bytes a day expected, when the trend has one
  double rate_tolerance = 0;   // share of `rate`
  bool range_holds_rate = true;
  bool restarted = false;
  // Index into `points`, not a day number: 10 means that the ten points before it were left out.
  size_t first_used = 0;
  size_t more_needed = 0;
};

std::vector<FitCase> fit_cases() {
  // The inner lambda captures by copy because `base` and `per_day` are gone once `grow` has
  // returned.
  const auto grow = [](double base, double per_day) { return [=](int d) { return base + per_day * d; }; };
  // A base is the size at day 0 even for a piece that starts later. In the first clean-up case day
  // 9 holds 50 + 9 = 59 GB and day 10 holds 20 + 10 = 30 GB, so the fit starts again at index 10.
  // Days -60 to -40 are 21 points, which makes 21 the first index inside the window, with no
  // restart.
  return {
      {"steady growth of 1 GB a day", daily(0, 20, grow(50 * kGB, kGB)), Trend::Growing, kGB, 0.01},
      {"noisy growth keeps the true rate in its range", daily(0, 27, [](int d) { return 80 * kGB + kGB * d + noise(d); }),
       Trend::Growing, kGB, 0.15},
      {"a clean-up in the middle restarts the fit",
       joined(daily(0, 9, grow(50 * kGB, kGB)), daily(10, 17, grow(20 * kGB, kGB))), Trend::Growing, kGB, 0.01,
       true, true, 10},
      {"a shrinking folder", daily(0, 10, grow(30 * kGB, -0.5 * kGB)), Trend::Shrinking, -0.5 * kGB, 0.01},
      {"the same size every day is steady", daily(0, 10, grow(30 * kGB, 0)), Trend::Steady, 0, 0},
      {"a few bytes a day on a large folder is steady", daily(0, 10, grow(30 * kGB, 1000)), Trend::Steady, 1000, 0.01},
      {"only the window counts: fast growth two months ago is left out",
       joined(daily(-60, -40, grow(0, 5 * kGB)), daily(-20, 0, grow(200 * kGB, kGB))), Trend::Growing, kGB, 0.01,
       true, false, 21},
      {"two snapshots need one more", daily(0, 1, grow(kGB, kGB)), Trend::NeedsMore, 0, 0, true, false, 0, 1},
      {"no snapshot needs three", {}, Trend::NeedsMore, 0, 0, true, false, 0, 3},
      {"three snapshots of one day need one on a later day",
       {{kStart, 10}, {kStart + 3600, 20}, {kStart + 7200, 30}}, Trend::NeedsMore, 0, 0, true, false, 0, 1},
      {"a clean-up just before the last two snapshots leaves too few",
       joined(daily(0, 9, grow(50 * kGB, kGB)), daily(10, 11, grow(5 * kGB, kGB))), Trend::NeedsMore, 0, 0, true,
       true, 10, 1},
      {"snapshots hours apart on irregular days",
       joined(daily(0, 6, grow(10 * kGB, 2 * kGB)), daily(7, 13, grow(10 * kGB, 2 * kGB), 5 * 3600)), Trend::Growing,
       2 * kGB, 0.05},
  };
}

TEST(GrowthFit, Table) {
  for (const FitCase& c : fit_cases()) {
    SCOPED_TRACE(c.name);
    const GrowthFit fit = fit_growth(c.points);
    EXPECT_EQ(fit.trend, c.trend);
    EXPECT_EQ(fit.restarted, c.restarted);
    EXPECT_EQ(fit.first_used, c.first_used);
    EXPECT_EQ(fit.more_needed, c.more_needed);
    if (c.trend == Trend::NeedsMore) continue;
    // The share is taken of the absolute rate, since a shrinking folder has a negative one. The
    // added 1e-6 keeps the allowance above zero where the expected rate is 0.
    EXPECT_NEAR(fit.per_day, c.rate, std::fabs(c.rate) * c.rate_tolerance + 1e-6);
    EXPECT_LE(fit.low_per_day, fit.per_day);
    EXPECT_GE(fit.high_per_day, fit.per_day);
    if (c.range_holds_rate) {
      // Exact growth gives a range of almost no width, where an error in the last digits could put
      // the true rate just outside. For 1 GB a day this allows about one byte.
      const double rounding = std::fabs(c.rate) * 1e-9 + 1e-6;
      EXPECT_LE(fit.low_per_day, c.rate + rounding);
      EXPECT_GE(fit.high_per_day, c.rate - rounding);
    }
  }
}

TEST(GrowthFit, NoisyGrowthHasARealRangeAndExactGrowthNone) {
  const GrowthFit noisy = fit_growth(daily(0, 27, [](int d) { return 80 * kGB + kGB * d + noise(d); }));
  EXPECT_GT(noisy.high_per_day - noisy.low_per_day, 0.01 * kGB);
  EXPECT_LT(noisy.high_per_day - noisy.low_per_day, 0.5 * kGB) << "the range should not be every slope there is";
  const GrowthFit exact = fit_growth(daily(0, 27, [](int d) { return kGB * d; }));
  EXPECT_NEAR(exact.high_per_day - exact.low_per_day, 0, 1);
}

TEST(GrowthFit, OneOutlierBarelyMovesTheRate) {
  // A least-squares line would tilt by a 30 GB spike; the median of slopes does not.
  std::vector<SizePoint> p = daily(0, 20, [](int d) { return 40 * kGB + kGB * d; });
  // Index 10 is day 10, which goes from 50 GB to 80 GB. Only 20 of the 210 pairs among 21 points
  // include it.
  p[10].size += 30'000'000'000;
  EXPECT_NEAR(fit_growth(p).per_day, kGB, 0.02 * kGB);
}

struct FullCase {
  std::string name;
  std::vector<SizePoint> points;
  uint64_t free_bytes;
  std::optional<double> days;  // nothing: "not growing"
};

TEST(DaysUntilFull, Table) {
  const std::vector<FullCase> cases = {
      {"10 GB free growing 1 GB a day", daily(0, 14, [](int d) { return 100 * kGB + kGB * d; }), 10'000'000'000, 10},
      {"nothing free is full now", daily(0, 14, [](int d) { return 100 * kGB + kGB * d; }), 0, 0},
      {"a shrinking disk is not growing", daily(0, 14, [](int d) { return 100 * kGB - kGB * d; }), 10'000'000'000,
       std::nullopt},
      {"a steady disk is not growing", daily(0, 14, [](int) { return 100 * kGB; }), 10'000'000'000, std::nullopt},
      {"too few snapshots give no date", daily(0, 1, [](int d) { return kGB * d; }), 10'000'000'000, std::nullopt},
  };
  for (const FullCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<FullForecast> full = days_until_full(fit_growth(c.points), c.free_bytes);
    // Stops the case on a mismatch, because both optionals are read below.
    ASSERT_EQ(full.has_value(), c.days.has_value());
    if (!full) continue;
    EXPECT_NEAR(full->days, *c.days, 0.1);
    EXPECT_LE(full->earliest_days, full->days);
    ASSERT_TRUE(full->latest_days);
    EXPECT_GE(*full->latest_days, full->days);
  }
}

TEST(DaysUntilFull, NoisyGrowthGivesARangeAroundTheDate) {
  const GrowthFit fit = fit_growth(daily(0, 27, [](int d) { return 80 * kGB + kGB * d + noise(d); }));
  std::optional<FullForecast> full = days_until_full(fit, 10'000'000'000);
  ASSERT_TRUE(full);
  EXPECT_NEAR(full->days, 10, 1.5);
  // Strictly less, unlike in the table: noise gives the rate a real range, so the dates must
  // spread too.
  EXPECT_LT(full->earliest_days, full->days);
  ASSERT_TRUE(full->latest_days);
  EXPECT_GT(*full->latest_days, full->days);
}

}  // namespace
}  // namespace ovelle
