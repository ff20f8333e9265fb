/*
 * Checks how a path is judged as a scan target, first through check_scan_root and then through the
 * command of the same name. An empty optional means the path can be scanned; otherwise the result
 * holds a kind of problem and the operating system's error text. Each test makes its own temporary
 * folder, so no case depends on another test's files.
 */
#include "core/scan/scan_root_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "core/commands/dispatcher.h"
#include "empty_system.h"
#include "test_support.h"

namespace ovelle {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_file;

TEST(ScanRootCheck, NamesEachCaseWithTheSystemsReason) {
  TempDir dir;
  write_file(dir.path() / "folder" / "a.txt", "a");
  write_file(dir.path() / "file.txt", "f");
  fs::create_directory_symlink(dir.path() / "folder", dir.path() / "link-to-folder");
  // The link's target is never created, so following the link fails as a missing path does.
  fs::create_symlink(dir.path() / "gone", dir.path() / "dangling");
  struct Case {
    std::string target;
    std::optional<RootProblem> problem;
    const char* reason;
  } cases[] = {
      {(dir.path() / "folder").string(), std::nullopt, ""},
      {(dir.path() / "link-to-folder").string(), std::nullopt, ""},
      {(dir.path() / "no-such").string(), RootProblem::Missing, "No such file or directory (os error 2)"},
      {(dir.path() / "dangling").string(), RootProblem::Missing, "No such file or directory (os error 2)"},
      {(dir.path() / "file.txt" / "below").string(), RootProblem::Missing, "Not a directory (os error 20)"},
      {"", RootProblem::Missing, "No such file or directory (os error 2)"},
      {(dir.path() / "file.txt").string(), RootProblem::NotAFolder, "Not a directory (os error 20)"},
  };
  for (const Case& c : cases) {
    std::optional<RootCheck> check = check_scan_root(c.target);
    // After this check both sides are set or both are empty, so the continue below leaves only
    // cases where check and c.problem can be dereferenced.
    ASSERT_EQ(check.has_value(), c.problem.has_value()) << c.target;
    if (!check) continue;
    EXPECT_EQ(check->problem, *c.problem) << c.target;
    EXPECT_EQ(check->reason, c.reason) << c.target;
  }
}

TEST(ScanRootCheck, AFolderThatCannotBeListedIsDenied) {
  // Root bypasses permission bits, so mode 0 would not lock the folder.
  if (geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  TempDir dir;
  const fs::path locked = dir.path() / "locked";
  fs::create_directory(locked);
  ASSERT_EQ(chmod(locked.c_str(), 0), 0);
  std::optional<RootCheck> check = check_scan_root(locked.string());
  // Restored before the assertions, because a failing ASSERT_TRUE returns at once and would leave
  // the folder locked.
  chmod(locked.c_str(), 0700);
  ASSERT_TRUE(check.has_value());
  EXPECT_EQ(check->problem, RootProblem::Denied);
  EXPECT_EQ(check->reason, "Permission denied (os error 13)");
}

TEST(ScanRootCheck, TheCommandAnswersNullOrTheProblemAndItsReason) {
  TempDir dir;
  write_file(dir.path() / "file.txt", "f");
  ScanState state;
  testing::EmptySystem system;
  CommandContext ctx{state, system, nullptr};
  auto check = [&](const fs::path& target) {
    return dispatch(ctx, "check_scan_root", nlohmann::json{{"target", target.string()}}).wrapped();
  };
  EXPECT_EQ(check(dir.path()), R"({"ok":null})");
  // The raw string needs the j delimiter, because the reason itself contains a parenthesis
  // followed by a quote, which would end a plain one.
  EXPECT_EQ(check(dir.path() / "file.txt"), R"j({"ok":{"problem":"not_folder","reason":"Not a directory (os error 20)"}})j");
  EXPECT_EQ(check(dir.path() / "none"), R"j({"ok":{"problem":"missing","reason":"No such file or directory (os error 2)"}})j");
}

}  // namespace
}  // namespace ovelle
