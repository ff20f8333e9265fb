// Reading the fleet store: hosts with their pace, a folder's history, the changes between two
// snapshots and the fleet's fastest-growing folders, on rows written by real pushes.
#include <gtest/gtest.h>

#include "core/fleet/fleet_queries.h"
#include "fleet_fixture.h"

namespace ovelle {
namespace {

using namespace testing;

class FleetQueries : public FleetStore {
 protected:
  void push_three_days() {
    local_.save("/data", day_one(), kStart);
    local_.save("/data", day_two(), kStart + kDay);
    local_.save("/data", day_three(), kStart + 2 * kDay);
    PushOptions options;
    options.volumes = {{"/data", 100000, 60000}};
    auto pushed = push_snapshots(*db_, local_.folder(), host_, options);
    ASSERT_TRUE(pushed) << pushed.error().text;
  }
};

TEST_F(FleetQueries, HostsShowEachRootsNewestSnapshotSpaceAndPace) {
  // A disk that grows 1 MB a day for a week, then a second host that pushed once.
  for (int day = 0; day < 7; ++day)
    local_.save("/srv", dir("srv", {file("db", 1000000 * (day + 1))}), kStart + day * kDay);
  PushOptions options;
  options.volumes = {{"/srv", 100000000, 10000000}};
  ASSERT_TRUE(push_snapshots(*db_, local_.folder(), host_, options));
  Snapshots other;
  other.save("/data", day_one(), kStart);
  ASSERT_TRUE(push_snapshots(*db_, other.folder(), {"ffff", "archive"}));

  auto hosts = fleet_hosts(*db_);
  ASSERT_TRUE(hosts) << hosts.error().text;
  ASSERT_EQ(hosts->size(), 2u);
  EXPECT_EQ((*hosts)[0].host_name, "archive");
  ASSERT_EQ((*hosts)[0].roots.size(), 1u);
  EXPECT_FALSE((*hosts)[0].roots[0].growth_per_week);  // one snapshot says nothing of a pace
  const FleetRoot& srv = (*hosts)[1].roots.at(0);
  EXPECT_EQ(srv.path, "/srv");
  EXPECT_EQ(srv.snapshots, 7);
  EXPECT_EQ(srv.size, 7000000);
  EXPECT_EQ(srv.last_snapshot, kStart + 6 * kDay);
  EXPECT_EQ(srv.disk_free, 10000000);
  ASSERT_TRUE(srv.growth_per_week);
  EXPECT_NEAR(*srv.growth_per_week, 7000000, 1);
  ASSERT_TRUE(srv.full_in_days);
  EXPECT_NEAR(*srv.full_in_days, 10, 0.01);
}

TEST_F(FleetQueries, AFolderHistoryHasASizeForEverySnapshotFromItsRowsOfChange) {
  push_three_days();
  const struct {
    const char* path;
    std::vector<std::optional<int64_t>> sizes;
  } cases[] = {
      {"/data/home/ann/photos", {1000, 4000, 4000}},
      {"/data/home/ann/photos/", {1000, 4000, 4000}},
      {"/data/old/logs", {500, 500, std::nullopt}},
      {"/data/new", {std::nullopt, std::nullopt, 1}},
      {"/data", {1517, 4517, 4018}},
  };
  for (const auto& c : cases) {
    auto h = folder_history(*db_, "web-01", c.path);
    ASSERT_TRUE(h) << c.path << ": " << h.error().text;
    std::vector<std::optional<int64_t>> sizes;
    for (const FolderPoint& p : h->points) sizes.push_back(p.size);
    EXPECT_EQ(sizes, c.sizes) << c.path;
  }
  EXPECT_FALSE(folder_history(*db_, "web-01", "/elsewhere"));
  EXPECT_FALSE(folder_history(*db_, "/datastore", "/data"));
  EXPECT_FALSE(folder_history(*db_, "web-01", "/database"));  // a root is a whole folder name
  EXPECT_TRUE(folder_history(*db_, host_.machine_id, "/data"));
}

TEST_F(FleetQueries, ChangesListNewAndDeletedFoldersAtTheirTopAndGrowthWhereItHappened) {
  push_three_days();
  auto last = fleet_changes(*db_, "web-01", "/data", std::nullopt, std::nullopt, 20);
  ASSERT_TRUE(last) << last.error().text;
  EXPECT_EQ(last->new_folders, 1u);
  EXPECT_EQ(last->deleted_folders, 2u);  // old and old/logs
  ASSERT_EQ(last->items.size(), 2u);  // /data shrank only through them
  EXPECT_EQ(last->items[0].path, "/data/old");
  EXPECT_EQ(last->items[0].kind, FolderChangeKind::Deleted);
  EXPECT_EQ(last->items[0].prev_size, 500);
  EXPECT_EQ(last->items[1].path, "/data/new");
  EXPECT_EQ(last->items[1].kind, FolderChangeKind::New);

  auto first_day = fleet_changes(*db_, "web-01", "/data", std::nullopt, last->from_stem, 20);
  ASSERT_TRUE(first_day) << first_day.error().text;
  ASSERT_EQ(first_day->items.size(), 1u);  // photos grew; its parents only through it
  EXPECT_EQ(first_day->items[0].path, "/data/home/ann/photos");
  EXPECT_EQ(first_day->items[0].change(), 3000);

  auto whole = fleet_changes(*db_, "web-01", "/data", first_day->from_stem, last->to_stem, 20);
  ASSERT_TRUE(whole) << whole.error().text;
  EXPECT_EQ(whole->size - whole->prev_size, 4018 - 1517);
  EXPECT_EQ(whole->items.size(), 3u);

  EXPECT_FALSE(fleet_changes(*db_, "web-01", "/data", std::string("no_such_stem"), std::nullopt, 20));
  EXPECT_FALSE(fleet_changes(*db_, "web-01", "/other", std::nullopt, std::nullopt, 20));
}

TEST_F(FleetQueries, FastestGrowingFoldersOfTheFleet) {
  push_three_days();
  Snapshots other;
  other.save("/big", dir("big", {dir("v", {file("a", 10)})}), kStart + kDay);
  other.save("/big", dir("big", {dir("v", {file("a", 90000)})}), kStart + 2 * kDay);
  ASSERT_TRUE(push_snapshots(*db_, other.folder(), {"eeee", "nas"}));

  auto growing = fastest_growing(*db_, 1, 3);
  ASSERT_TRUE(growing) << growing.error().text;
  ASSERT_EQ(growing->size(), 3u);
  EXPECT_EQ((*growing)[0].host_name, "nas");
  EXPECT_EQ((*growing)[0].growth, 89990);
  EXPECT_EQ((*growing)[2].path, "/data/new");  // new: all of it is growth
  EXPECT_EQ((*growing)[2].growth, 1);
}

TEST_F(FleetQueries, FastestGrowingAgreesWithSummingEveryFolder) {
  // A folder that grows a little every day outgrows one that grew once by more; one shrinks,
  // and a whole root shrinks.
  Snapshots a, b;
  for (int day = 0; day <= 7; ++day) {
    const uint64_t d = static_cast<uint64_t>(day);
    a.save("/a", dir("a", {dir("slow", {file("f", 10 * d + 1)}), dir("burst", {file("f", day == 7 ? 61 : 1)}),
                           dir("shrink", {file("f", day >= 3 ? 50 : 100)}), dir("steady", {file("f", 5)})}),
           kStart + day * kDay);
    b.save("/b", dir("b", {dir("up", {file("f", day >= 2 ? 101 : 1)}), dir("down", {file("f", day >= 5 ? 0 : 1000)})}),
           kStart + day * kDay + 60000000000);
  }
  ASSERT_TRUE(push_snapshots(*db_, a.folder(), {"aaaa", "a-host"}));
  ASSERT_TRUE(push_snapshots(*db_, b.folder(), {"bbbb", "b-host"}));

  for (size_t limit = 1; limit <= 8; ++limit) {
    SCOPED_TRACE(limit);
    auto growing = fastest_growing(*db_, 7, limit);
    ASSERT_TRUE(growing) << growing.error().text;
    auto all = db_->query(
        "SELECT sum(change) AS g FROM ovelle.dir_sizes WHERE taken_at > $1 GROUP BY root_id, dir_id ORDER BY g DESC LIMIT $2",
        {pg_param(pg_timestamp(kStart + 60000000000)), pg_param(static_cast<int64_t>(limit))});
    ASSERT_TRUE(all) << all.error().text;
    ASSERT_EQ(growing->size(), static_cast<size_t>(all->size()));
    for (int i = 0; i < all->size(); ++i) EXPECT_EQ((*growing)[i].growth, all->integer(i, 0)) << i;
  }
  auto top = fastest_growing(*db_, 7, 3);
  ASSERT_TRUE(top);
  EXPECT_EQ((*top)[2].path, "/a/slow");
  EXPECT_EQ((*top)[2].growth, 70);
}

TEST_F(FleetQueries, AnEmptyDatabaseIsNotAFleetStoreYet) {
  auto hosts = fleet_hosts(*db_);
  ASSERT_FALSE(hosts);
  EXPECT_NE(hosts.error().text.find("not a fleet store"), std::string::npos) << hosts.error().text;
}

}  // namespace
}  // namespace ovelle
