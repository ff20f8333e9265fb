/*
 * Checks how snapshot names are made and read back. A disk name is reduced to one character, which
 * is joined with a stamp and the root size into a stem, and the splitting and parsing functions
 * must give the same parts again. Stems that could lead out of a folder and log files named after
 * a snapshot are told apart by their names alone.
 */
#include "core/snapshot/snapshot_stem.h"

#include <gtest/gtest.h>

namespace ovelle {
namespace {

// Characters that cannot stand in a name are passed over, so "\\\\server\\share" skips two
// backslashes and gives s. A path of nothing but slashes gives R.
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
  // None of these is empty, yet none has a usable character. "/:" is refused although "/" alone
  // gives R.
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
  // Dots are refused only where the whole stem is "." or ".."; three dots or a leading dot make an
  // ordinary file name.
  for (const char* s : {"C_202501051507_1234", "...", ".hidden"}) EXPECT_TRUE(is_safe_stem(s)) << s;
}

TEST(SnapshotName, EveryNameTheWriterMakesParsesBackToItsParts) {
  for (const char* disk : {"C:\\", "/", "/home/", " x", ".hidden", "~"}) {
    Result<std::string> letter = snapshot_letter(disk);
    ASSERT_TRUE(letter) << disk;
    // The size is the largest value of 64 unsigned bits, and the date is a leap day.
    const std::string stem = make_stem(*letter, "202402291259", 18446744073709551615u);
    std::optional<SnapshotName> name = parse_snapshot_file_name(stem + ".db");
    ASSERT_TRUE(name) << stem;
    EXPECT_EQ(name->stem, stem);
    EXPECT_EQ(name->letter, *letter);
    EXPECT_EQ(name->saved, (LocalDateTime{2024, 2, 29, 12, 59, 0}));
    // The stamp's twelve digits read as one number, which needs more than 32 bits.
    EXPECT_EQ(name->stamp, 202402291259u);
    EXPECT_EQ(name->root_size, 18446744073709551615u);
    EXPECT_FALSE(parse_snapshot_file_name(stem)) << "no extension";
    EXPECT_TRUE(is_companion_of_snapshot(stem + ".db-wal"));
  }
  EXPECT_TRUE(parse_snapshot_file_name("R_202501010000_0.db"));
  EXPECT_FALSE(parse_snapshot_file_name("R_202302290000_1.db")) << "2023 is no leap year";
  EXPECT_FALSE(is_companion_of_snapshot("x.db-wal"));
}

}  // namespace
}  // namespace ovelle
