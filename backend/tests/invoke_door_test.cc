// Runs the built program the way scripts do.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/wire/call_reader.h"
#include "test_support.h"

namespace ovelle {
namespace {

// The exit code stays -1 when popen fails or the shell ends other than by a normal exit, so it
// cannot be mistaken for one of the program's codes 0, 1 and 2.
struct ProcessRun {
  int exit_code;
  std::string out;
};

// Reads until end of output and only then calls pclose, which waits for the shell. Closing earlier
// could end a program that is still writing.
ProcessRun run(const std::string& command) {
  ProcessRun r{-1, ""};
  FILE* p = popen(command.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  int status = pclose(p);
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Gives each test a data folder of its own through XDG_DATA_HOME, so no stored state passes from
// one test to the next.
class InvokeDoor : public ::testing::Test {
 protected:
  std::string ovelle(const std::string& args) {
    return "XDG_DATA_HOME='" + data_.path().string() + "' " OVELLE_BINARY " " + args;
  }
  testing::TempDir data_;
};

TEST_F(InvokeDoor, OneCallExitCodes) {
  ProcessRun greet = run(ovelle(R"(invoke greet '{"name":"Ann"}')"));
  EXPECT_EQ(greet.exit_code, 0);
  EXPECT_NE(greet.out.find("Ann"), std::string::npos);

  // No scan has run in this process, so the query has no tree to look in: exit code 1, with the
  // error as JSON on standard output.
  ProcessRun err = run(ovelle(R"(invoke query_new_dir_object '{"pathList":[],"snapshotFlag":false,"prevSnapshotFilePath":""}')"));
  EXPECT_EQ(err.exit_code, 1);
  EXPECT_EQ(err.out, R"({"user_error_string_desc":"There is no root Dir object in backend memory state","library_generated_error_desc":"N/A","err_code":1})"
                     "\n");

  // The rejection text is compared whole, so 2>&1 is needed to catch it whichever stream it goes
  // to.
  ProcessRun rejected = run(ovelle("invoke nope 2>&1"));
  EXPECT_EQ(rejected.exit_code, 2);
  EXPECT_EQ(rejected.out, "Command nope not found\n");
}

TEST_F(InvokeDoor, SessionAnswersEachLineInOrder) {
  ProcessRun r = run("printf '%s\\n' '{\"cmd\":\"greet\",\"args\":{\"name\":\"Bo\"}}' '{\"cmd\":\"greet\"}' | " +
              ovelle("invoke -"));
  EXPECT_EQ(r.exit_code, 0);
  size_t first = r.out.find("{\"ok\":\"");
  size_t second = r.out.find(R"({"rejected":"command greet missing required key name"})");
  EXPECT_NE(first, std::string::npos);
  EXPECT_NE(second, std::string::npos);
  // Both answers were found above, so comparing their offsets proves that they came in the order
  // of the calls.
  EXPECT_LT(first, second);
}

TEST_F(InvokeDoor, HostileLinesAreRejectedAndTheSessionGoesOn) {
  const std::string greet = R"({"cmd":"greet","args":{"name":"Bo"}})";
  testing::TempDir input;
  std::filesystem::path lines = input.path() / "lines";
  {
    std::ofstream out(lines, std::ios::binary);
    out << R"({"cmd":"greet","args":)" << std::string(200000, '[') << std::string(200000, ']') << "}\n";
    // Everything after the NUL still belongs to this line, which makes it malformed although it
    // begins with a complete call.
    out << greet << '\0' << "junk\n";
    out << R"({"cmd":"greet","args":{"name":")" << std::string(kMaxCallBytes, 'a') << "\"}}\n";
    out << greet << "\n";
  }
  ProcessRun r = run(ovelle("invoke - < '" + lines.string() + "'"));
  EXPECT_EQ(r.exit_code, 0);
  // Three rejections, then the greeting: four lines in, four answers out, so an overlong line is
  // consumed to its end and its rest is not read as another call.
  EXPECT_EQ(r.out, R"({"rejected":"the arguments are nested more than 64 levels deep"})" "\n"
                   R"({"rejected":"expected {\"cmd\": NAME, \"args\": {...}}"})" "\n"
                   R"({"rejected":")" + oversize_call_text() + "\"}\n"
                   R"({"ok":"Hello, Bo! Ovelle's backend is listening."})" "\n");
}

TEST_F(InvokeDoor, DeepArgumentsAreRejected) {
  // The 100000 brackets are never closed. The answer names the depth, so the limit is met before
  // the missing end is noticed.
  ProcessRun r = run(ovelle("invoke greet '" + std::string(100000, '[') + "' 2>&1"));
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.out, "the arguments are nested more than 64 levels deep\n");
}

TEST_F(InvokeDoor, StartupSweepRunsFirst) {
  // Placed before the start, because the sweep runs at startup and not on a call.
  testing::write_file(data_.path() / "dev.ovelle.app" / "tempsnapshot" / "junk");
  ProcessRun r = run(ovelle(R"(invoke greet '{"name":"Ann"}' 2>&1)"));
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.out.find("Startup Error: An error has occured during app startup: App startup error: File(s) in the "
                       "local storage failed to satisfy name constraints"),
            std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(data_.path() / "dev.ovelle.app" / "tempsnapshot" / "junk"));
}

TEST_F(InvokeDoor, AScanByAnUnprivilegedUserReportsTheFoldersItCouldNotRead) {
  // Root may read a folder of any mode, so the scan has to run as somebody else, and only root can
  // switch to that user.
  if (getuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0)
    GTEST_SKIP() << "needs root and setpriv to run the scan as another user";
  testing::TempDir tmp;
  const std::string tree = (tmp / "tree").string();
  testing::write_file(tree + "/open/a", "12");
  testing::write_file(tree + "/locked/secret", "1234");
  testing::write_file(tmp / "data/.keep");
  // The other user has to pass through the temporary folder to reach the tree, and has to write in
  // the data folder, hence 0755 here and 0777 below.
  ASSERT_EQ(chmod(tmp.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod((tmp / "data").c_str(), 0777), 0);
  // Mode 0 comes last, after the file inside has been written. The scanning user can then neither
  // list nor enter the folder.
  ASSERT_EQ(chmod((tree + "/locked").c_str(), 0), 0);

  const std::string scan = R"({"cmd":"disk_scan","args":{"target":")" + tree + R"(","snapshotFile":"","snapshotFlag":false}})";
  // Both calls go to one session, since the second asks about the scan of the first. The command
  // is put together by hand because setpriv has to stand between the variable and the program.
  ProcessRun r = run("printf '%s\\n' '" + scan + R"(' '{"cmd":"get_unreadable_folders"}' | XDG_DATA_HOME=')" +
                     (tmp / "data").string() + "' setpriv --reuid=65534 --regid=65534 --clear-groups " OVELLE_BINARY
                     " invoke -");
  EXPECT_EQ(r.exit_code, 0);
  // The size is the 2 bytes of open/a; the 4 bytes behind the locked door are missing. The root
  // holds no file directly, and the locked folder is not counted among its subfolders.
  EXPECT_NE(r.out.find(R"({"ok":{"meta":{"size":2,"num_files":0,"num_subdir":1,)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(R"({"ok":{"count":1,"paths":[")" + tree + R"(/locked"]}})"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace ovelle
