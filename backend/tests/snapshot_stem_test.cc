#include "core/snapshot_stem.h"

#include <gtest/gtest.h>

namespace ovelle {
namespace {

TEST(SnapshotLetter, FirstUsableCharacterOfTheDiskName) {
  struct Case {
    const char* disk;
    const char* letter;
  } cases[] = {
      {"C:\\", "C"},
      {"/home/", "h"},
      {"/", "R"},
      {"//", "R"},
      {"/mnt/usb/", "m"},
      {"\\\\server\\share", "s"},
      {"/_data/", "d"},                 // "_" would add a fourth part to the name
      {"/\xc3\xa4rchiv/", "r"},  // a letter of several bytes would be swept away at the next start
  };
  for (const Case& c : cases) {
    Result<std::string> letter = snapshot_letter(c.disk);
    ASSERT_TRUE(letter) << c.disk;
    EXPECT_EQ(*letter, c.letter) << c.disk;
  }
}

TEST(SnapshotLetter, NamesThatGiveNoLetterAreRefused) {
  Result<std::string> empty = snapshot_letter("");
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().kind, ErrorKind::GeneralLogicalErr);
  EXPECT_EQ(empty.error().text, "Windows disk name is empty");
  for (const char* disk : {":", "\\", "/:", "_", "/\xe6\x97\xa5/"}) {
    Result<std::string> letter = snapshot_letter(disk);
    ASSERT_FALSE(letter) << disk;
    EXPECT_EQ(letter.error().kind, ErrorKind::GeneralLogicalErr);
  }
}

TEST(SnapshotStem, MadeStemsSplitIntoTheirThreeParts) {
  std::string stem = make_stem("C", "202501051507", 1234);
  EXPECT_EQ(stem, "C_202501051507_1234");
  EXPECT_EQ(split_stem(stem), (std::vector<std::string_view>{"C", "202501051507", "1234"}));
  EXPECT_EQ(make_stem("R", "202501051507", 0), "R_202501051507_0");
}

TEST(SnapshotStem, PathLikeStemsAreUnsafe) {
  for (const char* s : {"..", ".", "a/b", "a\\b", "C:x", "../C_202501051507_1"}) EXPECT_FALSE(is_safe_stem(s)) << s;
  for (const char* s : {"C_202501051507_1234", "...", ".hidden"}) EXPECT_TRUE(is_safe_stem(s)) << s;
}

}  // namespace
}  // namespace ovelle
