// The command line people type, run as the built program against real folders and a
// throw-away data folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/base/utf8.h"
#include "test_support.h"

namespace ovelle {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::TempDir;
using testing::write_file;

// An exit code of -1 remains when the program could not be started. After a terminal run `err`
// stays empty, because both streams arrive in `out`.
struct ProgramRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Reads the file as raw bytes. One that cannot be opened gives an empty string rather than an
// error.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Makes one shell word of any text. A single quote cannot be escaped inside single quotes, so it
// closes them, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
std::string quoted(const std::string& word) {
  std::string out = "'";
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

/// The program on a new pseudo-terminal of 120 columns: standard output and error both arrive
/// on it, as in a terminal window. `while_running` gets the terminal and the process.
ProgramRun run_on_terminal(const std::vector<std::string>& args, const std::string& data_home,
                    const std::function<void(int terminal, pid_t pid)>& while_running = {}) {
  ProgramRun r;
  int terminal = -1;
  winsize size{};
  size.ws_col = 120;
  size.ws_row = 40;
  // The child gets the terminal as its controlling one, so bytes written to `terminal` act as
  // typed keys, including those that raise signals.
  pid_t pid = forkpty(&terminal, nullptr, nullptr, &size);
  if (pid == 0) {
    // Set after the fork, so the environment of the test process stays as it was.
    setenv("XDG_DATA_HOME", data_home.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(OVELLE_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit leaves without running the exit handlers and buffers
    // copied from the test process.
    _exit(127);
  }
  if (pid < 0) return r;
  // The output has to be drained while the program runs: a terminal buffers little, and a program
  // blocked on a full one would never end for the waitpid below. On Linux the read fails once the
  // last user of the terminal side is gone, which ends the loop just as a zero would.
  std::thread reader([&] {
    std::array<char, 4096> buf;
    for (ssize_t n; (n = read(terminal, buf.data(), buf.size())) > 0;) r.out.append(buf.data(), n);
  });
  if (while_running) while_running(terminal, pid);
  int status = 0;
  // The order matters. The program has to end before the reader can see the end of the output, the
  // join must come before anyone uses `r.out`, and the terminal must stay open until the reader is
  // done with it.
  waitpid(pid, &status, 0);
  reader.join();
  close(terminal);
  // Death by a signal is reported as shells do it: SIGINT, number 2, gives 130.
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

/// True once `pid` has a handler for `signal`: sending it earlier would end the process by
/// the default action rather than test the program's own handling.
bool wait_for_handler(pid_t pid, int signal) {
  // Polls every 10 ms and gives up after about ten seconds, so a program that never installs the
  // handler fails the test instead of hanging it.
  for (int i = 0; i < 1000; ++i) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    // SigCgt is a hexadecimal mask in which signal n has bit n - 1. For SIGINT a mask of 4002
    // shifted right by 1 is 2001, whose lowest bit is set, so a handler is present.
    for (std::string line; std::getline(status, line);)
      if (line.rfind("SigCgt:", 0) == 0 && (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Gives each test a data folder and a tree of its own and runs the built program on them through a
// shell. Snapshots saved by one run are there for the next run of the same test, which is what the
// history, compare and prune tests build on.
class Cli : public ::testing::Test {
 protected:
  /// Runs `ovelle ARGS` in a pipe, as scripts and cron do.
  ProgramRun ovelle(const std::vector<std::string>& args) {
    // Starting in the tree lets tests pass relative paths. The variable stands before `run_as_` so
    // that it also reaches the program through setpriv, and `run_as_` stays unquoted because it is
    // several shell words.
    std::string command = "cd " + quoted(tree_.path().string()) + " && XDG_DATA_HOME=" + quoted(data_.path().string()) +
                          " " + run_as_ + OVELLE_BINARY;
    // Quoting keeps the shell from expanding patterns such as *.iso, and lets an empty argument
    // arrive as an argument.
    for (const std::string& a : args) command += " " + quoted(a);
    // Standard error goes to a file, so it neither mixes with the output nor fills a second pipe
    // that nobody reads. The file lies outside the snapshot folder, and each run overwrites it.
    fs::path err = data_.path() / "stderr.txt";
    command += " 2>" + quoted(err.string());
    ProgramRun r;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    // Reads up to the end of the output before pclose waits for the shell.
    for (size_t n; (n = fread(buf.data(), 1, buf.size(), p)) > 0;) r.out.append(buf.data(), n);
    int status = pclose(p);
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = slurp(err);
    return r;
  }

  // Takes the arguments by value because it puts --json in front of them. Output that is no JSON
  // gives a discarded value instead of throwing, so the checks that follow report the failure.
  json ovelle_json(std::vector<std::string> args) {
    args.insert(args.begin(), "--json");
    ProgramRun r = ovelle(args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return json::parse(r.out, nullptr, false);
  }

  fs::path snapshot_folder() const { return data_.path() / "dev.ovelle.app" / "tempsnapshot"; }

  std::vector<std::string> snapshot_files() const {
    std::vector<std::string> out;
    // With the error code, a folder that does not exist yet gives an empty list, so tests can
    // check that nothing was saved even before the first save.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(snapshot_folder(), ec)) out.push_back(e.path().filename().string());
    // Directory order is unspecified; sorting makes comparisons and indexes dependable.
    std::sort(out.begin(), out.end());
    return out;
  }

  /// A folder of `count` empty files: enough entries for the scan to report progress.
  fs::path many_files(int count) {
    fs::path dir = tree_.path() / "many";
    fs::create_directories(dir);
    // Each temporary stream creates its file and closes it at once, so a large count does not use
    // up file descriptors.
    for (int i = 0; i < count; ++i) std::ofstream(dir / ("f" + std::to_string(i)));
    return dir;
  }

  std::string root() const { return tree_.path().string(); }

  /// Later runs go as a user whom file permissions bind: root reads every folder.
  void run_as_unprivileged() {
    // An ordinary user is already bound by permissions, and could not switch users anyway.
    if (geteuid() != 0) return;
    // The trailing blank separates this prefix from the program path that `ovelle` appends.
    run_as_ = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    // The new user must be able to enter the tree and to write below the data folder, both of
    // which belong to root here.
    for (const fs::path& p : {data_.path(), tree_.path()}) fs::permissions(p, fs::perms::all);
  }

  // `data_` becomes XDG_DATA_HOME and `tree_` is what gets scanned. They are separate so that
  // saving a snapshot does not change the sizes being measured.
  TempDir data_;
  TempDir tree_;
  std::string run_as_;
};

TEST_F(Cli, ScanSaveListHistoryInTextAndJson) {
  // The totals expected below follow from these two files: 300000 + 1000 = 301000 bytes, which is
  // 293.95 KiB, and big.bin alone is 292.97 KiB.
  write_file(tree_.path() / "big.bin", std::string(300000, 'x'));
  write_file(tree_.path() / "docs" / "a.txt", std::string(1000, 'y'));

  ProgramRun scan = ovelle({"scan", root(), "--save"});
  ASSERT_EQ(scan.exit_code, 0) << scan.err;
  EXPECT_EQ(scan.err, "");  // no progress noise without a terminal
  EXPECT_TRUE(contains(scan.out, root() + "\nSize     293.95 KiB\nOn disk  ")) << scan.out;
  EXPECT_TRUE(contains(scan.out, "\nHolds    2 files in 1 folder\n")) << scan.out;
  ASSERT_EQ(snapshot_files().size(), 1u);
  // Commands name a snapshot without its ".db", so the last three characters go.
  std::string name = snapshot_files()[0].substr(0, snapshot_files()[0].size() - 3);
  EXPECT_TRUE(contains(scan.out, "Saved    " + name + "\n")) << scan.out;

  ProgramRun listed = ovelle({"snapshots"});
  EXPECT_EQ(listed.exit_code, 0);
  EXPECT_TRUE(contains(listed.out, name)) << listed.out;
  EXPECT_TRUE(contains(listed.out, "293.95 KiB")) << listed.out;

  ProgramRun history = ovelle({"history", "big.bin"});  // relative to the current folder
  EXPECT_EQ(history.exit_code, 0) << history.err;
  EXPECT_TRUE(contains(history.out, "292.97 KiB")) << history.out;

  json scanned = ovelle_json({"scan", root(), "--bytes"});
  EXPECT_EQ(scanned["path"], root());
  EXPECT_EQ(scanned["size"], 301000);
  EXPECT_EQ(scanned["files"], 2);
  EXPECT_EQ(scanned["folders"], 1);
  EXPECT_TRUE(scanned["snapshot"].is_null());

  json snapshots = ovelle_json({"snapshots"});
  // Still one snapshot, because the JSON scan above ran without --save.
  ASSERT_EQ(snapshots.size(), 1u);
  EXPECT_EQ(snapshots[0]["name"], name);
  EXPECT_EQ(snapshots[0]["size"], 301000);

  // The slash at the end must not keep the path from matching the folder recorded in the snapshot.
  json points = ovelle_json({"history", root() + "/docs/"});
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0]["size"], 1000);

  ProgramRun bytes = ovelle({"--bytes", "history", root() + "/big.bin"});
  EXPECT_TRUE(contains(bytes.out, " 300000\n")) << bytes.out;
  ProgramRun csv = ovelle({"snapshots", "--csv", "--bytes"});
  EXPECT_TRUE(csv.out.starts_with("name,root,time,size\n" + name + ",")) << csv.out;
  EXPECT_TRUE(csv.out.ends_with(",301000\n")) << csv.out;
}

TEST_F(Cli, CsvCarriesExactBytesWithoutBeingAskedTo) {
  write_file(tree_.path() / "big.bin", std::string(300000, 'x'));
  ProgramRun scan = ovelle({"scan", root(), "--save", "--csv"});
  ASSERT_EQ(scan.exit_code, 0) << scan.err;
  // The folder count is 0 because the scanned root does not count itself.
  EXPECT_TRUE(scan.out.starts_with("path,size,files,folders,seconds,snapshot\n" + root() + ",300000,1,0,")) << scan.out;
  EXPECT_TRUE(ovelle({"snapshots", "--csv"}).out.ends_with(",300000\n"));
  EXPECT_TRUE(ovelle({"history", "big.bin", "--csv"}).out.ends_with(",300000\n"));
  EXPECT_TRUE(contains(ovelle({"largest", root(), "--csv"}).out, "300000,"));
  // The tables people read keep their units.
  EXPECT_TRUE(contains(ovelle({"history", "big.bin"}).out, "292.97 KiB"));
}

TEST_F(Cli, SizesSayTheirUnitsAndDiskUsageIsWhatDuCounts) {
  write_file(tree_.path() / "written.bin", std::string(300000, 'x'));
  write_file(tree_.path() / "sparse.img", "");
  // Growing an empty file sets its length without writing data, so it is 50,000,000 bytes long yet
  // takes up next to no blocks. That makes apparent size and disk usage disagree about which file
  // is the largest.
  fs::resize_file(tree_.path() / "sparse.img", 50'000'000);
  struct Case {
    std::vector<std::string> flags;
    std::string title;  // of the size column
    std::string first;  // the first file listed, with its size
  } cases[] = {
      {{}, "SIZE", "47.68 MiB"},
      {{"--apparent"}, "SIZE", "47.68 MiB"},
      {{"--si"}, "SIZE", "50 MB"},
      {{"--disk-usage"}, "ON DISK", "296 KiB"},  // 74 blocks of 4 KiB
      {{"--disk-usage", "--si"}, "ON DISK", "303.10 kB"},
  };
  // By length sparse.img leads: 50,000,000 bytes are 47.68 MiB or 50 MB. By blocks written.bin
  // leads: 300000 bytes need 74 blocks of 4096, which are 303104 bytes, so 296 KiB or 303.10 kB.
  for (const Case& c : cases) {
    std::vector<std::string> args{"largest", root()};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    ProgramRun run = ovelle(args);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::istringstream lines(run.out);
    std::string header, first;
    std::getline(lines, header);
    std::getline(lines, first);
    header.erase(0, header.find_first_not_of(' '));  // right-aligned over the widest size
    EXPECT_TRUE(header.starts_with(c.title + "  MODIFIED")) << header;
    EXPECT_TRUE(first.find(c.first) != std::string::npos) << first;
  }
  // The two flags ask for opposite measures, so giving both has to fail.
  EXPECT_NE(ovelle({"largest", root(), "--disk-usage", "--apparent"}).exit_code, 0);

  // Disk usage as du counts it (the folders' own blocks included); the apparent size beside it.
  FILE* du = popen(("du -s -B1 '" + root() + "'").c_str(), "r");
  // du is asked for single bytes, so its figure compares with the program's without rounding.
  unsigned long long on_disk = 0;
  ASSERT_EQ(fscanf(du, "%llu", &on_disk), 1);
  pclose(du);
  json scanned = ovelle_json({"scan", root(), "--disk-usage"});
  EXPECT_EQ(scanned["usage"], "disk");
  EXPECT_EQ(scanned["size"], on_disk);
  EXPECT_EQ(scanned["disk_usage"], on_disk);
  // The lengths of both files added up: 300,000 + 50,000,000.
  EXPECT_EQ(scanned["apparent_size"], 50'300'000);
}

TEST_F(Cli, HistoryShowsSaveTimesOldestFirst) {
  // Three saves of one day, named out of the order they are written in.
  const std::pair<const char*, size_t> saves[] = {{"202501020930", 10}, {"202501020815", 20}, {"202501021700", 30}};
  // Every save gets the current time in its name, so each is renamed right after it is made. The
  // 10-byte version ends up at 09:30, the 20-byte one at 08:15 and the 30-byte one at 17:00.
  for (const auto& [stamp, bytes] : saves) {
    write_file(tree_.path() / "d" / "f", std::string(bytes, 'x'));
    ASSERT_EQ(ovelle({"scan", root(), "--save"}).exit_code, 0);
    for (const std::string& file : snapshot_files())
      if (file.find("_2025") == std::string::npos) {
        // Keeps the first two characters and everything from the second underscore on, and
        // replaces the time between them: a_202601010800_5.db becomes a_202501020930_5.db.
        const std::string moved = file.substr(0, 2) + stamp + file.substr(file.find('_', 2));
        fs::rename(snapshot_folder() / file, snapshot_folder() / moved);
      }
  }
  ProgramRun text = ovelle({"--bytes", "history", root() + "/d/f"});
  ASSERT_EQ(text.exit_code, 0) << text.err;
  std::vector<std::string> lines;
  std::istringstream in(text.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // One heading and three saves.
  ASSERT_EQ(lines.size(), 4u) << text.out;
  // Sorted by time, the sizes read 20, 10, 30, which is neither the order of saving nor the order
  // of size, so a wrong sort key shows.
  const std::pair<const char*, const char*> expected[] = {{"2025-01-02 08:15  ", " 20"}, {"2025-01-02 09:30  ", " 10"},
                                                          {"2025-01-02 17:00  ", " 30"}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(lines[i + 1].starts_with(expected[i].first)) << text.out;
    EXPECT_TRUE(lines[i + 1].ends_with(expected[i].second)) << text.out;
  }
  json points = ovelle_json({"history", root() + "/d/f"});
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[0]["time"], "2025-01-02 08:15");
  EXPECT_EQ(points[0]["date"], "2025-01-02");
  EXPECT_EQ(points[0]["size"], 20);
  EXPECT_EQ(points[2]["time"], "2025-01-02 17:00");
}

TEST_F(Cli, UnreadableFoldersAreCountedAndADeniedRootIsNamed) {
  write_file(tree_.path() / "ok" / "f", "12345");
  write_file(tree_.path() / "locked" / "secret", "xx");
  write_file(tree_.path() / "locked2" / "secret", "xx");
  run_as_unprivileged();
  // Opens all three folders first, so that after the next line only the two locked ones are closed
  // to the user of the runs.
  for (const char* dir : {"ok", "locked", "locked2"}) fs::permissions(tree_.path() / dir, fs::perms::all);
  for (const char* dir : {"locked", "locked2"}) fs::permissions(tree_.path() / dir, fs::perms::none);

  // All three runs happen while the folders are locked. The permissions return before anything is
  // checked, so a failing check does not leave the folders closed.
  ProgramRun scan = ovelle({"scan", root()});
  ProgramRun denied = ovelle({"scan", "locked"});
  json scanned = ovelle_json({"scan", root()});
  for (const char* dir : {"locked", "locked2"}) fs::permissions(tree_.path() / dir, fs::perms::owner_all);

  EXPECT_EQ(scan.exit_code, 0) << scan.err;
  // Only ok/f counts, with its 5 bytes; the files behind the locked folders add nothing.
  EXPECT_TRUE(contains(scan.out, "Size     5 B\n")) << scan.out;
  EXPECT_EQ(scan.err, "ovelle: 2 folders could not be read; their contents are not counted:\n  " + root() + "/locked\n  " +
                          root() + "/locked2\n");
  EXPECT_EQ(denied.exit_code, 1);
  // The message names the root as it was typed, while the list of unreadable folders above gives
  // full paths.
  EXPECT_EQ(denied.err, "ovelle: permission denied: you cannot read the folder locked (Permission denied (os error 13))\n");
  EXPECT_EQ(scanned["unreadable_folders"]["count"], 2);
  EXPECT_EQ(scanned["unreadable_folders"]["paths"], json({root() + "/locked", root() + "/locked2"}));
}

TEST_F(Cli, LargestListsTheLargestFilesBelowAFolder) {
  write_file(tree_.path() / "media" / "deep" / "movie.mkv", std::string(50000, 'x'));
  write_file(tree_.path() / "media" / "clip.mp4", std::string(20000, 'x'));
  write_file(tree_.path() / "notes.txt", std::string(300, 'x'));
  // The same size as clip.mp4 on purpose, so the order of these two rests on their paths alone.
  write_file(tree_.path() / "docs" / "a.txt", std::string(20000, 'x'));

  ProgramRun text = ovelle({"largest", ".", "--top", "3"});  // relative to the current folder
  ASSERT_EQ(text.exit_code, 0) << text.err;
  EXPECT_EQ(text.err, "");
  std::istringstream lines(text.out);
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  // The heading and three files; notes.txt is the fourth largest and falls off.
  ASSERT_EQ(rows.size(), 4u) << text.out;
  // The heading is padded to nine characters, the width of "48.83 KiB", which is 50000 bytes.
  EXPECT_TRUE(rows[0].starts_with("     SIZE  MODIFIED")) << rows[0];
  // Largest first; the two of equal size by path.
  EXPECT_TRUE(rows[1].starts_with("48.83 KiB  20") && rows[1].ends_with("  " + root() + "/media/deep/movie.mkv")) << rows[1];
  EXPECT_TRUE(rows[2].ends_with("  " + root() + "/docs/a.txt")) << rows[2];
  EXPECT_TRUE(rows[3].ends_with("  " + root() + "/media/clip.mp4")) << rows[3];

  json below = ovelle_json({"largest", root() + "/media"});
  EXPECT_EQ(below["path"], root() + "/media");
  ASSERT_EQ(below["files"].size(), 2u);
  EXPECT_EQ(below["files"][0]["path"], root() + "/media/deep/movie.mkv");
  EXPECT_EQ(below["files"][0]["name"], "movie.mkv");
  EXPECT_EQ(below["files"][0]["size"], 50000);
  EXPECT_TRUE(below["files"][0]["modified"].contains("secs_since_epoch"));

  ProgramRun csv = ovelle({"largest", "docs", "--csv", "--bytes"});
  EXPECT_TRUE(csv.out.starts_with("size,modified,path\n20000,")) << csv.out;
  EXPECT_TRUE(csv.out.ends_with("," + root() + "/docs/a.txt\n")) << csv.out;

  // A folder without files is a normal result: exit code 0 and a sentence instead of an empty
  // table.
  fs::create_directories(tree_.path() / "empty");
  ProgramRun none = ovelle({"largest", "empty"});
  EXPECT_EQ(none.exit_code, 0);
  EXPECT_EQ(none.out, "No files below " + root() + "/empty.\n");
}

TEST_F(Cli, FindListsWhatIsNamedLikeAPatternLargestFirst) {
  write_file(tree_.path() / "a" / "b" / "c" / "disk.iso", std::string(5000, 'x'));
  write_file(tree_.path() / "Old.ISO", std::string(300, 'x'));
  write_file(tree_.path() / "web" / "node_modules" / "x.js", std::string(700, 'x'));
  write_file(tree_.path() / "node_modules.txt", std::string(10, 'x'));

  // The pattern matches Old.ISO as well, so case is ignored unless --case-sensitive is given.
  ProgramRun globbed = ovelle({"find", ".", "*.iso"});
  ASSERT_EQ(globbed.exit_code, 0) << globbed.err;
  std::istringstream lines(globbed.out);
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  ASSERT_EQ(rows.size(), 3u) << globbed.out;
  EXPECT_TRUE(rows[1].ends_with("  " + root() + "/a/b/c/disk.iso")) << rows[1];
  EXPECT_TRUE(rows[2].ends_with("  " + root() + "/Old.ISO")) << rows[2];

  // A folder ends in "/"; a cut list says how many there were.
  ProgramRun cut = ovelle({"find", ".", "NODE_modules", "--top", "1"});
  // A pattern without wildcards matches part of a name. Both the folder node_modules, 700 bytes
  // with its contents, and the file node_modules.txt, 10 bytes, match, and --top 1 shows the
  // folder.
  EXPECT_TRUE(contains(cut.out, "  " + root() + "/web/node_modules/\n")) << cut.out;
  EXPECT_TRUE(cut.out.ends_with("The largest 1 of 2 matches; --top N shows more.\n")) << cut.out;
  EXPECT_TRUE(contains(ovelle({"find", ".", "NODE", "--case-sensitive"}).out, "Nothing below")) << "case";

  json j = ovelle_json({"find", root(), "iso"});
  EXPECT_EQ(j["pattern"], "iso");
  EXPECT_EQ(j["matched"], 2);
  EXPECT_EQ(j["capped"], false);
  EXPECT_EQ(j["entries"][0]["path"], root() + "/a/b/c/disk.iso");

  // An empty pattern would be part of every name, so it is refused rather than listing the whole
  // tree.
  ProgramRun empty = ovelle({"find", ".", ""});
  EXPECT_EQ(empty.exit_code, 1);
  EXPECT_EQ(empty.err, "ovelle: the pattern is empty\n");
}

TEST_F(Cli, TypesListsSizeCountAndShareOfEachType) {
  // Version numbers after ".so" do not make a type of their own, and ".JPG" counts as ".jpg". That
  // gives 600 + 200 = 800 and 150 + 50 = 200 of 1000 bytes, or 80 and 20 percent. Makefile is
  // empty but still counts as a file.
  write_file(tree_.path() / "lib" / "libz.so.1.3", std::string(600, 'x'));
  write_file(tree_.path() / "lib" / "libc.so.6", std::string(200, 'x'));
  write_file(tree_.path() / "a.JPG", std::string(150, 'x'));
  write_file(tree_.path() / "b.jpg", std::string(50, 'x'));
  write_file(tree_.path() / "Makefile", "");

  ProgramRun csv = ovelle({"types", ".", "--csv"});
  ASSERT_EQ(csv.exit_code, 0) << csv.err;
  EXPECT_EQ(csv.out, "type,size,files,share\n.so,800,2,80.00\n.jpg,200,2,20.00\nno extension,0,1,0.00\n");

  ProgramRun top = ovelle({"types", ".", "--top", "1"});
  EXPECT_TRUE(contains(top.out, "80.0 %")) << top.out;
  // The types cut off are .jpg with two files and 200 bytes, and the files without an extension
  // with one file and none.
  EXPECT_TRUE(top.out.ends_with("and 2 more types: 200 B in 3 files; --top N shows more.\n")) << top.out;

  json j = ovelle_json({"types", root()});
  ASSERT_EQ(j["types"].size(), 3u);
  EXPECT_EQ(j["types"][0], json::parse(R"({"type": ".so", "size": 800, "count": 2, "share": 0.8})"));
}

TEST_F(Cli, DeleteAndPruneAgainstTheDataFolder) {
  fs::create_directories(snapshot_folder());
  // Names are letter, time and a number. The b snapshot is older than the three a ones and still
  // survives --keep-last 1, which shows that the limit applies to each letter separately: one a
  // and one b stay, two go.
  for (const char* stem : {"a_202601010800_5", "a_202601020800_6", "a_202601030800_7", "b_202512010800_9"})
    write_file(snapshot_folder() / (std::string(stem) + ".db"));

  ProgramRun dry = ovelle({"prune", "--keep-last", "1", "--dry-run"});
  EXPECT_EQ(dry.exit_code, 0) << dry.err;
  EXPECT_TRUE(contains(dry.out, "would delete")) << dry.out;
  EXPECT_TRUE(dry.out.ends_with("\nwould keep 2 snapshots.\n")) << dry.out;  // nothing was deleted, so nothing "kept"
  // The dry run has left all four files in place.
  EXPECT_EQ(snapshot_files().size(), 4u);

  json pruned = ovelle_json({"prune", "--keep-last", "1"});
  EXPECT_EQ(pruned["kept"], 2);
  ASSERT_EQ(pruned["deleted"].size(), 2u);
  EXPECT_EQ(pruned["deleted"][0]["name"], "a_202601020800_6");
  EXPECT_EQ(snapshot_files(), (std::vector<std::string>{"a_202601030800_7.db", "b_202512010800_9.db"}));

  // The file name with its ".db" is accepted too, though the answer names the snapshot without it.
  ProgramRun deleted = ovelle({"delete", "b_202512010800_9.db"});
  EXPECT_EQ(deleted.exit_code, 0) << deleted.err;
  EXPECT_EQ(deleted.out, "Deleted b_202512010800_9\n");
  EXPECT_EQ(snapshot_files(), (std::vector<std::string>{"a_202601030800_7.db"}));
}

TEST_F(Cli, BadInputExitCodesAndMessages) {
  write_file(tree_.path() / "plain.txt", "x");
  // Exit code 2 stands for a command line that cannot be understood, and 1 for a well-formed one
  // that cannot be carried out, such as a folder that does not exist.
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string err;  // part of standard error
  } cases[] = {
      {{"scan", "/no/such/folder"}, 1, "ovelle: no such folder: /no/such/folder\n"},
      {{"scan", "plain.txt"}, 1, "ovelle: not a folder: plain.txt\n"},
      {{"scan"}, 2, "Usage: ovelle scan [OPTIONS] PATH"},
      {{"scan", ".", "--compare", "nosuch"}, 1, "ovelle: no snapshot named nosuch"},
      {{"scan", ".", "--compare", "latest"}, 1, "to compare with yet"},
      {{"scan", ".", "--compare", "latest", "--top", "0"}, 2, "--top"},
      {{"changes", "nosuch"}, 1, "ovelle: no snapshot named nosuch"},
      {{"delete", "nosuch"}, 1, "ovelle: no snapshot named nosuch"},
      {{"prune"}, 2, "give at least one --keep-"},
      {{"prune", "--keep-daily", "seven"}, 2, "--keep-daily"},
      {{"prune", "--keep-last", "-1"}, 2, "--keep-last"},
      {{"frobnicate"}, 2, "Usage: ovelle [OPTIONS] SUBCOMMAND"},
      {{"frobnicate"}, 2, "ovelle: unknown command \"frobnicate\"; the commands are scan, largest, find, types, snapshots"},
      {{"--json", "scna", "."}, 2, "ovelle: unknown command \"scna\""},
      {{"history"}, 2, "Usage: ovelle history"},
      {{"largest", "/no/such/folder"}, 1, "ovelle: no such folder: /no/such/folder\n"},
      {{"largest", "plain.txt"}, 1, "ovelle: not a folder: plain.txt\n"},
      {{"largest"}, 2, "Usage: ovelle largest [OPTIONS] PATH"},
      {{"largest", ".", "--top", "1001"}, 2, "--top"},
      {{"largest", ".", "--top", "ten"}, 2, "--top"},
  };
  for (const Case& c : cases) {
    ProgramRun r = ovelle(c.args);
    std::string what = c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
    EXPECT_EQ(r.exit_code, c.exit_code) << what << "\n" << r.err;
    EXPECT_TRUE(contains(r.err, c.err)) << what << "\n" << r.err;
    // A failing command keeps standard output empty, so a script reading it does not take a
    // message for data.
    EXPECT_EQ(r.out, "") << what;
  }
  EXPECT_TRUE(snapshot_files().empty());
}

TEST_F(Cli, TrashAndRmAskOnATerminalNeedYesInAScriptAndNeverFollowALink) {
  write_file(tree_.path() / "keep.txt", "keep");
  write_file(tree_.path() / "box" / "x.txt", "x");
  write_file(data_.path() / "outside" / "precious.txt", "precious");
  // The link leads out of the tree. Removing `box` must take away the link itself and leave
  // precious.txt behind it untouched.
  fs::create_directory_symlink(data_.path() / "outside", tree_.path() / "box" / "out");

  // Without a terminal there is nobody to ask, so the command refuses until --yes is given.
  ProgramRun r = ovelle({"rm", "box"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(contains(r.err, "add --yes")) << r.err;
  // From here on --yes is given, so these refusals come from the path itself and not from a
  // missing answer.
  r = ovelle({"rm", "--yes", "box/../keep.txt"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(contains(r.err, "has a \"..\" in it")) << r.err;
  r = ovelle({"rm", "--yes", snapshot_folder().string()});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(contains(r.err, "snapshot folder")) << r.err;
  r = ovelle({"rm", "--yes", "/"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(fs::exists(tree_.path() / "keep.txt"));

  ProgramRun asked = run_on_terminal({"rm", root() + "/keep.txt"}, data_.path().string(), [](int terminal, pid_t) {
    // Gives the program time to print its question before the answer is typed.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    (void)!write(terminal, "n\n", 2);
  });
  EXPECT_EQ(asked.exit_code, 1);
  EXPECT_TRUE(contains(asked.out, "cannot be undone")) << asked.out;
  EXPECT_TRUE(contains(asked.out, "Nothing was changed")) << asked.out;
  EXPECT_TRUE(fs::exists(tree_.path() / "keep.txt"));

  r = ovelle({"rm", "--yes", "box"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // symlink_status looks at the entry itself without following a link.
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree_.path() / "box")));
  EXPECT_EQ(slurp(data_.path() / "outside" / "precious.txt"), "precious");

  // The trash of this data folder: XDG_DATA_HOME points the desktop's trash there too.
  json moved = ovelle_json({"trash", "--yes", "keep.txt"});
  EXPECT_EQ(moved["entries"][0]["done"], true) << moved;
  EXPECT_EQ(slurp(data_.path() / "Trash" / "files" / "keep.txt"), "keep");
}

TEST_F(Cli, HelpAndVersionGoToStandardOutput) {
  ProgramRun version = ovelle({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_TRUE(version.out.starts_with("ovelle ")) << version.out;
  ProgramRun help = ovelle({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  for (const char* command : {"scan", "largest", "snapshots", "changes", "history", "prune", "delete", "--serve", "invoke"})
    EXPECT_TRUE(contains(help.out, command)) << command;
  ProgramRun scan_help = ovelle({"scan", "--help"});
  EXPECT_EQ(scan_help.exit_code, 0);
  EXPECT_TRUE(contains(scan_help.out, "--compare")) << scan_help.out;
}

TEST_F(Cli, ProgressLineOnATerminalOnlyAndClearedAtTheEnd) {
  // More than the 10,000 entries at which the progress line looked for below appears.
  many_files(12000);
  ProgramRun on_terminal = run_on_terminal({"scan", root()}, data_.path().string());
  EXPECT_EQ(on_terminal.exit_code, 0) << on_terminal.out;
  size_t line = on_terminal.out.find("\rScanning  10,000 entries");
  // The escape sequence erases from the cursor to the end of the line, and the carriage return
  // before it moves to the start. Its last occurrence must lie between the progress line and the
  // result, or the remains of the progress line would run into the result.
  size_t cleared = on_terminal.out.rfind("\r\x1b[K");
  size_t result = on_terminal.out.find("Size ");
  EXPECT_NE(line, std::string::npos) << on_terminal.out;
  EXPECT_LT(line, cleared);
  EXPECT_LT(cleared, result);

  // The same scan through a pipe must leave no trace of the progress line in either stream.
  ProgramRun piped = ovelle({"scan", root()});
  EXPECT_EQ(piped.exit_code, 0);
  EXPECT_EQ(piped.err, "");
  EXPECT_FALSE(contains(piped.out, "\r"));
}

TEST_F(Cli, ProgressLineShowsTheFolderAtHandCutToTheTerminal) {
  // A folder whose path is longer than the terminal and whose name holds an escape sequence.
  fs::path deep = tree_.path() / std::string(100, 'a') / ("esc\x1b[31mred" + std::string(60, 'z'));
  fs::create_directories(deep);
  for (int i = 0; i < 12000; ++i) std::ofstream(deep / ("f" + std::to_string(i)));
  ProgramRun r = run_on_terminal({"largest", root()}, data_.path().string());
  EXPECT_EQ(r.exit_code, 0) << r.out;
  size_t start = r.out.find("\rScanning  10,000 entries");
  ASSERT_NE(start, std::string::npos) << r.out;
  size_t end = r.out.find("\x1b[K", start);
  ASSERT_NE(end, std::string::npos);
  // What lies between the carriage return and the erase sequence is the visible progress line.
  std::string line = r.out.substr(start + 1, end - start - 1);
  // At most 119 characters: the last column stays free, so the terminal does not wrap the line,
  // which a carriage return could then no longer overwrite as a whole.
  EXPECT_LE(line.size(), 119u) << line;  // the terminal has 120 columns
  EXPECT_TRUE(contains(line, " s  ...aaa")) << line;  // the path loses its beginning
  // The escape character in the folder name appears as a question mark. It still takes one column,
  // but the terminal no longer acts on it.
  EXPECT_TRUE(line.ends_with("aaa/esc?[31mred" + std::string(60, 'z'))) << line;
  EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
}

TEST_F(Cli, CtrlCStopsAScanAndSavesNothing) {
  many_files(30000);
  // An ASSERT inside this lambda leaves only the lambda. The run is still waited for, and the
  // checks after it still happen.
  ProgramRun r = run_on_terminal({"scan", root(), "--save"}, data_.path().string(), [](int terminal, pid_t pid) {
    // Ctrl-S holds the program at its first write to the terminal, before the walk starts, so
    // the Ctrl-C below always lands in the middle of the scan, however fast the machine is.
    ASSERT_EQ(write(terminal, "\x13", 1), 1);
    // Before the handler exists, Ctrl-C would kill the program outright. That gives 130 as well,
    // but not the message checked below.
    ASSERT_TRUE(wait_for_handler(pid, SIGINT));
    // Ctrl-C raises the interrupt and also releases the output held by Ctrl-S, so the program can
    // go on to its closing message.
    ASSERT_EQ(write(terminal, "\x03", 1), 1);
  });
  EXPECT_EQ(r.exit_code, 130) << r.out;
  // The interrupt is already pending when the walk starts, so the scan ends at its first progress
  // point of 10,000 of the 30,000 files.
  EXPECT_TRUE(contains(r.out, "ovelle: scan stopped after 10,000 entries; nothing was saved")) << r.out;
  EXPECT_FALSE(contains(r.out, "Saved")) << r.out;
  EXPECT_TRUE(snapshot_files().empty());
}


/// The stem in a saved snapshot's file name.
std::string stem_of_file(const std::string& file) { return file.substr(0, file.size() - 3); }

TEST_F(Cli, EveryCommandWorksBesideARootThatIsNotUtf8) {
  // The byte 0xff does not occur anywhere in valid UTF-8, so neither the root nor the file below
  // it can be shown or put into JSON unchanged.
  const std::string bad_root = root() + "/data\xff";
  write_file(fs::path(bad_root) / "f\xfe.bin", std::string(500, 'x'));
  ASSERT_EQ(ovelle({"scan", bad_root, "--save"}).exit_code, 0);
  ASSERT_EQ(snapshot_files().size(), 1u);
  const std::string stem = stem_of_file(snapshot_files()[0]);
  // With a single snapshot, --keep-last 1 deletes nothing, so even the real prune leaves `stem` in
  // place for the next format and for the delete at the end.
  const std::vector<std::vector<std::string>> commands = {
      {"scan", bad_root},
      {"scan", bad_root, "--compare", "latest"},
      {"largest", bad_root},
      {"snapshots"},
      {"changes", stem},
      {"history", bad_root + "/f\xfe.bin"},
      {"prune", "--keep-last", "1", "--dry-run"},
      {"prune", "--keep-last", "1"},
  };
  for (const char* format : {"", "--json", "--csv"}) {
    // Copies each command, because the format flag is inserted at its front and must not pile up
    // from one round to the next.
    for (std::vector<std::string> args : commands) {
      std::string what = format + std::string(" ") + args[0] + (args.size() > 1 ? " " + args.back() : "");
      if (*format) args.insert(args.begin(), format);
      ProgramRun r = ovelle(args);
      EXPECT_EQ(r.exit_code, 0) << what << "\n" << r.err;
      EXPECT_TRUE(is_valid_utf8(r.out)) << what << "\n" << r.out;
      EXPECT_TRUE(is_valid_utf8(r.err)) << what << "\n" << r.err;
      if (std::string(format) == "--json") EXPECT_FALSE(json::parse(r.out, nullptr, false).is_discarded()) << what << r.out;
    }
  }
  ProgramRun deleted = ovelle({"--json", "delete", stem});
  EXPECT_EQ(deleted.exit_code, 0) << deleted.err;
  EXPECT_TRUE(snapshot_files().empty());
}

TEST_F(Cli, ControlCharactersInNamesAreShownEscapedAndExactInJsonAndCsv) {
  // Besides the single control bytes there are U+009B and U+0085, which UTF-8 writes as two bytes
  // each and which some terminals obey like an escape sequence.
  struct Case {
    std::string name;     // as on disk
    std::string visible;  // as a text table shows it
  } cases[] = {
      {"title\x1b]0;pwned\x07.txt", "title\\x1b]0;pwned\\x07.txt"},
      {"clear\x1b[2J.txt", "clear\\x1b[2J.txt"},
      {"over\rwrite.txt", "over\\rwrite.txt"},
      {"two\nlines.txt", "two\\nlines.txt"},
      {"csi\xc2\x9b" "31m.txt", "csi\\u009b31m.txt"},
      {"next\xc2\x85line.txt", "next\\u0085line.txt"},
      {"tab\there.txt", "tab\\there.txt"},
  };
  const fs::path dir = tree_.path() / "r\x1b[41m";
  for (const Case& c : cases) write_file(dir / c.name, "x");
  ASSERT_EQ(ovelle({"scan", dir.string(), "--save"}).exit_code, 0);
  const std::string stem = stem_of_file(snapshot_files()[0]);
  // Lengthens every file after the save, so the comparison has changes to list below this root.
  for (const Case& c : cases) std::ofstream(dir / c.name, std::ios::app) << "more";
  const std::string visible_root = root() + "/r\\x1b[41m";

  // Accepts line feeds, since tables need them, and refuses the other control bytes and the
  // two-byte ones used above. The loop reads unsigned characters; as signed ones, the bytes of
  // ordinary UTF-8 text would be negative and count as below 0x20.
  auto printable = [](const std::string& text) {
    for (unsigned char c : text)
      if ((c < 0x20 && c != '\n') || c == 0x7f) return false;
    return text.find("\xc2\x85") == std::string::npos && text.find("\xc2\x9b") == std::string::npos;
  };
  ProgramRun largest = ovelle({"largest", dir.string()});
  ProgramRun changes = ovelle({"scan", dir.string(), "--compare", "latest"});
  ProgramRun listed = ovelle({"snapshots"});
  // No such file was ever saved, yet the answer repeats the name, so it has to be escaped there
  // too.
  ProgramRun history = ovelle({"history", (dir / "gone\x1b[2J").string()});
  for (const ProgramRun* r : {&largest, &changes, &listed, &history}) {
    EXPECT_EQ(r->exit_code, 0) << r->err;
    EXPECT_TRUE(printable(r->out)) << r->out;
  }
  for (const Case& c : cases)
    EXPECT_TRUE(contains(largest.out, visible_root + "/" + c.visible + "\n")) << c.visible << "\n" << largest.out;
  EXPECT_TRUE(contains(changes.out, visible_root + "/\n")) << changes.out;
  EXPECT_TRUE(contains(listed.out, visible_root)) << listed.out;
  EXPECT_TRUE(contains(history.out, visible_root + "/gone\\x1b[2J")) << history.out;

  // JSON and CSV are read by programs, so they must give back the exact bytes of each name and not
  // the escaped form.
  json exact = ovelle_json({"largest", dir.string()});
  std::set<std::string> names;
  for (const json& f : exact["files"]) names.insert(f["name"].get<std::string>());
  for (const Case& c : cases) EXPECT_TRUE(names.count(c.name)) << c.visible;
  EXPECT_EQ(ovelle_json({"snapshots"})[0]["root"], dir.string());
  ProgramRun csv = ovelle({"--csv", "largest", dir.string()});
  for (const Case& c : cases) EXPECT_TRUE(contains(csv.out, dir.string() + "/" + c.name)) << c.visible << "\n" << csv.out;
}

TEST_F(Cli, SnapshotsOfOneMinuteAreOrderedByTheirScanTimes) {
  // The later save's name sorts first ("..._1000" < "..._900"): only the recorded times tell.
  std::string older, newer;
  // Two saves can fall on either side of a minute change. Such an attempt leaves `newer` empty and
  // the loop starts afresh, at most three times.
  for (int attempt = 0; attempt < 3 && newer.empty(); ++attempt) {
    fs::remove_all(snapshot_folder());
    fs::remove_all(tree_.path() / "data");
    write_file(tree_.path() / "data" / "a.bin", std::string(900, 'x'));
    ASSERT_EQ(ovelle({"scan", "data", "--save"}).exit_code, 0);
    write_file(tree_.path() / "data" / "b.bin", std::string(100, 'x'));
    ASSERT_EQ(ovelle({"scan", "data", "--save"}).exit_code, 0);
    std::vector<std::string> files = snapshot_files();
    ASSERT_EQ(files.size(), 2u);
    // Saved in two different minutes the names would not sort against the times: again.
    if (files[0].substr(0, 14) != files[1].substr(0, 14)) continue;
    // The number at the end of the name is the total size, 900 and then 900 + 100 = 1000. Compared
    // as text "1000" comes before "900", so the later save is the first file.
    newer = stem_of_file(files[0]);
    older = stem_of_file(files[1]);
  }
  ASSERT_TRUE(newer.ends_with("_1000") && older.ends_with("_900")) << newer << " " << older;

  EXPECT_EQ(ovelle_json({"snapshots"})[0]["name"], newer);
  json latest = ovelle_json({"scan", "data", "--compare", "latest"});
  EXPECT_EQ(latest["compared_with"], newer);
  // Nothing has changed since the later save. Had "latest" picked the earlier one, b.bin would be
  // listed as new.
  EXPECT_EQ(latest["changes"]["items"].size(), 0u) << latest;
  // Given one name, the command compares that snapshot with the newest, so b.bin is the one new
  // item.
  json changes = ovelle_json({"changes", older});
  EXPECT_EQ(changes["to"], newer);
  ASSERT_EQ(changes["changes"]["items"].size(), 1u) << changes;
  EXPECT_EQ(changes["changes"]["items"][0]["kind"], "new") << changes;
  json pruned = ovelle_json({"prune", "--keep-last", "1"});
  ASSERT_EQ(pruned["deleted"].size(), 1u);
  EXPECT_EQ(pruned["deleted"][0]["name"], older);
  EXPECT_EQ(snapshot_files(), std::vector<std::string>{newer + ".db"});
}

TEST_F(Cli, ComparingScansThatLeftOutDifferentThingsSaysSo) {
  write_file(tree_.path() / "data" / "a.bin", std::string(900, 'x'));
  write_file(tree_.path() / "data" / "b.txt", std::string(10, 'x'));
  json whole = ovelle_json({"scan", "data", "--save"});
  json part = ovelle_json({"scan", "data", "--exclude", "*.bin", "--save"});
  const std::string from = whole["snapshot"], to = part["snapshot"];
  // Both saves may fall in the same minute; their sizes of 910 and 10 bytes still keep the names
  // apart.
  ASSERT_NE(from, to);

  ProgramRun changes = ovelle({"changes", from, to});
  ASSERT_EQ(changes.exit_code, 0) << changes.err;
  EXPECT_TRUE(contains(changes.out, "Note: the two scans left out different things. " + to + " left out *.bin; " + from +
                                        " left out nothing."))
      << changes.out;
  json listed = ovelle_json({"changes", from, to});
  EXPECT_EQ(listed["from_scope"]["exclusions"], json::array());
  EXPECT_EQ(listed["to_scope"]["exclusions"], json::array({"*.bin"}));

  // A snapshot compared with itself left out the same things on both sides, so there is no note.
  ProgramRun same = ovelle({"changes", to, to});
  EXPECT_FALSE(contains(same.out, "Note:")) << same.out;
  // The note also appears when the newer side is a scan that was not saved.
  ProgramRun scanned = ovelle({"scan", "data", "--compare", from, "--exclude", "*.bin"});
  EXPECT_TRUE(contains(scanned.out, "This scan left out *.bin; the snapshot left out nothing.")) << scanned.out;
}

TEST_F(Cli, FilesWhoseNamesAreNotUtf8KeepIdsOfTheirOwn) {
  // The bytes 0x80 to 0x85 are invalid on their own. If each were replaced by the same substitute,
  // the six names would become one, and their sizes of 100 to 600 bytes could be matched to the
  // wrong file.
  for (int i = 0; i < 6; ++i) write_file(tree_.path() / "bad" / (std::string("f") + static_cast<char>(0x80 + i)), std::string(100 * (i + 1), 'x'));
  write_file(tree_.path() / "bad" / "plain.txt", "x");
  ASSERT_EQ(ovelle({"scan", "bad", "--save"}).exit_code, 0);
  // Nothing was touched between the two scans, so any item listed here would come from files
  // mistaken for each other.
  json compared = ovelle_json({"scan", "bad", "--compare", "latest"});
  EXPECT_EQ(compared["changes"]["items"].size(), 0u) << compared;
  EXPECT_EQ(compared["changes"]["size"], compared["changes"]["prev_size"]) << compared;
}

}  // namespace
}  // namespace ovelle
