#include "core/forecast/path_forecast.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/commands/dispatcher.h"
#include "core/base/local_time.h"
#include "core/snapshot/snapshot_folder.h"
#include "core/snapshot/snapshot_writer.h"
#include "fake_system.h"
#include "scan_tree_builder.h"
#include "test_support.h"

namespace ovelle {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::build_tree;
using testing::dir;
using testing::file;
using testing::TempDir;

constexpr int64_t kGB = 1'000'000'000;
constexpr int64_t kDay = 86400;
constexpr int64_t kStart = 1'780'000'000;

/// A system with one disk mounted at /data with 10 GB free.
class OneDisk : public testing::FakeSystem {
 public:
  std::vector<Volume> list_volumes() override { return {{"/data/", 500 * kGB, 10 * kGB}}; }
};

// Real scans saved as snapshots, each timed by setting when its scan ended.
class PathForecastFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    state_.app_data_dir = home_.path();
    fs::create_directories(folder());
  }
  fs::path folder() const { return snapshot_folder(home_.path()); }
  /// Saves /data holding /data/growing of `growing` bytes, its scan ended at `time`.
  void save(int64_t time, int64_t growing, std::optional<Volume> disk = std::nullopt) {
    ScanTree t = build_tree("/data", dir("data", {dir("growing", {file("log", uint64_t(growing))}), file("x", 5)}));
    t.scan_finished = time * 1'000'000'000;
    const std::string stem = "R_" + format_stamp(to_local(time)) + "_" + std::to_string(growing + 5);
    ASSERT_TRUE(save_tree(t, folder() / (stem + ".db"), "/data/", disk));
  }

  TempDir home_;
  OneDisk system_;
  ScanState state_;
  CommandContext ctx_{state_, system_, nullptr};
};

TEST_F(PathForecastFiles, GrowthOfAFolderAndWhenItsDiskFills) {
  // Two snapshots within one minute: the scan's end, not the name, orders and times them.
  for (int d = 0; d < 14; ++d) save(kStart + d * kDay, 50 * kGB + d * kGB);
  save(kStart + 13 * kDay + 20, 50 * kGB + 13 * kGB + 1);

  Result<PathForecast> f = forecast_path(folder(), "/data/growing", system_);
  ASSERT_TRUE(f);
  ASSERT_EQ(f->points.size(), 15u);
  EXPECT_EQ(f->points.front().time, kStart);
  EXPECT_EQ(f->points.back().time, kStart + 13 * kDay + 20);
  EXPECT_EQ(f->fit.trend, Trend::Growing);
  EXPECT_NEAR(f->fit.per_day, double(kGB), 0.01 * kGB);
  EXPECT_FALSE(f->disk) << "a folder is no disk";

  Result<PathForecast> disk = forecast_path(folder(), "/data", system_);
  ASSERT_TRUE(disk);
  ASSERT_TRUE(disk->disk);
  ASSERT_TRUE(disk->disk->full);
  EXPECT_NEAR(disk->disk->full->days, 10, 0.2);
}

TEST_F(PathForecastFiles, CommandAnswersTheRecordWithItsPoints) {
  save(kStart, 10 * kGB);
  save(kStart + kDay, 11 * kGB);
  CommandAnswer a = dispatch(ctx_, "forecast_path", json{{"absolutePath", "/data"}});
  ASSERT_EQ(a.outcome, CommandAnswer::Outcome::Ok) << a.body;
  json r = json::parse(a.body);
  EXPECT_EQ(r["trend"], "needs_more");
  EXPECT_EQ(r["more_needed"], 1);
  ASSERT_EQ(r["points"].size(), 2u);
  EXPECT_EQ(r["points"][1]["size"], 11 * kGB + 5);
  EXPECT_EQ(r["points"][1]["time"], kStart + kDay);
  EXPECT_EQ(r["disk"]["free_bytes"], 10 * kGB);
  EXPECT_TRUE(r["disk"]["full_in_days"].is_null());

  save(kStart + 2 * kDay, 12 * kGB);
  r = json::parse(dispatch(ctx_, "forecast_path", json{{"absolutePath", "/data"}, {"windowDays", 7}}).body);
  EXPECT_EQ(r["trend"], "growing");
  EXPECT_EQ(r["window_days"], 7);
  EXPECT_EQ(r["per_day"], kGB);
  EXPECT_NEAR(r["disk"]["full_in_days"].get<double>(), 10, 0.1);
}

TEST_F(PathForecastFiles, ADiskNotMountedNowFillsFromTheFreeSpaceItsNewestSaveRecorded) {
  // 1 GB a day; the newest save saw 10 GB free; the forecast is asked 3 days later.
  for (int d = 0; d < 5; ++d)
    save(kStart + d * kDay, 50 * kGB + d * kGB, Volume{"/data/", 500 * kGB, uint64_t(14 - d) * kGB});
  const int64_t newest = kStart + 4 * kDay;
  testing::FakeSystem unmounted;
  Result<PathForecast> f = forecast_path(folder(), "/data", unmounted, {}, newest + 3 * kDay);
  ASSERT_TRUE(f);
  ASSERT_TRUE(f->disk);
  EXPECT_EQ(f->disk->free_bytes, uint64_t(10 * kGB));
  EXPECT_EQ(f->disk->measured_at, newest);
  ASSERT_TRUE(f->disk->full);
  EXPECT_NEAR(f->disk->full->days, 7, 0.2);

  // Mounted now, the system's figure wins; a folder of the disk is no disk, whatever was recorded.
  Result<PathForecast> mounted = forecast_path(folder(), "/data", system_, {}, newest + 3 * kDay);
  ASSERT_TRUE(mounted && mounted->disk);
  EXPECT_FALSE(mounted->disk->measured_at);
  EXPECT_NEAR(mounted->disk->full->days, 10, 0.2);
  Result<PathForecast> folder_of_disk = forecast_path(folder(), "/data/growing", unmounted, {}, newest);
  ASSERT_TRUE(folder_of_disk);
  EXPECT_FALSE(folder_of_disk->disk);
}

TEST_F(PathForecastFiles, APathThatCanHaveNoDiskGetsNoneFromTheForecast) {
  // Saves of /data, one recording its disk at /data/, one at / (a folder of the root disk).
  save(kStart, 10 * kGB, Volume{"/data/", 500 * kGB, 14 * kGB});
  save(kStart + kDay, 11 * kGB, Volume{"/", 500 * kGB, 13 * kGB});
  const std::vector<std::string> recorded = {"/data/", "/", ""};
  testing::FakeSystem unmounted;
  struct Case {
    std::string path;
    System* system;
    bool can;
  };
  const Case cases[] = {
      {"/data", &system_, true},          {"/data/", &unmounted, true}, {"/data/growing", &system_, false},
      {"/data/growing", &unmounted, false}, {"/", &unmounted, true},     {"/elsewhere", &system_, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(can_have_disk(c.path, c.system->list_volumes(), recorded), c.can);
    Result<PathForecast> f = forecast_path(folder(), c.path, *c.system, {}, kStart + 2 * kDay);
    ASSERT_TRUE(f);
    // Skipping a path is only sound if its forecast could never have shown a disk.
    if (!c.can) EXPECT_FALSE(f->disk);
  }
  EXPECT_FALSE(can_have_disk("/data", {}, {}));
}

TEST_F(PathForecastFiles, BadWindowIsRefusedAndAnUnknownPathHasNoPoints) {
  save(kStart, kGB);
  CommandAnswer a = dispatch(ctx_, "forecast_path", json{{"absolutePath", "/data"}, {"windowDays", 0}});
  EXPECT_EQ(a.outcome, CommandAnswer::Outcome::Error);
  a = dispatch(ctx_, "forecast_path", json{{"absolutePath", "/nowhere"}});
  ASSERT_EQ(a.outcome, CommandAnswer::Outcome::Ok) << a.body;
  json r = json::parse(a.body);
  EXPECT_EQ(r["points"].size(), 0u);
  EXPECT_EQ(r["more_needed"], 3);
}

}  // namespace
}  // namespace ovelle
