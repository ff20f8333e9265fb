#include <gtest/gtest.h>

#include <string>

#include "shell/cli/cli_output.h"

namespace ovelle::cli {
namespace {

TEST(TerminalPath, FitsTheWidthKeepingTheEndAndShowsNoControlCharacters) {
  struct Case {
    std::string path;
    size_t width;
    std::string shown;
  } cases[] = {
      {"/home/ann", 20, "/home/ann"},
      {"/home/ann", 9, "/home/ann"},
      {"/home/ann/projects", 12, ".../projects"},
      {"/home/ann/projects", 3, "..."},
      {"/home/ann/projects", 2, ".."},
      {"/h\x1b]0;x\x07/\x1b[2Jy", 40, "/h?]0;x?/?[2Jy"},
      {"/tab\there/\x7f/\xc2\x9b" "1m", 40, "/tab?here/?/?1m"},  // DEL and the C1 escape
      {"/caf\xc3\xa9/\xe6\x97\xa5\xe6\x9c\xac", 7, "...\xc3\xa9/\xe6\x97\xa5\xe6\x9c\xac"},  // whole characters only
      {"/caf\xc3\xa9/\xe6\x97\xa5\xe6\x9c\xac", 8, "/caf\xc3\xa9/\xe6\x97\xa5\xe6\x9c\xac"},
      {"/bad\xff\xc3/x", 40, "/bad??/x"},  // bytes that are not UTF-8
  };
  for (const Case& c : cases) EXPECT_EQ(terminal_path(c.path, c.width), c.shown) << c.path << " in " << c.width;
}

}  // namespace
}  // namespace ovelle::cli
