/*
 * Tests how a file name is typed and how the sizes and counts per type are added up. File names go
 * through file_type_of and file_type_view directly, first against a table with hand-written
 * answers and then against type_by_the_rule, a slower spelling of the same rule. The command tests
 * go the whole way: a folder on disk is scanned into a ScanState, a CommandContext carries that
 * state to dispatch, and the wrapped answer is parsed and read under "ok" or "err". The scan has
 * to be installed before the command is sent, and NoTreeYet shows the answer when it was not.
 */
#include "core/query/file_types.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "core/commands/dispatcher.h"
#include "core/commands/tree_commands.h"
#include "empty_system.h"
#include "platform/host_system.h"
#include "test_support.h"

namespace ovelle {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::TempDir;
using testing::write_file;

TEST(FileTypeOf, ExtensionsLibrariesAndNamesWithout) {
  const std::pair<const char*, std::string_view> cases[] = {
      {"movie.mkv", ".mkv"},
      {"IMG_0001.JPG", ".jpg"},
      {"archive.tar.gz", ".gz"},
      {"libz.so", ".so"},
      {"libz.so.1", ".so"},
      {"libstdc++.so.6.0.33", ".so"},
      {"libfoo.so.13", ".so"},
      {"libfoo.so.1.2.3", ".so"},
      {"libfoo.so.1.debug", ".debug"},  // a version must be all digits
      {"notes.so.txt", ".txt"},
      {"libfoo.so.", kNoExtension},
      {"Makefile", kNoExtension},
      {"bash", kNoExtension},
      {".bashrc", kNoExtension},
      {".config.json", ".json"},
      {"ends.with.dot.", kNoExtension},
      {"syslog.1", ".1"},
      {"Ärger.PDF", ".pdf"},
      {"libx.so.1", ".so"},
      {"a.tar.gz", ".gz"},
      {".so.1", ".1"},  // a dot file's name is not an extension
      {"x.so.1", ".so"},
      {"LIBX.SO.1", ".1"},
      {"libx.so.1.", kNoExtension},
      {"libx.so..1", ".1"},
      {"libx.so.1a", ".1a"},
      {"lib.so.x.so.2", ".so"},
      {"README.Md", ".md"},
      {"no_ext", kNoExtension},
  };
  // Starts with text in it and is never reset between names, so an answer that depended on what
  // the scratch held before would fail.
  std::string scratch = "left over";
  for (const auto& [name, type] : cases) {
    EXPECT_EQ(file_type_of(name), type) << name;
    EXPECT_EQ(file_type_view(name, scratch), type) << name;
  }
}

// The rule read literally: a ".so." past the first character followed by nothing but ".DIGITS"
// groups; else the last dot's extension, lowered. Every name of up to six characters from an
// alphabet that makes libraries, versions and extensions must type alike both ways.
std::string type_by_the_rule(std::string_view name) {
  // Takes the text from the dot that ends ".so." onwards: for "libfoo.so.1.2.3" that is ".1.2.3",
  // passed in three rounds of one dot and its digits.
  auto version = [](std::string_view rest) {
    if (rest.empty()) return false;
    for (size_t i = 0; i < rest.size();) {
      // A dot must have a digit right behind it, which refuses "..1" and a dot at the end. The
      // length is tested before rest[i + 1] is read.
      if (rest[i] != '.' || i + 1 >= rest.size() || !std::isdigit(static_cast<unsigned char>(rest[i + 1]))) return false;
      // Steps over the dot and its digits and stops at whatever follows. In ".1a" that is the "a",
      // which the next round refuses because it is no dot.
      for (++i; i < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i]));) ++i;
    }
    return true;
  };
  // Starting at 1 keeps ".so.1" from being a library. A failed version does not end the search: in
  // "lib.so.x.so.2" the match at 3 leaves ".x.so.2" and fails, the one at 8 leaves ".2" and gives
  // ".so".
  for (size_t at = 1; at + 4 <= name.size(); ++at)
    if (name.substr(at, 4) == ".so." && version(name.substr(at + 3))) return ".so";
  const size_t dot = name.rfind('.');
  // No dot, a dot in front with no other after it, and a dot at the end all mean no extension.
  // "libx.so.1." ends here too, since its last dot has no digit behind it.
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return std::string(kNoExtension);
  std::string out(name.substr(dot));
  // Lowering comes after the library test, which is case sensitive: "LIBX.SO.1" is no library and
  // gives ".1".
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

TEST(FileTypeOf, EveryShortNameTypesAsTheRuleSays) {
  // Six characters give 6 + 36 + 216 + 1296 + 7776 + 46656 = 55986 names. Length six is just
  // enough for "x.so.1", a library with a version.
  constexpr std::string_view alphabet = ".so1Sx";
  std::string name, scratch;
  std::vector<size_t> digits;
  for (size_t length = 1; length <= 6; ++length) {
    // One index into the alphabet for each character, counted up like the wheels of an odometer
    // with the first character turning fastest.
    digits.assign(length, 0);
    while (true) {
      name.clear();
      for (size_t d : digits) name.push_back(alphabet[d]);
      ASSERT_EQ(file_type_view(name, scratch), type_by_the_rule(name)) << name;
      size_t i = 0;
      while (i < length && ++digits[i] == alphabet.size()) digits[i++] = 0;
      // A wheel that reaches the alphabet's size goes back to 0 and carries to the next: {5, 0}
      // becomes {0, 1}. When the carry runs past the last wheel, all names of this length have
      // been seen.
      if (i == length) break;
    }
  }
}

// Against an independent count: std::filesystem walks the fixture, and the types are written
// out by hand.
TEST(FileTypes, CountsEveryFileOfARealFolder) {
  TempDir tmp;
  const std::string root = (tmp / "fx").string();
  const std::map<std::string, std::string> files = {
      {"/lib/libssl.so.3", std::string(4000, 'x')},
      {"/lib/libz.so.1.3.1", std::string(1000, 'x')},
      {"/lib/libz.so", std::string(500, 'x')},
      {"/bin/ovelle", std::string(3000, 'x')},
      {"/bin/Makefile", std::string(100, 'x')},
      {"/photos/A.JPG", std::string(2000, 'x')},
      {"/photos/b.jpg", std::string(1500, 'x')},
      {"/photos/deep/er/c.Jpg", std::string(500, 'x')},
      {"/.bashrc", std::string(50, 'x')},
      {"/notes.txt", std::string(10, 'x')},
      {"/empty.txt", ""},
  };
  for (const auto& [path, content] : files) write_file(root + path, content);
  fs::create_directories(root + "/nothing/here");

  ScanState state;
  ASSERT_TRUE(scan_and_install(state, host_system(), root, "", false, nullptr));
  testing::EmptySystem system;
  CommandContext ctx{state, system, nullptr};
  json a = json::parse(dispatch(ctx, "get_file_types", {{"pathList", json::array()}}).wrapped());
  ASSERT_TRUE(a.contains("ok")) << a;

  uint64_t walked_size = 0, walked_count = 0;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) walked_size += e.file_size(), ++walked_count;

  // Largest type first. The .so row is 4000 + 1000 + 500 = 5500, and the empty file adds to the
  // count of .txt but not to its size. All rows together make 12660 bytes.
  const json expected = json::parse(R"([
    {"type": ".so", "size": 5500, "count": 3},
    {"type": ".jpg", "size": 4000, "count": 3},
    {"type": "no extension", "size": 3150, "count": 3},
    {"type": ".txt", "size": 10, "count": 2}])");
  // Stops the test on a different number of rows, since the loop below reads both arrays by the
  // same index.
  ASSERT_EQ(a["ok"].size(), expected.size()) << a;
  uint64_t size = 0, count = 0;
  double shares = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    const json& got = a["ok"][i];
    EXPECT_EQ(got["type"], expected[i]["type"]) << i;
    EXPECT_EQ(got["size"], expected[i]["size"]) << i;
    EXPECT_EQ(got["count"], expected[i]["count"]) << i;
    EXPECT_NEAR(got["share"].get<double>(), got["size"].get<double>() / walked_size, 1e-6) << i;
    size += got["size"].get<uint64_t>();
    count += got["count"].get<uint64_t>();
    shares += got["share"].get<double>();
  }
  // The totals must meet the walk, so a file that is left out or counted twice shows up even if
  // the table above were wrong in the same way.
  EXPECT_EQ(size, walked_size);
  EXPECT_EQ(count, walked_count);
  EXPECT_NEAR(shares, 1.0, 1e-5);

  // Any folder of the tree, at any depth below it.
  json photos = json::parse(dispatch(ctx, "get_file_types", {{"pathList", {"photos"}}}).wrapped());
  // Shares are of the folder asked for, not of the whole tree, so the one type in photos has share
  // 1. The count of 3 includes the file two folders further down.
  EXPECT_EQ(photos["ok"], json::parse(R"([{"type": ".jpg", "size": 4000, "count": 3, "share": 1}])"));
  json empty = json::parse(dispatch(ctx, "get_file_types", {{"pathList", {"nothing"}}}).wrapped());
  // A folder that holds folders but no files answers with an empty list, not with an error.
  EXPECT_EQ(empty["ok"], json::array());
  // notes.txt exists, but as a file: the path has to lead to a folder.
  json missing = json::parse(dispatch(ctx, "get_file_types", {{"pathList", {"notes.txt"}}}).wrapped());
  EXPECT_EQ(missing["err"].value("user_error_string_desc", ""),
            "Requested query path has word notes.txt which was not found in that directory");
}

TEST(FileTypes, NoTreeYet) {
  ScanState state;
  testing::EmptySystem system;
  CommandContext ctx{state, system, nullptr};
  json a = json::parse(dispatch(ctx, "get_file_types", {{"pathList", json::array()}}).wrapped());
  EXPECT_EQ(a["err"].value("user_error_string_desc", ""), "There is no root Dir object in backend memory state");
}

}  // namespace
}  // namespace ovelle
