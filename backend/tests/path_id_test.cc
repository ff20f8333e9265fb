#include "core/tree/path_id.h"

#include <gtest/gtest.h>

#include "core/base/utf8.h"

namespace ovelle {
namespace {

// Expected values come from an independent implementation of the published XXH64 algorithm.
TEST(PathId, MatchesXxh64WithSeed420) {
  struct Case {
    const char* path;
    uint64_t id;
  } cases[] = {
      {"", 8152659395017433157ull},
      {"C:\\", 6565360584941286661ull},
      {"/", 3176275218596450595ull},
      {"/home/ann/Documents", 5737069331197729728ull},
      {"C:\\Windows\\System32\\drivers\\etc\\hosts", 10847798069753271697ull},
      {"/home/zo\xc3\xab/Bilder/\xc3\x86r\xc3\xb8 \xe2\x9c\x93.jpg", 16986828003225464610ull},
      {"/data/\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e/\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab.txt",
       10843366163632762834ull},
  };
  for (const Case& c : cases) EXPECT_EQ(path_id(c.path), c.id) << c.path;
}

TEST(PathId, IsCaseSensitive) {
  EXPECT_EQ(path_id("c:\\"), 7904679903229518920ull);
  EXPECT_NE(path_id("C:\\"), path_id("c:\\"));
}

TEST(PathId, PathsThatAreNotUnicodeHashTheirOwnBytes) {
  // Two names that differ only in bytes that are not UTF-8 have one lossy form, but two ids;
  // neither is the id of the lossy form, which a real name could have.
  const std::string bad = "/data/caf\xe9", worse = "/data/caf\xe8";
  EXPECT_NE(path_id(bad), path_id(worse));
  EXPECT_NE(path_id(bad), path_id("/data/caf\xef\xbf\xbd"));
  EXPECT_EQ(path_id(bad), path_id(std::string("/data/caf\xe9")));
}

TEST(JoinPath, InsertsASeparatorOnlyWhenMissing) {
  EXPECT_EQ(join_path("/", "home"), "/home");
  EXPECT_EQ(join_path("/home/", "ann"), "/home/ann");
  EXPECT_EQ(join_path("/data", "a.txt"), "/data/a.txt");
}

TEST(LossyUtf8, ReplacesEachMaximalIllFormedSubpartOnce) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"\xc3\xa9", "\xc3\xa9"},
      {"a\xffz", "a\xef\xbf\xbdz"},
      {"\xe2\x9c", "\xef\xbf\xbd"},                           // truncated three-byte sequence
      {"\xe2\x9cz", "\xef\xbf\xbdz"},
      {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // surrogates are not Unicode scalars
      {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},                // overlong
  };
  for (const Case& c : cases) {
    EXPECT_EQ(to_lossy_utf8(c.in), c.out);
    EXPECT_EQ(is_valid_utf8(c.in), c.in == c.out);
  }
}

}  // namespace
}  // namespace ovelle
