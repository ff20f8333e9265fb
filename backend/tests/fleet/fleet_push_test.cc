// Pushing snapshots to a real PostgreSQL server: what is stored, once, and nothing of a push that
// fails half way.
#include <gtest/gtest.h>

#include "fleet_fixture.h"

namespace ovelle {
namespace {

using namespace testing;

class FleetPush : public FleetStore {};

TEST_F(FleetPush, StoresChangedFoldersOnceAndAnswersSizesAtAnyTime) {
  local_.save("/data", day_one(), kStart);
  local_.save("/data", day_two(), kStart + kDay);
  local_.save("/data", day_three(), kStart + 2 * kDay);

  auto first = push_snapshots(*db_, local_.folder(), host_);
  ASSERT_TRUE(first) << first.error().text;
  ASSERT_EQ(first->pushed.size(), 3u);
  // Day one: every folder. Day two: photos and its three ancestors. Day three: /data (size),
  // new, and old and logs deleted.
  EXPECT_EQ(first->pushed[0].changed_dirs, 6u);
  EXPECT_EQ(first->pushed[1].changed_dirs, 4u);
  EXPECT_EQ(first->pushed[2].changed_dirs, 4u);
  EXPECT_EQ(number("SELECT count(*) FROM ovelle.dir_sizes"), 14);

  EXPECT_EQ(size_at("/data/home/ann/photos", kStart), 1000);
  EXPECT_EQ(size_at("/data/home/ann/photos", kStart + kDay / 2), 1000);
  EXPECT_EQ(size_at("/data/home/ann/photos", kStart + 2 * kDay), 4000);
  EXPECT_EQ(size_at("/data/old/logs", kStart + kDay), 500);
  EXPECT_EQ(size_at("/data/old/logs", kStart + 2 * kDay), -1);
  EXPECT_EQ(size_at("/data/new", kStart + kDay), -2);
  EXPECT_EQ(size_at("/data/new", kStart + 2 * kDay), 1);
  EXPECT_EQ(size_at("/data", kStart + 2 * kDay), 4018);
  // Each row carries its change since the row before: a sum over any time is that time's growth.
  EXPECT_EQ(number("SELECT sum(change) FROM ovelle.dir_sizes WHERE dir_id = $1 AND taken_at > $2",
                   {pg_param(static_cast<int64_t>(ScanTree::dir_id("/data"))), pg_param(pg_timestamp(kStart))}),
            4018 - 1517);
  EXPECT_EQ(number("SELECT change FROM ovelle.dir_sizes WHERE dir_id = $1 AND size IS NULL",
                   {pg_param(static_cast<int64_t>(ScanTree::dir_id("/data/old/logs")))}),
            -500);

  // Pushing again stores nothing more.
  auto again = push_snapshots(*db_, local_.folder(), host_);
  ASSERT_TRUE(again) << again.error().text;
  EXPECT_TRUE(again->pushed.empty());
  EXPECT_EQ(again->already_stored, 1u);  // the newest; the older ones are behind it
  EXPECT_EQ(again->older_than_store, 2u);
  EXPECT_EQ(number("SELECT count(*) FROM ovelle.snapshots"), 3);
  EXPECT_EQ(number("SELECT count(*) FROM ovelle.dir_sizes"), 14);
  EXPECT_EQ(number("SELECT count(*) FROM ovelle.hosts"), 1);

  // A folder that comes back after its deletion is present again.
  local_.save("/data", day_two(), kStart + 3 * kDay);
  auto later = push_snapshots(*db_, local_.folder(), host_);
  ASSERT_TRUE(later) << later.error().text;
  ASSERT_EQ(later->pushed.size(), 1u);
  EXPECT_EQ(size_at("/data/old/logs", kStart + 3 * kDay), 500);
  EXPECT_EQ(number("SELECT count(*) FROM ovelle.dirs WHERE present"), 6);

  // The largest files of each snapshot, and the largest changes since the one before.
  EXPECT_EQ(number("SELECT count(*) FROM ovelle.largest_files l JOIN ovelle.snapshots s USING (snapshot_id) "
                   "WHERE s.finished_ns = $1",
                   {pg_param(kStart + kDay)}),
            5);
  EXPECT_EQ(number("SELECT size FROM ovelle.largest_files WHERE rank = 1 AND path = '/data/home/ann/photos/b.jpg' "
                   "AND taken_at = $1",
                   {pg_param(pg_timestamp(kStart + kDay))}),
            3000);
  EXPECT_EQ(number("SELECT size FROM ovelle.space_changes WHERE kind = 'new' AND path = '/data/home/ann/photos/b.jpg'"),
            3000);
}

TEST_F(FleetPush, AFailedPushLeavesNothingOfItsSnapshotAndTheNextPushCompletesIt) {
  local_.save("/data", day_one(), kStart);
  local_.save("/data", day_two(), kStart + kDay);
  local_.save("/data", day_three(), kStart + 2 * kDay);

  int commits = 0;
  PushOptions dies;
  dies.before_commit = [&] { return ++commits < 2; };  // the second snapshot dies before its commit
  auto failed = push_snapshots(*db_, local_.folder(), host_, dies);
  ASSERT_FALSE(failed);
  EXPECT_EQ(number("SELECT count(*) FROM ovelle.snapshots"), 1);
  EXPECT_EQ(number("SELECT count(*) FROM ovelle.dir_sizes"), 6);
  EXPECT_EQ(number("SELECT count(*) FROM ovelle.largest_files"), 4);
  EXPECT_EQ(size_at("/data/home/ann/photos", kStart + kDay), 1000);
  EXPECT_EQ(number("SELECT size FROM ovelle.dirs WHERE dir_id = $1",
                   {pg_param(static_cast<int64_t>(ScanTree::dir_id("/data/home/ann/photos")))}),
            1000);

  auto next = push_snapshots(*db_, local_.folder(), host_);
  ASSERT_TRUE(next) << next.error().text;
  ASSERT_EQ(next->pushed.size(), 2u);
  EXPECT_EQ(next->pushed[0].changed_dirs, 4u);
  EXPECT_EQ(number("SELECT count(*) FROM ovelle.dir_sizes"), 14);
  EXPECT_EQ(size_at("/data/home/ann/photos", kStart + kDay), 4000);
}

TEST_F(FleetPush, WhenTheSnapshotBeforeIsGoneLocallyTheStoreIsWhatChangesAreCountedFrom) {
  local_.save("/data", day_one(), kStart);
  ASSERT_TRUE(push_snapshots(*db_, local_.folder(), host_));
  for (const auto& e : std::filesystem::directory_iterator(local_.folder())) std::filesystem::remove(e.path());
  local_.save("/data", day_three(), kStart + 2 * kDay);
  auto pushed = push_snapshots(*db_, local_.folder(), host_);
  ASSERT_TRUE(pushed) << pushed.error().text;
  ASSERT_EQ(pushed->pushed.size(), 1u);
  // photos and its three ancestors grew, new came, old and logs went.
  EXPECT_EQ(pushed->pushed[0].changed_dirs, 7u);
  EXPECT_EQ(size_at("/data/old/logs", kStart + 2 * kDay), -1);
  EXPECT_EQ(size_at("/data/new", kStart + 2 * kDay), 1);
  EXPECT_EQ(number("SELECT count(*) FROM ovelle.space_changes"), 0);  // nothing at hand to compare files with
}

TEST_F(FleetPush, TwoHostsWithTheSameRootKeepTheirOwnHistory) {
  local_.save("/data", day_one(), kStart);
  Snapshots other;
  other.save("/data", day_two(), kStart + kDay);

  ASSERT_TRUE(push_snapshots(*db_, local_.folder(), host_));
  auto second = push_snapshots(*db_, other.folder(), {"fedcba9876543210fedcba9876543210", "nas"});
  ASSERT_TRUE(second) << second.error().text;
  ASSERT_EQ(second->pushed.size(), 1u);
  EXPECT_EQ(second->pushed[0].changed_dirs, 6u);  // nothing of the other host counts as known
  EXPECT_EQ(number("SELECT count(*) FROM ovelle.hosts"), 2);
  EXPECT_EQ(number("SELECT count(DISTINCT root_id) FROM ovelle.snapshots"), 2);

  // A machine that changed its name is still the same host.
  local_.save("/data", day_two(), kStart + 2 * kDay);
  ASSERT_TRUE(push_snapshots(*db_, local_.folder(), {host_.machine_id, "web-01.example.org"}));
  EXPECT_EQ(number("SELECT count(*) FROM ovelle.hosts"), 2);
  EXPECT_EQ(number("SELECT count(*) FROM ovelle.hosts WHERE host_name = 'web-01.example.org'"), 1);
}

TEST_F(FleetPush, TheNewestSnapshotOfADiskRecordsItsSpace) {
  local_.save("/data/", day_one(), kStart);
  local_.save("/data/", day_two(), kStart + kDay);
  PushOptions options;
  options.volumes = {{"/", 900, 100}, {"/data/", 50000, 20000}};
  ASSERT_TRUE(push_snapshots(*db_, local_.folder(), host_, options));
  EXPECT_EQ(number("SELECT count(*) FROM ovelle.snapshots WHERE disk_total IS NULL"), 1);
  EXPECT_EQ(number("SELECT disk_free FROM ovelle.snapshots WHERE finished_ns = $1", {pg_param(kStart + kDay)}), 20000);
}

TEST_F(FleetPush, AStoreOfANewerLayoutIsRefused) {
  ASSERT_TRUE(init_fleet_store(*db_));
  ASSERT_TRUE(db_->run("INSERT INTO ovelle.schema_version (version) VALUES (99)"));
  local_.save("/data", day_one(), kStart);
  auto refused = push_snapshots(*db_, local_.folder(), host_);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().text.find("newer"), std::string::npos) << refused.error().text;
  EXPECT_EQ(number("SELECT count(*) FROM ovelle.snapshots"), 0);
}

TEST_F(FleetPush, AWrongPasswordIsAClearErrorThatNeverShowsIt) {
  unsetenv("PGPASSWORD");
  const std::string db = cluster().new_database();
  const std::string wrong = "Tr0ub4dor-guess";
  auto refused = PgConnection::connect(cluster().url_with_password(db, wrong));
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().text.find("password authentication failed"), std::string::npos) << refused.error().text;
  EXPECT_EQ(refused.error().text.find(wrong), std::string::npos) << refused.error().text;
  EXPECT_NE(refused.error().text.find(":***@"), std::string::npos) << refused.error().text;

  auto right = PgConnection::connect(cluster().url_with_password(db, testing::PgCluster::kPassword));
  ASSERT_TRUE(right) << right.error().text;
  auto layout = (*right)->query("SELECT to_regclass('ovelle.hosts') IS NULL");
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->text(0, 0), "t");  // nothing was created by the refused attempt
}

TEST(FleetUrl, AMalformedAddressIsRefusedWithoutQuotingIt) {
  for (const char* url : {"host=db password=pw Zq9x", "postgresql://ann:pw%zzZq9x@db/fleet", "host='db password=Zq9x"}) {
    auto refused = PgConnection::connect(url);
    ASSERT_FALSE(refused) << url;
    EXPECT_EQ(refused.error().text.find("Zq9x"), std::string::npos) << refused.error().text;
    EXPECT_NE(refused.error().text.find("cannot be read"), std::string::npos) << refused.error().text;
  }
}

TEST(FleetUrl, PasswordsAreMaskedInEveryForm) {
  const struct {
    const char* url;
    const char* shown;
  } cases[] = {
      {"postgresql://ann:pw@db.example.org:5432/fleet", "postgresql://ann:***@db.example.org:5432/fleet"},
      {"postgres://ann@db/fleet", "postgres://ann@db/fleet"},
      {"postgresql://ann:p%40ss@db/fleet?sslmode=require&password=pw2", "postgresql://ann:***@db/fleet?sslmode=require&password=***"},
      {"POSTGRESQL://ann:pw/with/slash@db/fleet", "POSTGRESQL://ann:***@db/fleet"},
      {"postgresql:///fleet?host=/run/pg&password=x", "postgresql:///fleet?host=/run/pg&password=***"},
      {"host=db dbname=fleet password=secret user=ann", "host=db dbname=fleet password=*** user=ann"},
      {"host=db password = 'it\\'s secret' user=ann", "host=db password=*** user=ann"},
      {"service=fleet", "service=fleet"},
  };
  for (const auto& c : cases) EXPECT_EQ(mask_connection_url(c.url), c.shown) << c.url;
}

TEST_F(FleetPush, TimesReachTheServerToTheMicrosecond) {
  for (int64_t ns : {int64_t{0}, kStart + 123456789, int64_t{951782400} * 1000000000 + 999999000,  // 2000-02-29
                     int64_t{-1} * 1000000000, int64_t{1767225599} * 1000000000 + 500000000}) {
    const std::string text = pg_timestamp(ns);
    EXPECT_EQ(number("SELECT (extract(epoch FROM $1::timestamptz) * 1000000)::bigint", {pg_param(text)}), ns / 1000)
        << text;
    auto back = db_->query("SELECT $1::timestamptz::text", {pg_param(text)});
    ASSERT_TRUE(back);
    EXPECT_EQ(parse_pg_timestamp(back->text(0, 0)), ns / 1000 * 1000) << back->text(0, 0);
  }
}

}  // namespace
}  // namespace ovelle
