#pragma once

// A throw-away PostgreSQL cluster for the fleet tests: initdb in a temporary folder, listening
// on a Unix socket there only (no TCP port to collide with), run as an unprivileged user since
// the server refuses to run as root, stopped and removed at the end. One per test program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/fleet/pg_connection.h"

namespace ovelle::testing {

class PgCluster {
 public:
  static constexpr const char* kAdmin = "fleet_admin";
  static constexpr const char* kPusher = "fleet_pusher";
  static constexpr const char* kPassword = "s3cret-pw";

  /// Starts the cluster; false with a reason in error() when the server's programs are missing
  /// or it does not start.
  bool start() {
    bin_ = server_programs();
    if (bin_.empty()) return fail("no PostgreSQL server programs under /usr/lib/postgresql");
    char tmpl[] = "/tmp/ovelle-pg-XXXXXX";
    if (!mkdtemp(tmpl)) return fail("no temporary folder");
    dir_ = tmpl;
    if (geteuid() == 0 && std::system(("chown 65534:65534 " + dir_.string()).c_str()) != 0)
      return fail("cannot hand the folder to the unprivileged user");
    const std::string data = (dir_ / "data").string();
    if (!as_server_user("'" + bin_ + "/initdb' -D '" + data + "' -U " + kAdmin +
                        " --auth=trust -E UTF8 --locale=C.UTF-8 >'" + (dir_ / "initdb.log").string() + "' 2>&1"))
      return fail("initdb failed: see " + (dir_ / "initdb.log").string());
    {
      // The admin logs in freely on the socket; everyone else needs a password, as on a real server.
      std::ofstream hba(dir_ / "data" / "pg_hba.conf");
      hba << "local all " << kAdmin << " trust\nlocal all all scram-sha-256\n";
      std::ofstream conf(dir_ / "data" / "postgresql.conf", std::ios::app);
      conf << "listen_addresses = ''\nunix_socket_directories = '" << dir_.string()
           << "'\nport = 5432\nfsync = off\nsynchronous_commit = off\nfull_page_writes = off\n"
           << "shared_buffers = 32MB\nmax_connections = 40\n";
    }
    if (geteuid() == 0 && std::system(("chown -R 65534:65534 " + dir_.string()).c_str()) != 0)
      return fail("cannot hand the folder to the unprivileged user");
    if (!as_server_user("'" + bin_ + "/pg_ctl' -D '" + data + "' -w -t 60 -l '" + (dir_ / "server.log").string() +
                        "' start >/dev/null 2>&1"))
      return fail("the server did not start: see " + (dir_ / "server.log").string());
    started_ = true;
    auto admin = PgConnection::connect(admin_url("postgres"));
    if (!admin) return fail(admin.error().text);
    Status s = (*admin)->run(std::string("CREATE ROLE ") + kPusher + " LOGIN PASSWORD '" + kPassword + "'");
    if (!s) return fail(s.error().text);
    return true;
  }

  void stop() {
    if (started_)
      as_server_user("'" + bin_ + "/pg_ctl' -D '" + (dir_ / "data").string() + "' -m immediate -w stop >/dev/null 2>&1");
    started_ = false;
    if (!dir_.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(dir_, ec);
    }
  }

  /// A new empty database owned by the pushing role.
  std::string new_database() {
    static std::atomic<int> next{0};
    std::string name = "fleet_" + std::to_string(getpid()) + "_" + std::to_string(next++);
    auto admin = PgConnection::connect(admin_url("postgres"));
    if (admin) (void)(*admin)->run("CREATE DATABASE " + name + " OWNER " + kPusher);
    return name;
  }

  std::string admin_url(const std::string& db) const {
    return "host=" + dir_.string() + " port=5432 user=" + kAdmin + " dbname=" + db;
  }
  /// The pusher's URL without a password: it comes from PGPASSWORD or the URL form below.
  std::string url(const std::string& db) const {
    return "host=" + dir_.string() + " port=5432 user=" + kPusher + " dbname=" + db;
  }
  std::string url_with_password(const std::string& db, const std::string& password) const {
    return "postgresql://" + std::string(kPusher) + ":" + password + "@/" + db + "?host=" + dir_.string() + "&port=5432";
  }

  const std::string& error() const { return error_; }

 private:
  static std::string server_programs() {
    std::string best;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
      std::string bin = (e.path() / "bin").string();
      if (std::filesystem::exists(bin + "/initdb") && bin > best) best = bin;
    }
    return best;
  }

  bool as_server_user(const std::string& command) const {
    std::string line = "cd '" + dir_.string() + "' && ";
    if (geteuid() == 0) line += "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    line += "sh -c \"" + command + "\"";
    return std::system(line.c_str()) == 0;
  }

  bool fail(const std::string& why) {
    error_ = why;
    return false;
  }

  std::string bin_;
  std::filesystem::path dir_;
  bool started_ = false;
  std::string error_;
};

/// The cluster of this test program, started before the first test and stopped after the last.
inline PgCluster& cluster() {
  static PgCluster c;
  return c;
}

class PgClusterEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(cluster().start()) << cluster().error(); }
  void TearDown() override { cluster().stop(); }
};

}  // namespace ovelle::testing
