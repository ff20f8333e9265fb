// Runs the built program the way scripts do.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/wait.h>

#include "core/call_reader.h"
#include "test_support.h"

namespace ovelle {
namespace {

// An exit code of -1 means that the shell could not be started or did not exit by itself, for
// example after a signal.
struct ProcessRun {
  int exit_code;
  std::string out;
};

// Runs the command through the shell and reads its standard output to the end before pclose
// collects the status. Error output is captured when the command itself carries 2>&1.
ProcessRun run(const std::string& command) {
  ProcessRun r{-1, ""};
  FILE* p = popen(command.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  int status = pclose(p);
  // WEXITSTATUS has a meaning only after a normal exit, hence the check before it.
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

class InvokeCli : public ::testing::Test {
 protected:
  // The variable stands before the program, so it holds for that one process and keeps its data in
  // the test's own folder. The arguments go to the shell as they are and must bring their own
  // quotes.
  std::string ovelle(const std::string& args) {
    return "XDG_DATA_HOME='" + data_.path().string() + "' " OVELLE_BINARY " " + args;
  }
  testing::TempDir data_;
};

TEST_F(InvokeCli, OneCallExitCodes) {
  ProcessRun greet = run(ovelle(R"(invoke greet '{"name":"Ann"}')"));
  EXPECT_EQ(greet.exit_code, 0);
  EXPECT_NE(greet.out.find("Ann"), std::string::npos);

  // A new process has scanned nothing, so this well-formed call fails with exit code 1 and a JSON
  // error. An unknown command, below, gives 2 and plain text.
  ProcessRun err = run(ovelle(R"(invoke query_new_dir_object '{"pathList":[],"snapshotFlag":false,"prevSnapshotFilePath":""}')"));
  EXPECT_EQ(err.exit_code, 1);
  EXPECT_EQ(err.out, R"({"user_error_string_desc":"There is no root Dir object in backend memory state","library_generated_error_desc":"N/A","err_code":1})"
                     "\n");

  ProcessRun rejected = run(ovelle("invoke nope 2>&1"));
  EXPECT_EQ(rejected.exit_code, 2);
  EXPECT_EQ(rejected.out, "Command nope not found\n");
}

TEST_F(InvokeCli, SessionAnswersEachLineInOrder) {
  // The second call lacks its name. A rejected line leaves the exit code of the session at 0.
  ProcessRun r = run("printf '%s\\n' '{\"cmd\":\"greet\",\"args\":{\"name\":\"Bo\"}}' '{\"cmd\":\"greet\"}' | " +
              ovelle("invoke -"));
  EXPECT_EQ(r.exit_code, 0);
  size_t first = r.out.find("{\"ok\":\"");
  size_t second = r.out.find(R"({"rejected":"command greet missing required key name"})");
  EXPECT_NE(first, std::string::npos);
  EXPECT_NE(second, std::string::npos);
  EXPECT_LT(first, second);
}

TEST_F(InvokeCli, HostileLinesAreRejectedAndTheSessionGoesOn) {
  const std::string greet = R"({"cmd":"greet","args":{"name":"Bo"}})";
  testing::TempDir input;
  std::filesystem::path lines = input.path() / "lines";
  {
    std::ofstream out(lines, std::ios::binary);
    out << R"({"cmd":"greet","args":)" << std::string(200000, '[') << std::string(200000, ']') << "}\n";
    // A reader that stopped at the NUL would see a valid greet here; the line has to be rejected
    // as a whole.
    out << greet << '\0' << "junk\n";
    // The name alone is kMaxCallBytes long, so the line with the call around it exceeds the limit.
    out << R"({"cmd":"greet","args":{"name":")" << std::string(kMaxCallBytes, 'a') << "\"}}\n";
    out << greet << "\n";
  }
  // The lines come from a file because a shell argument can hold neither a NUL nor, on Linux, this
  // much text.
  ProcessRun r = run(ovelle("invoke - < '" + lines.string() + "'"));
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, R"({"rejected":"the arguments are nested more than 64 levels deep"})" "\n"
                   R"({"rejected":"expected {\"cmd\": NAME, \"args\": {...}}"})" "\n"
                   R"({"rejected":")" + oversize_call_text() + "\"}\n"
                   R"({"ok":"Hello, Bo! Ovelle's backend is listening."})" "\n");
}

TEST_F(InvokeCli, DeepArgumentsAreRejected) {
  ProcessRun r = run(ovelle("invoke greet '" + std::string(100000, '[') + "' 2>&1"));
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.out, "the arguments are nested more than 64 levels deep\n");
}

TEST_F(InvokeCli, StartupSweepRunsFirst) {
  // The file is there before the program starts, so the startup sweep meets a name it does not
  // accept. The sweep reports and deletes it, and the call is still answered with exit code 0.
  testing::write_file(data_.path() / "dev.ovelle.app" / "tempsnapshot" / "junk");
  ProcessRun r = run(ovelle(R"(invoke greet '{"name":"Ann"}' 2>&1)"));
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.out.find("Startup Error: An error has occured during app startup: App startup error: File(s) in the "
                       "local storage failed to satisfy name constraints"),
            std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(data_.path() / "dev.ovelle.app" / "tempsnapshot" / "junk"));
}

}  // namespace
}  // namespace ovelle
