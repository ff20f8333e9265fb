#pragma once

// What the fleet suites share: a snapshot folder written as saves write it, three days of one
// tree, and a test with its own database on the throw-away cluster.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "core/fleet/fleet_push.h"
#include "core/fleet/fleet_schema.h"
#include "core/snapshot/snapshot_stem.h"
#include "core/snapshot/snapshot_writer.h"
#include "pg_cluster.h"
#include "scan_tree_builder.h"
#include "test_support.h"

namespace ovelle::testing {


inline constexpr int64_t kDay = 86400LL * 1000000000;
inline constexpr int64_t kStart = 1765000000LL * 1000000000;  // December 2025

/// A snapshot folder whose snapshots are written as saves write them.
class Snapshots {
 public:
  void save(const std::string& root, const EntryShape& shape, int64_t finished_ns) {
    ScanTree tree = build_tree(root, shape);
    tree.scan_finished = finished_ns;
    const std::time_t secs = finished_ns / 1000000000;
    auto stem = snapshot_stem(root, to_local(secs), tree.root().size);
    ASSERT_TRUE(stem);
    ASSERT_TRUE(save_tree(tree, snapshot_file_path(dir_.path(), *stem), root));
  }
  const std::filesystem::path& folder() const { return dir_.path(); }

 private:
  TempDir dir_;
};

/// /data with a deep folder that grows, one that is deleted and one that comes later.
inline EntryShape day_one() {
  return dir("data", {dir("home", {dir("ann", {dir("photos", {file("a.jpg", 1000)}), file("notes", 10)})}),
                      dir("old", {dir("logs", {file("x.log", 500)})}), file("top", 7)});
}
inline EntryShape day_two() {
  return dir("data", {dir("home", {dir("ann", {dir("photos", {file("a.jpg", 1000), file("b.jpg", 3000)}), file("notes", 10)})}),
                      dir("old", {dir("logs", {file("x.log", 500)})}), file("top", 7)});
}
inline EntryShape day_three() {
  return dir("data", {dir("home", {dir("ann", {dir("photos", {file("a.jpg", 1000), file("b.jpg", 3000)}), file("notes", 10)})}),
                      dir("new", {file("n", 1)}), file("top", 7)});
}

class FleetStore : public ::testing::Test {
 protected:
  void SetUp() override {
    url_ = cluster().url(cluster().new_database());
    setenv("PGPASSWORD", PgCluster::kPassword, 1);
    auto db = PgConnection::connect(url_);
    ASSERT_TRUE(db) << db.error().text;
    db_ = std::move(*db);
  }
  void TearDown() override { unsetenv("PGPASSWORD"); }

  int64_t number(const std::string& sql, const std::vector<PgParam>& params = {}) {
    auto r = db_->query(sql, params);
    EXPECT_TRUE(r) << r.error().text;
    return r && r->size() > 0 ? r->maybe_integer(0, 0).value_or(-1) : -2;
  }

  /// The size of the folder `path` of root /data at time `ns` as the store answers it: its
  /// newest row at or before then; -1 for a row that says deleted, -2 for none.
  int64_t size_at(const std::string& path, int64_t ns) {
    return number(
        "SELECT coalesce(size, -1) FROM ovelle.dir_sizes WHERE dir_id = $1 AND taken_at <= $2 "
        "ORDER BY taken_at DESC LIMIT 1",
        {pg_param(static_cast<int64_t>(ScanTree::dir_id(path))), pg_param(pg_timestamp(ns))});
  }

  HostIdentity host_{"0123456789abcdef0123456789abcdef", "web-01"};
  std::string url_;
  std::unique_ptr<PgConnection> db_;
  Snapshots local_;
};

}  // namespace ovelle::testing
