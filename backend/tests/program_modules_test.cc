// The program's modules: the command line runs without them, and a door whose module is missing
// says which file it looked for.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "test_support.h"

namespace ovelle {
namespace {

namespace fs = std::filesystem;

// The exit code stays -1 when the shell could not be started or did not exit normally, so no real
// exit code is mistaken for it.
struct ModuleRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

/// `program ARGS` through the shell of the test (ARGS written for it), with `env` before it.
ModuleRun run_program(const std::string& env, const fs::path& program, const std::string& args, const fs::path& scratch) {
  const fs::path err = scratch / "stderr.txt";
  // The paths stand in single quotes and so must hold none themselves, while `args` is left bare
  // for the shell to split. The data folder lies in scratch, which keeps the user's own data out
  // of the run. Errors go to a file because popen's pipe carries only standard output.
  const std::string command = "cd '" + scratch.string() + "' && XDG_DATA_HOME='" + (scratch / "data").string() + "' " +
                              env + " '" + program.string() + "' " + args + " </dev/null 2>'" + err.string() + "'";
  ModuleRun r;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  // Read to the end before pclose: a program with much to say would otherwise wait on a full pipe,
  // or be cut off when it closes.
  for (size_t n; (n = fread(buf.data(), 1, buf.size(), p)) > 0;) r.out.append(buf.data(), n);
  const int status = pclose(p);
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(err);
  std::stringstream text;
  text << in.rdbuf();
  r.err = text.str();
  return r;
}

TEST(ProgramModules, CommandsWithoutAWindowLoadNoneOfTheWindowsServersOrFleetsLibraries) {
  testing::TempDir scratch;
  for (const char* args : {"invoke greet '{\"name\":\"x\"}'", "snapshots", "--version"}) {
    SCOPED_TRACE(args);
    // LD_DEBUG=files makes the dynamic loader write the name of each library it loads to standard
    // error.
    ModuleRun r = run_program("LD_DEBUG=files", OVELLE_BINARY, args, scratch.path());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // A library that must be there proves that the loader's report arrived. Without it, the
    // searches below would pass on an empty text.
    EXPECT_NE(r.err.find("libstdc++"), std::string::npos) << "ld.so said nothing of what it loaded";
    for (const char* library : {"libgtk-3", "libwebkit2gtk", "libjavascriptcore", "libicu", "libpq", "libssl",
                                "libcpp-httplib", "libovelle-", "libgio-2.0", "libglib-2.0"})
      EXPECT_EQ(r.err.find(library), std::string::npos) << library << " was loaded";
  }
}

TEST(ProgramModules, ADoorWhoseModuleIsMissingNamesTheFileAndTheCommandLineStillWorks) {
  testing::TempDir scratch;
  // Only the program is copied, so neither its own folder nor the lib folder beside bin holds a
  // module.
  const fs::path alone = scratch.path() / "bin" / "ovelle";
  fs::create_directories(alone.parent_path());
  fs::copy_file(OVELLE_BINARY, alone);
  struct Case {
    const char* env;
    const char* args;
    const char* said;
  };
  const Case cases[] = {
      {"DISPLAY=:99", "", "ovelle: the window cannot open: the module libovelle-window.so is missing (looked for "},
      {"", "--serve --port 0", "ovelle: the page cannot be served: the module libovelle-server.so is missing"},
      {"", "push --to postgresql://nobody@127.0.0.1:1/none", "libovelle-fleet.so is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    ModuleRun r = run_program(c.env, alone, c.args, scratch.path());
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    // The message must name both places searched: for scratch/bin/ovelle these are scratch/lib and
    // scratch/bin.
    EXPECT_NE(r.err.find((scratch.path() / "lib").string()), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(alone.parent_path().string()), std::string::npos) << r.err;
  }
  // The same lone copy answers a command, so a missing module stops only the door that needs it.
  ModuleRun greet = run_program("", alone, "invoke greet '{\"name\":\"x\"}'", scratch.path());
  EXPECT_EQ(greet.exit_code, 0) << greet.err;
  EXPECT_NE(greet.out.find("x"), std::string::npos);
}

}  // namespace
}  // namespace ovelle
