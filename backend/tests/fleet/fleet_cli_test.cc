// ovelle push and ovelle fleet as people type them, run as the built program against the
// throw-away server.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "child_process.h"
#include "pg_cluster.h"
#include "test_support.h"

namespace ovelle {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::cluster;
using testing::TempDir;
using testing::write_file;

// exit_code stays -1 when the program could not be started or did not exit by itself, so it cannot
// be taken for a real exit code.
struct ProgramRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Makes one shell word of any text. Inside single quotes only the quote itself needs care: it
// closes the word, adds an escaped quote and opens the word again, so it's becomes 'it'\''s'.
std::string quoted(const std::string& word) {
  std::string out = "'";
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Runs the built program through a shell, with a fresh database, data folder and tree folder for
// each test. What the program did is checked from two sides: by its own output, and by number(),
// which asks the database over a separate connection. Snapshots have to be saved into the data
// folder with save_with before a push has anything to send.
class FleetCli : public ::testing::Test {
 protected:
  void SetUp() override { url_ = cluster().url(cluster().new_database()); }

  /// `ovelle ARGS` in a pipe with this test's data folder, the password in PGPASSWORD.
  ProgramRun ovelle(const std::vector<std::string>& args, const std::string& password = testing::PgCluster::kPassword) {
    // The two assignments stand before the program's name, so the shell sets them for this one run
    // and the test's own environment stays as it is.
    std::string command = "XDG_DATA_HOME=" + quoted(data_.path().string()) + " PGPASSWORD=" + quoted(password) +
                          " " OVELLE_BINARY;
    for (const std::string& a : args) command += " " + quoted(a);
    // popen hands back one stream, so the errors go to a file. Each run writes it anew, and it is
    // read after pclose, when the program has finished with it.
    const fs::path err = data_.path() / "stderr.txt";
    command += " 2>" + quoted(err.string());
    ProgramRun r;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    // Reads until the program closes its output. Just the n bytes read are appended, as the buffer
    // has no terminating zero.
    for (size_t n; (n = fread(buf.data(), 1, buf.size(), p)) > 0;) r.out.append(buf.data(), n);
    const int status = pclose(p);
    // pclose gives a wait status, not an exit code; a program ended by a signal has no exit code
    // and is reported as -1.
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(err);
    std::stringstream text;
    text << in.rdbuf();
    r.err = text.str();
    return r;
  }

  // Puts --json in front of the subcommand. Text that is no JSON gives a discarded value instead
  // of an exception, so the test goes on to its own checks.
  json ovelle_json(std::vector<std::string> args) {
    args.insert(args.begin(), "--json");
    ProgramRun r = ovelle(args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return json::parse(r.out, nullptr, false);
  }

  /// Saves a snapshot of the tree after writing `file` of `size` bytes into it.
  void save_with(const std::string& file, size_t size) {
    write_file(tree_.path() / "projects" / file, std::string(size, 'x'));
    ProgramRun r = ovelle({"scan", tree_.path().string(), "--save"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
  }

  // The first value of the first row, or -1 if connecting or the query fails, or if the value is
  // missing or null. A count is never negative, so a check against 0 also proves that the query
  // ran.
  int64_t number(const std::string& sql) {
    auto db = PgConnection::connect(cluster().admin_url(database()));
    if (!db) return -1;
    auto r = (*db)->query(sql);
    return r && r->size() ? r->maybe_integer(0, 0).value_or(-1) : -1;
  }
  // Needs a url that ends in =NAME: everything after the last equals sign is taken as the
  // database's name.
  std::string database() const { return url_.substr(url_.rfind('=') + 1); }

  std::string url_;
  TempDir data_;
  TempDir tree_;
};

TEST_F(FleetCli, PushSendsWhatTheStoreLacksAndSaysSo) {
  ProgramRun init = ovelle({"fleet", "init", "--db", url_});
  ASSERT_EQ(init.exit_code, 0) << init.err;
  EXPECT_TRUE(contains(init.out, "fleet store created (layout 1)")) << init.out;
  EXPECT_TRUE(contains(ovelle({"fleet", "init", "--db", url_}).out, "up to date"));

  // Both files stay in the tree, so the two snapshots hold 1000 and then 3000 bytes. The sizes
  // further down rest on this.
  save_with("a.bin", 1000);
  save_with("b.bin", 2000);
  ProgramRun push = ovelle({"push", "--to", url_});
  ASSERT_EQ(push.exit_code, 0) << push.err;
  EXPECT_TRUE(contains(push.out, "Pushed 2 snapshots to host=")) << push.out;

  // Nothing was saved since the last push, so there is nothing to send and the store still has two
  // rows.
  json again = ovelle_json({"push", "--to", url_});
  EXPECT_TRUE(again["pushed"].empty()) << again;
  EXPECT_EQ(again["already_stored"], 1);
  EXPECT_EQ(number("SELECT count(*) FROM ovelle.snapshots"), 2);

  // The fleet as the command line shows it.
  const std::string host = again["machine_id"];
  const std::string root = tree_.path().string();
  json hosts = ovelle_json({"fleet", "hosts", "--db", url_});
  ASSERT_EQ(hosts.size(), 1u) << hosts;
  EXPECT_EQ(hosts[0]["machine_id"], host);
  ASSERT_EQ(hosts[0]["roots"].size(), 1u);
  EXPECT_EQ(hosts[0]["roots"][0]["path"], root);
  EXPECT_EQ(hosts[0]["roots"][0]["snapshots"], 2);
  // The size of the newest snapshot, not the sum of both, which would be 4000.
  EXPECT_EQ(hosts[0]["roots"][0]["size"], 3000);
  EXPECT_TRUE(contains(ovelle({"fleet", "hosts", "--db", url_}).out, root)) ;

  json history = ovelle_json({"fleet", "history", "--db", url_, "--host", host, root + "/projects"});
  ASSERT_EQ(history["points"].size(), 2u) << history;
  EXPECT_EQ(history["points"][0]["size"], 1000);
  EXPECT_EQ(history["points"][1]["size"], 3000);

  json changes = ovelle_json({"fleet", "changes", "--db", url_, "--host", host, root});
  // The root grew by the same 2000 bytes as projects, yet there is one item: the growth is told
  // for the folder that holds the new file and not again for the folder above it.
  ASSERT_EQ(changes["items"].size(), 1u) << changes;
  EXPECT_EQ(changes["items"][0]["path"], root + "/projects");
  EXPECT_EQ(changes["items"][0]["change"], 2000);
  // With --bytes the sizes come as plain numbers that can be compared to the last digit.
  ProgramRun text = ovelle({"--bytes", "fleet", "changes", "--db", url_, "--host", host, root});
  EXPECT_TRUE(contains(text.out, "+2000   grown  3000  " + root + "/projects")) << text.out;

  ProgramRun unknown = ovelle({"fleet", "history", "--db", url_, "--host", "nobody-here", root});
  EXPECT_EQ(unknown.exit_code, 1);
  EXPECT_TRUE(contains(unknown.err, "No host nobody-here")) << unknown.err;
}

TEST_F(FleetCli, AWrongPasswordFailsClearlyWithoutShowingItAndStoresNothing) {
  save_with("a.bin", 1000);
  const std::string wrong = "n0t-the-password";
  // The wrong password is in the url here and PGPASSWORD is empty. The second push below turns
  // this round: a url as the cluster gives it, and the wrong password in the environment. Neither
  // way may repeat it in the output or the errors.
  ProgramRun typed = ovelle({"push", "--to", cluster().url_with_password(database(), wrong)}, "");
  EXPECT_EQ(typed.exit_code, 1);
  EXPECT_TRUE(contains(typed.err, "password authentication failed")) << typed.err;
  EXPECT_FALSE(contains(typed.err + typed.out, wrong)) << typed.err;
  ProgramRun from_env = ovelle({"push", "--to", url_}, wrong);
  EXPECT_EQ(from_env.exit_code, 1);
  EXPECT_FALSE(contains(from_env.err + from_env.out, wrong)) << from_env.err;
  // A refused push must not have created the schema either.
  EXPECT_EQ(number("SELECT count(*) FROM pg_namespace WHERE nspname = 'ovelle'"), 0);
}

TEST_F(FleetCli, APushKilledHalfWayLeavesWholeSnapshotsOnlyAndTheNextPushCompletes) {
  // Enough folders that each snapshot takes a moment to send.
  for (int i = 0; i < 2000; ++i) write_file(tree_.path() / ("d" + std::to_string(i % 60)) / std::to_string(i) / "f", "x");
  // The same file is written with 1000, 2000, 3000 and 4000 bytes, so each snapshot differs from
  // the one before and has something of its own to send.
  const int kSnapshots = 4;
  for (int i = 0; i < kSnapshots; ++i) save_with("grow.bin", 1000 * (i + 1));

  {
    // Not run with ovelle(), which returns only after the program has ended; here it has to be
    // stopped while it works.
    testing::ChildProcess push({OVELLE_BINARY, "push", "--to", url_},
                               {"XDG_DATA_HOME=" + data_.path().string(), std::string("PGPASSWORD=") + testing::PgCluster::kPassword});
    // Waiting for the first line of output is what makes the kill come late enough: by then one
    // snapshot must be in the store, which the count below relies on.
    EXPECT_TRUE(push.read_line().starts_with("Pushed "));
    push.kill_now();  // in the middle of the second snapshot, or between two
  }
  const int64_t stored = number("SELECT count(*) FROM ovelle.snapshots");
  // The lower bound also catches a failed query, which would give -1. The upper bound shows that
  // the kill came before the push was through; otherwise the rest of the test would prove nothing.
  EXPECT_GE(stored, 1);
  EXPECT_LT(stored, kSnapshots);
  // Every stored snapshot is whole: its folder rows are all there, no row belongs to none.
  EXPECT_EQ(number("SELECT count(*) FROM ovelle.dir_sizes d WHERE NOT EXISTS (SELECT 1 FROM ovelle.snapshots s "
                   "WHERE s.root_id = d.root_id AND s.taken_at = d.taken_at)"),
            0);
  // The other direction: a snapshot records how many folder rows belong to it, and none may have
  // more or fewer than that.
  EXPECT_EQ(number("SELECT count(*) FROM ovelle.snapshots s WHERE changed_dirs <> (SELECT count(*) FROM "
                   "ovelle.dir_sizes d WHERE d.root_id = s.root_id AND d.taken_at = s.taken_at)"),
            0);

  // The next push sends just what is missing: with 2 of 4 stored it sends 2. A snapshot sent again
  // or skipped would change this number.
  json rest = ovelle_json({"push", "--to", url_});
  EXPECT_EQ(rest["pushed"].size(), static_cast<size_t>(kSnapshots - stored)) << rest;
  EXPECT_EQ(number("SELECT count(*) FROM ovelle.snapshots"), kSnapshots);
  EXPECT_EQ(number("SELECT count(*) FROM ovelle.dirs WHERE present"), number("SELECT dir_count FROM ovelle.snapshots "
                                                                             "ORDER BY taken_at DESC LIMIT 1"));
}

}  // namespace
}  // namespace ovelle

namespace ovelle {
namespace {

// The same fixture under a second name, so these tests form a suite of their own.
class FleetDoors : public FleetCli {};

TEST_F(FleetDoors, OneMachinePushesAsTwoHostsAndInvokeReadsThemWithFleet) {
  save_with("a.bin", 1000);
  // The same saved snapshot is sent twice. The store tells hosts apart by machine id, so the
  // second push is not taken for one that is already stored.
  for (const auto& [id, name] : {std::pair{"aaaa0001", "web-01"}, std::pair{"bbbb0002", "db-01"}}) {
    ProgramRun push = ovelle({"push", "--to", url_, "--machine-id", id, "--host-name", name});
    ASSERT_EQ(push.exit_code, 0) << push.err;
    EXPECT_TRUE(contains(push.out, std::string(" as ") + name)) << push.out;
  }

  ProgramRun hosts = ovelle({"invoke", "--fleet", url_, "fleet_hosts"});
  ASSERT_EQ(hosts.exit_code, 0) << hosts.err;
  json answer = json::parse(hosts.out, nullptr, false);
  ASSERT_EQ(answer.size(), 2u) << hosts.out;
  // Hosts come in the order of their names, not of their pushes: db-01 was pushed last.
  EXPECT_EQ(answer[0]["host_name"], "db-01");
  EXPECT_EQ(answer[0]["machine_id"], "bbbb0002");
  EXPECT_EQ(answer[1]["host_name"], "web-01");
  EXPECT_EQ(answer[1]["roots"][0]["size"], 1000);

  // Without --fleet the same call says how to connect one; a refused login names no password.
  ProgramRun without = ovelle({"invoke", "fleet_hosts"});
  // This message is looked for in the normal output, while the refused login below reports on the
  // error stream.
  EXPECT_EQ(without.exit_code, 1);
  EXPECT_TRUE(contains(without.out, "start Ovelle with --fleet URL")) << without.out;
  const std::string wrong = "n0t-the-password";
  ProgramRun refused = ovelle({"invoke", "--fleet", cluster().url_with_password(database(), wrong), "fleet_store"}, "");
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_TRUE(contains(refused.err, "password authentication failed")) << refused.err;
  EXPECT_FALSE(contains(refused.err + refused.out, wrong)) << refused.err;
}

}  // namespace
}  // namespace ovelle
