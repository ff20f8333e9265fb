// Snapshot files crafted or damaged by someone else, each read through the program's own doors:
// every door answers an error, promptly, and the process lives on.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "invoke_calls.h"
#include "test_support.h"

namespace ovelle {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::call;
using testing::scan;
using testing::stem_of;

struct ProgramRun {
  int exit_code = -1;  // 137 when the guard below had to kill it
  std::string out;
};

std::string quoted(const std::string& word) {
  std::string out = "'";
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

/// `shell_args` after the program, killed if it has not ended within 5 s: a hang is a failure
/// of its own, not a test that never ends.
ProgramRun run(const fs::path& data, const std::string& shell_args) {
  std::string command = "XDG_DATA_HOME=" + quoted(data.string()) + " timeout -s KILL 5 " OVELLE_BINARY " " +
                        shell_args + " 2>/dev/null";
  ProgramRun r;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  for (size_t n; (n = fread(buf.data(), 1, buf.size(), p)) > 0;) r.out.append(buf.data(), n);
  int status = pclose(p);
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

void exec_sql(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
  sqlite3_free(message);
  sqlite3_close(db);
}

class CraftedSnapshot : public ::testing::Test {
 public:
  /// A tree and one good snapshot of it, alone in an empty snapshot folder.
  void save_fresh_snapshot() {
    fs::remove_all(data_ / "dev.ovelle.app");
    stem_.clear();
    testing::write_file(tree_ / "a" / "one.bin", std::string(3000, 'x'));
    testing::write_file(tree_ / "a" / "two.bin", std::string(200, 'x'));
    testing::write_file(tree_ / "b.txt", "hello");
    ProgramRun saved = session({scan(tree_.path()), call("write_current_tree", {{"selectedDisk", tree_.path().string()}}),
                                call("get_local_snapshot_files")});
    std::istringstream lines(saved.out);
    for (std::string line; std::getline(lines, line);) {
      json j = json::parse(line, nullptr, false);
      if (j.contains("ok") && j["ok"].is_array() && j["ok"].size() == 1) stem_ = stem_of(j["ok"][0]);
    }
    ASSERT_FALSE(stem_.empty()) << saved.out;
  }

  /// One `ovelle invoke -` session; its answers as printed.
  ProgramRun session(const std::vector<json>& calls) {
    fs::path in = data_ / "calls.jsonl";
    {
      std::ofstream out(in);
      for (const json& c : calls) out << c.dump() << "\n";
    }
    return run(data_.path(), "invoke - < " + quoted(in.string()));
  }

  fs::path snapshot() const { return data_ / "dev.ovelle.app" / "tempsnapshot" / (stem_ + ".db"); }

  testing::TempDir data_;
  testing::TempDir tree_;
  testing::TempDir elsewhere_;
  std::string stem_;
};

/// The last answer of a session or a single call, or null when it printed none.
json last_answer(const std::string& out) {
  json last;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    json j = json::parse(line, nullptr, false);
    if (!j.is_discarded() && !j.contains("event")) last = j;
  }
  return last;
}

TEST_F(CraftedSnapshot, EveryDoorAnswersAnErrorAndLivesOn) {
  struct Damage {
    const char* name;
    std::function<void(CraftedSnapshot&)> apply;
    // The snapshot table is whole, only the info record or the names lie: a compared listing
    // of a folder whose entries all match answers from the table alone.
    bool rows_intact = false;
  };
  auto sql = [](std::string statement) { return [statement](CraftedSnapshot& t) { exec_sql(t.snapshot(), statement); }; };
  const Damage damages[] = {
      {"entry count -1", sql("UPDATE snapshot_info SET entry_count = -1"), true},
      {"entry count 2^33", sql("UPDATE snapshot_info SET entry_count = 8589934592"), true},
      {"entry count 2^40", sql("UPDATE snapshot_info SET entry_count = 1099511627776"), true},
      {"damaged chunk", sql("UPDATE entry_chunks SET data = substr(data, 1, length(data) - 3)"), true},
      {"chunk claiming 2^40 bytes", sql("UPDATE entry_chunks SET data = x'01808080808020' || substr(data, 3)"), true},
      {"no chunks", sql("DELETE FROM entry_chunks"), true},
      {"FIFO", [](CraftedSnapshot& t) {
         fs::remove(t.snapshot());
         ASSERT_EQ(mkfifo(t.snapshot().c_str(), 0600), 0);
       }},
      {"link", [](CraftedSnapshot& t) {
         fs::rename(t.snapshot(), t.elsewhere_ / "real.db");
         fs::create_symlink(t.elsewhere_ / "real.db", t.snapshot());
       }},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    save_fresh_snapshot();
    if (HasFatalFailure()) return;
    damage.apply(*this);
    const std::string stem = stem_;
    struct Door {
      const char* name;
      std::function<ProgramRun()> run;
    } doors[] = {
        {"open", [&] { return session({call("open_snapshot", {{"snapshot", stem}})}); }},
        {"where the space went",
         [&] { return session({scan(tree_.path()), call("where_space_went", {{"snapshot", stem}, {"limit", 10}})}); }},
        {"compared listing",
         [&] {
           return session({scan(tree_.path()), call("query_new_dir_object", {{"pathList", json::array()},
                                                                              {"snapshotFlag", true},
                                                                              {"prevSnapshotFilePath", stem}})});
         }},
        {"ovelle changes", [&] { return run(data_.path(), "--json changes " + stem + " " + stem); }},
    };
    for (const Door& door : doors) {
      SCOPED_TRACE(door.name);
      ProgramRun r = door.run();
      EXPECT_TRUE(r.exit_code == 0 || r.exit_code == 1) << "exit " << r.exit_code << "\n" << r.out;
      const std::string name = door.name;
      if (name == "ovelle changes")
        EXPECT_EQ(r.exit_code, 1) << r.out;
      else
        EXPECT_TRUE(last_answer(r.out).contains(name == "compared listing" && damage.rows_intact ? "ok" : "err")) << r.out;
    }
  }
}

}  // namespace
}  // namespace ovelle
