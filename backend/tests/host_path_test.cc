/*
 * Checks the text side of host paths: how long the root part of a Windows path is, how UTF-16 and
 * UTF-8 turn into each other, and how paths are joined and named. The prefix and conversion tests
 * work on plain strings, so they need no Windows. The last test depends on the host's separator
 * and is skipped where that is not a backslash.
 */
#include "core/base/host_path.h"

#include <gtest/gtest.h>

#include "core/tree/path_id.h"
#include "core/scan/tree_builder.h"
#include "core/base/utf8.h"

namespace ovelle {
namespace {

// The length ends before the separator that follows the root: "\\server\share\dir" gives 2 + 6 + 1
// + 5 = 14. A lone leading backslash, a digit in place of the drive letter and an empty path give
// 0.
TEST(WindowsRootPrefix, CoversDrivesSharesAndLongPathForms) {
  struct Case {
    const char* path;
    size_t length;
  } cases[] = {
      {"C:\\", 2},
      {"c:", 2},
      {"C:\\Data\\a.txt", 2},
      {"\\\\server\\share\\dir", 14},
      {"\\\\server", 8},
      {"\\\\?\\C:\\Data", 6},
      {"\\\\?\\UNC\\server\\share\\x", 20},
      {"\\\\?\\Volume{1234}\\x", 16},
      {"\\Data", 0},
      {"Data\\x", 0},
      {"1:\\", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(windows_root_prefix_length(c.path), c.length) << c.path;
}

TEST(Utf16, PairsBecomeOneCharacterAndLoneSurrogatesTheReplacement) {
  struct Case {
    std::u16string in;
    std::string out;
  } cases[] = {
      {u"plain", "plain"},
      {u"caf\u00e9", "caf\xc3\xa9"},
      {u"\u65e5\u672c", "\xe6\x97\xa5\xe6\x9c\xac"},
      {u"\U0001F600", "\xf0\x9f\x98\x80"},
      {std::u16string{u'a', char16_t(0xD800), u'b'}, "a\xef\xbf\xbd" "b"},     // high surrogate alone
      {std::u16string{char16_t(0xDC00), char16_t(0xD800)}, "\xef\xbf\xbd\xef\xbf\xbd"},  // reversed pair
      {std::u16string{u'x', char16_t(0xD83D)}, "x\xef\xbf\xbd"},                 // cut at the end
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf16_to_lossy_utf8(c.in), c.out);
    // The way back starts from the expected text, not from the input, because a lone surrogate is
    // already U+FFFD there and cannot be recovered.
    EXPECT_EQ(utf16_to_lossy_utf8(utf8_to_utf16(c.out)), c.out);
  }
  // The byte 0xFF occurs nowhere in valid UTF-8, so it becomes one replacement character and the
  // text before it stays.
  EXPECT_EQ(utf8_to_utf16("a\xff"), (std::u16string{u'a', char16_t(0xFFFD)}));
}

TEST(HostPath, TextRoundTripsThroughAPath) {
  const std::string text = "d\xc3\xa9j\xc3\xa0 vu \xe6\x97\xa5";
  EXPECT_EQ(native_text(path_from_text(text)), text);
}

// Paths as Windows forms them: what ids and names of a scan there are made from.
TEST(HostPath, WindowsPathsJoinAndNameTheWindowsWay) {
  if (kPathSeparator != '\\') GTEST_SKIP() << "paths of this system use /";
  EXPECT_EQ(join_path("C:\\", "Windows"), "C:\\Windows");
  EXPECT_EQ(join_path("D:\\Data", "a.txt"), "D:\\Data\\a.txt");
  // A forward slash at the end already counts as a separator, so no backslash is added.
  EXPECT_EQ(join_path("D:/Data/", "a.txt"), "D:/Data/a.txt");
  struct Case {
    const char* path;
    const char* name;
  } cases[] = {
      {"C:\\", "C:\\"}, {"c:\\", "c:\\"}, {"D:\\Photos\\2020", "2020"}, {"D:\\Photos\\2020\\", "2020"},
      {"\\\\srv\\share\\", "\\\\srv\\share\\"}, {"\\\\?\\C:\\Data", "Data"}, {"C:/Users/ann", "ann"},
  };
  // A bare drive or share has no last folder to name it, so the whole path is the name, in the
  // letter case given.
  for (const Case& c : cases) EXPECT_EQ(scan_root_name(c.path), c.name) << c.path;
}

}  // namespace
}  // namespace ovelle
