// The page's fleet commands through the dispatcher, with the fleet module's read-only reader on
// a store that two hosts pushed to: answers on numbers known from the fixture, the compared
// folder listing, and the errors of a program without a store or of a wrong name.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/commands/dispatcher.h"
#include "core/commands/fleet_handlers.h"
#include "empty_system.h"
#include "fleet_fixture.h"
#include "shell/modules/entry_points.h"

namespace ovelle {
namespace {

using namespace testing;
using nlohmann::json;

// Tests fill the store first and read it second: push_two_hosts writes over the fixture's own
// connection db_, connect puts a reader into state_.fleet, and call sends a command through the
// dispatcher with that state. A test that skips connect runs as a program without a store.
class FleetPageCommands : public FleetStore {
 protected:
  /// web-01 pushed three days of /data, archive one day of its own /data.
  void push_two_hosts() {
    // The three days hold 1517, 4517 and 4018 bytes: b.jpg adds 3000 on day two, and on day three
    // old with its 500 goes and new with 1 comes.
    local_.save("/data", day_one(), kStart);
    local_.save("/data", day_two(), kStart + kDay);
    local_.save("/data", day_three(), kStart + 2 * kDay);
    PushOptions options;
    // Total and free bytes of the disk, given for this push alone; they come back as disk_total
    // and disk_free of web-01's root.
    options.volumes = {{"/data", 100000, 60000}};
    auto pushed = push_snapshots(*db_, local_.folder(), host_, options);
    ASSERT_TRUE(pushed) << pushed.error().text;
    // A folder of its own, so that archive's push does not find web-01's three days. Both hosts
    // use the root /data, which must stay apart in the store.
    Snapshots other;
    other.save("/data", day_one(), kStart);
    ASSERT_TRUE(push_snapshots(*db_, other.folder(), {"ffff", "archive"}));
    // The stems are read back from the store because they are built from local time and cannot be
    // written out here. They are kept oldest first: stems_[0] is day one, stems_[2] day three.
    auto stems = db_->query("SELECT stem FROM ovelle.snapshots s JOIN ovelle.roots USING (root_id) JOIN ovelle.hosts h "
                            "USING (host_id) WHERE h.host_name = 'web-01' ORDER BY finished_ns");
    ASSERT_TRUE(stems && stems->size() == 3);
    for (int i = 0; i < 3; ++i) stems_.push_back(stems->text(i, 0));
  }

  void connect(const std::string& url) {
    std::string error;
    // state_.fleet takes ownership of the reader. A failed open leaves it null, with the reason in
    // error.
    state_.fleet.reset(ovelle_fleet_reader_open(url.c_str(), &error));
    ASSERT_TRUE(state_.fleet) << error;
  }

  /// The answer of `name` with `args`: the result, or {"err": record}.
  json call(const std::string& name, const json& args = json::object()) {
    CommandContext ctx{state_, system_, nullptr};
    CommandAnswer a = dispatch(ctx, name, args);
    // A rejected command fails the test whatever the caller expects, so the tests below deal with
    // just two cases: a result, or an error record under "err".
    EXPECT_NE(a.outcome, CommandAnswer::Outcome::Rejected) << a.body;
    json body = json::parse(a.body, nullptr, false);
    return a.outcome == CommandAnswer::Outcome::Ok ? body : json{{"err", body}};
  }

  /// name: kind (size, previous size) of each child, as a table row reads.
  static std::vector<std::string> rows(const json& tree) {
    // A missing size is printed as null, so a deleted folder reads "old: deleted null 500" and a
    // new one "new: new 1 null".
    std::vector<std::string> out;
    for (const json& c : tree["children"])
      out.push_back(c["name"].get<std::string>() + ": " + (c["kind"].is_null() ? "-" : c["kind"].get<std::string>()) +
                    " " + c["size"].dump() + " " + c["prev_size"].dump());
    return out;
  }

  ScanState state_;
  EmptySystem system_;
  std::vector<std::string> stems_;
};

TEST_F(FleetPageCommands, WithoutAStoreEveryCommandSaysHowToConnectOne) {
  // The one fleet command here that answers without a store: it states that none is connected
  // instead of failing.
  EXPECT_EQ(call("fleet_store"), json({{"connected", false}}));
  // Each entry is a JSON array of two, the command's name and its arguments, read below as c[0]
  // and c[1].
  const json calls[] = {
      {"fleet_hosts", json::object()},
      {"fleet_history", {{"host", "web-01"}, {"path", "/data"}}},
      {"fleet_changes", {{"host", "web-01"}, {"root", "/data"}}},
      {"fleet_tree", {{"host", "web-01"}, {"root", "/data"}, {"stem", "x"}}},
  };
  for (const json& c : calls) {
    json a = call(c[0], c[1]);
    EXPECT_EQ(a["err"]["user_error_string_desc"], kNoFleetStore) << c;
  }
}

TEST_F(FleetPageCommands, TheStoreIsNamedWithoutItsPasswordAndAnEmptyDatabaseIsLeftAlone) {
  // The password is put into the url on purpose, so that there is one the answer could repeat.
  const std::string url = cluster().url_with_password(url_.substr(url_.rfind('=') + 1), PgCluster::kPassword);
  connect(url);
  json store = call("fleet_store");
  EXPECT_EQ(store["connected"], true);
  EXPECT_EQ(store["database"], url_.substr(url_.rfind('=') + 1));
  EXPECT_EQ(store["user"], PgCluster::kPusher);
  // Searches the whole answer as text, so the password would be found under any key.
  EXPECT_EQ(store.dump().find(PgCluster::kPassword), std::string::npos) << store;

  // A store that is not one yet: the reader says so rather than creating anything.
  json hosts = call("fleet_hosts");
  EXPECT_NE(hosts["err"]["user_error_string_desc"].get<std::string>().find("not a fleet store"), std::string::npos) << hosts;
  // Asked over db_, not through the reader: after both commands the database still has no schema
  // of that name.
  EXPECT_EQ(number("SELECT count(*) FROM pg_namespace WHERE nspname = 'ovelle'"), 0);
}

TEST_F(FleetPageCommands, HostsHistoryAndChangesOfTwoHosts) {
  push_two_hosts();
  connect(url_);
  json hosts = call("fleet_hosts");
  ASSERT_EQ(hosts.size(), 2u) << hosts;
  EXPECT_EQ(hosts[0]["host_name"], "archive");
  // Day one in full: 1000 + 10 + 500 + 7.
  EXPECT_EQ(hosts[0]["roots"][0]["size"], 1517);
  EXPECT_EQ(hosts[1]["host_name"], "web-01");
  const json& data = hosts[1]["roots"][0];
  EXPECT_EQ(data["path"], "/data");
  EXPECT_EQ(data["snapshots"], 3);
  EXPECT_EQ(data["last_snapshot"], stems_[2]);
  // The newest day: 1000 + 3000 + 10 + 1 + 7, with nothing left of old.
  EXPECT_EQ(data["size"], 4018);
  EXPECT_EQ(data["disk_total"], 100000);
  EXPECT_EQ(data["disk_free"], 60000);

  json history = call("fleet_history", {{"host", "web-01"}, {"path", "/data/home/ann/photos"}});
  std::vector<json> sizes;
  for (const json& p : history["points"]) sizes.push_back(p["size"]);
  // Nothing changed in photos on day three, yet that day has a point of its own with the size
  // carried on.
  EXPECT_EQ(sizes, (std::vector<json>{1000, 4000, 4000})) << history;
  EXPECT_EQ(call("fleet_history", {{"host", "archive"}, {"path", "/data"}})["points"].size(), 1u);

  // Day one against day three, with day two passed over.
  json changes = call("fleet_changes", {{"host", "web-01"}, {"root", "/data"}, {"from", stems_[0]}, {"to", stems_[2]}});
  EXPECT_EQ(changes["new_folders"], 1) << changes;
  EXPECT_EQ(changes["deleted_folders"], 2) << changes;  // old and old/logs
  ASSERT_EQ(changes["items"].size(), 3u) << changes;
  // photos went from 1000 to 4000. The folders above it grew as well, but the growth is told at
  // the folder where it happened.
  EXPECT_EQ(changes["items"][0]["path"], "/data/home/ann/photos");
  EXPECT_EQ(changes["items"][0]["change"], 3000);
  // Both ends of the range may be left out, and limit cuts the list to one item.
  EXPECT_EQ(call("fleet_changes", {{"host", "web-01"}, {"root", "/data"}, {"limit", 1}})["items"].size(), 1u);
}

TEST_F(FleetPageCommands, TheTreeOfAStoredSnapshotAndItsComparison) {
  push_two_hosts();
  connect(url_);
  json alone = call("fleet_tree", {{"host", "web-01"}, {"root", "/data"}, {"stem", stems_[2]}});
  EXPECT_EQ(alone["folder"]["size"], 4018) << alone;
  // Direct contents only: home and new are the 2 folders and top is the 1 file, though more of
  // both lie deeper. The children listed below are the folders alone.
  EXPECT_EQ(alone["folder"]["folders"], 2);
  EXPECT_EQ(alone["folder"]["files"], 1);
  EXPECT_FALSE(alone["folder"].contains("kind"));  // a listing without comparison has no change keys
  ASSERT_EQ(alone["children"].size(), 2u) << alone;
  EXPECT_EQ(alone["children"][0]["name"], "home");
  EXPECT_EQ(alone["children"][0]["path"], "/data/home");
  EXPECT_EQ(alone["children"][0]["size"], 4010);
  EXPECT_EQ(alone["children"][1]["name"], "new");

  // Compared with day one: the deleted folder is listed with what it held.
  json compared = call("fleet_tree", {{"host", "web-01"}, {"root", "/data"}, {"stem", stems_[2]}, {"compareTo", stems_[0]}});
  // home grew from 1010 to 4010, old is gone and new was not there before. The deleted folder
  // stands between the other two and not at the end.
  EXPECT_EQ(rows(compared), (std::vector<std::string>{"home: grown 4010 1010", "old: deleted null 500", "new: new 1 null"}))
      << compared;
  EXPECT_EQ(compared["folder"]["kind"], "grown");
  EXPECT_EQ(compared["folder"]["prev_size"], 1517);

  // Below: an old snapshot of a deep folder, and inside the deleted one.
  json photos = call("fleet_tree", {{"host", "ffff"}, {"root", "/data"}, {"stem", call("fleet_hosts")[0]["roots"][0]["last_snapshot"]},
                                    {"path", "/data/home/ann"}});
  // The host may be named by its machine id as well as by its name. ann holds photos and the file
  // notes, and just the folder is listed; its size is 1000 because archive has day one alone.
  ASSERT_EQ(photos["children"].size(), 1u) << photos;
  EXPECT_EQ(photos["children"][0]["size"], 1000);
  json old = call("fleet_tree", {{"host", "web-01"}, {"root", "/data"}, {"stem", stems_[2]}, {"compareTo", stems_[1]},
                                 {"path", "/data/old"}});
  // old is not in day three at all. The path is still found because the snapshot it is compared
  // with has it, and the folder inside is listed as deleted too.
  EXPECT_EQ(rows(old), (std::vector<std::string>{"logs: deleted null 500"})) << old;

  // One argument is wrong in each entry. /data/new fails because stems_[0] is day one, before that
  // folder came, and the stem with quotes in it must come back word for word as an unknown name.
  const struct {
    json args;
    const char* message;
  } wrong[] = {
      {{{"host", "nobody"}, {"root", "/data"}, {"stem", stems_[0]}}, "No host nobody"},
      {{{"host", "web-01"}, {"root", "/srv"}, {"stem", stems_[0]}}, "No root /srv of web-01"},
      {{{"host", "web-01"}, {"root", "/data"}, {"stem", "data_202001010000_1"}}, "No snapshot data_202001010000_1"},
      {{{"host", "web-01"}, {"root", "/data"}, {"stem", stems_[0]}, {"compareTo", "nope"}}, "No snapshot nope"},
      {{{"host", "web-01"}, {"root", "/data"}, {"stem", stems_[0]}, {"path", "/data/new"}}, "No folder /data/new"},
      {{{"host", "web-01"}, {"root", "/data"}, {"stem", stems_[0]}, {"path", "/etc"}}, "/etc is not below /data"},
      {{{"host", "web-01"}, {"root", "/data"}, {"stem", "x' OR '1'='1"}}, "No snapshot x' OR '1'='1"},
  };
  for (const auto& w : wrong) {
    json a = call("fleet_tree", w.args);
    // Stops here if the command succeeded, before the message is read from a record that is not
    // there.
    ASSERT_TRUE(a.contains("err")) << w.args << a;
    // rfind with position 0 matches at the start alone, so a message may go on after the expected
    // words.
    EXPECT_EQ(a["err"]["user_error_string_desc"].get<std::string>().rfind(w.message, 0), 0u) << a;
  }
}

}  // namespace
}  // namespace ovelle
