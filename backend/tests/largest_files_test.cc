/*
 * Checks the search for the largest files below a folder, first as a direct query and then as a
 * command. The direct tests cover the order, the cut at the limit, the starting folder and the
 * filter by type, with a comparison against a full sort on a larger tree. The command tests share
 * a state into which they install a tree, and look at the JSON, the range of the limit and the
 * errors.
 */
#include "core/query/largest_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <random>

#include "core/commands/dispatcher.h"
#include "empty_system.h"
#include "scan_tree_builder.h"

namespace ovelle {
namespace {

using nlohmann::json;
using testing::build_tree;
using testing::dir;
using testing::EntryShape;
using testing::file;

// Path and size in one string, so that a single comparison checks order, paths and sizes and a
// failure prints readably.
std::vector<std::string> described(const std::vector<LargestFile>& files) {
  std::vector<std::string> out;
  for (const LargestFile& f : files) out.push_back(f.path + "=" + std::to_string(f.size));
  return out;
}

// Three files of size 300 lie at different depths, so their order can come from the path alone.
const EntryShape kHome = dir("home", {
    file("notes.txt", 10),
    dir("media", {file("movie.mkv", 900), dir("old", {file("a.iso", 700), file("b.iso", 300)})}),
    dir("src", {file("main.cc", 300), dir("empty")}),
    file("z.log", 300),
});

TEST(LargestFiles, LargestFirstFromEveryDepthEqualSizesByPath) {
  ScanTree t = build_tree("/home", kHome);
  EXPECT_EQ(described(find_largest_files(t, t.root(), "/home", 10)),
            (std::vector<std::string>{"/home/media/movie.mkv=900", "/home/media/old/a.iso=700",
                                      "/home/media/old/b.iso=300", "/home/src/main.cc=300", "/home/z.log=300",
                                      "/home/notes.txt=10"}));
  // The cut falls inside the tie at 300: the lowest paths stay.
  EXPECT_EQ(described(find_largest_files(t, t.root(), "/home", 3)),
            (std::vector<std::string>{"/home/media/movie.mkv=900", "/home/media/old/a.iso=700",
                                      "/home/media/old/b.iso=300"}));
}

TEST(LargestFiles, OnlyBelowTheFolderWithPathsFromIt) {
  // The tree's root path is "/", and the third argument of the search supplies the start of the
  // answered paths. A caller has to pass the path that fits the folder.
  ScanTree t = build_tree("/", kHome);
  const Dir* media = t.find_subdir(t.root(), "media");
  ASSERT_NE(media, nullptr);
  EXPECT_EQ(described(find_largest_files(t, *media, "/media", 2)),
            (std::vector<std::string>{"/media/movie.mkv=900", "/media/old/a.iso=700"}));
  const Dir* empty = t.find_subdir(*t.find_subdir(t.root(), "src"), "empty");
  EXPECT_TRUE(find_largest_files(t, *empty, "/src/empty", 5).empty());
}

TEST(LargestFiles, OfOneTypeOnly) {
  ScanTree t = build_tree("/home", dir("home", {file("A.ISO", 50), file("notes.txt", 10), file("Makefile", 70),
                                                 dir("lib", {file("libz.so.1.3", 40), file("b.iso", 900)})}));
  struct Case {
    const char* type;
    std::vector<std::string> files;
  } cases[] = {
      {".iso", {"/home/lib/b.iso=900", "/home/A.ISO=50"}},
      {".so", {"/home/lib/libz.so.1.3=40"}},
      {"no extension", {"/home/Makefile=70"}},
      {".txt", {"/home/notes.txt=10"}},
      {".pdf", {}},
      {"iso", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(described(find_largest_files(t, t.root(), "/home", 10, std::string(c.type))), c.files) << c.type;
}

// Against a full sort, on a tree with many equal sizes spread over many folders.
TEST(LargestFiles, SameAsSortingEveryFile) {
  // The fixed seed gives the same tree on every run, so a failure can be repeated.
  std::mt19937 random(7);
  std::vector<EntryShape> top;
  for (int d = 0; d < 30; ++d) {
    std::vector<EntryShape> inner;
    // Only 25 sizes for 30 * 41 = 1230 files, so at least one size is shared by 50 files or more
    // and the order by path is put to the test.
    for (int f = 0; f < 40; ++f) inner.push_back(file("f" + std::to_string(f), random() % 25));
    top.push_back(dir("d" + std::to_string(d), {dir("deep", inner), file("x", random() % 25)}));
  }
  ScanTree t = build_tree("/r", dir("r", top));

  std::vector<std::pair<uint64_t, std::string>> all;
  // The limit is far above the number of files, so nothing is cut.
  for (const LargestFile& f : find_largest_files(t, t.root(), "/r", 100000)) all.emplace_back(f.size, f.path);
  // The sorted list below is made from this same answer and would not show a missing file; the
  // count does.
  ASSERT_EQ(all.size(), t.files.size());
  std::vector<std::pair<uint64_t, std::string>> sorted = all;
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
  EXPECT_EQ(all, sorted);
  // The limits run from a single file to one less than all 1230. Each shorter answer must be the
  // beginning of the full one, also where the cut falls among equal sizes.
  for (size_t limit : {1u, 7u, 50u, 1229u}) {
    std::vector<LargestFile> some = find_largest_files(t, t.root(), "/r", limit);
    ASSERT_EQ(some.size(), limit);
    for (size_t i = 0; i < limit; ++i) EXPECT_EQ(some[i].path, sorted[i].second) << limit << " #" << i;
  }
}

class LargestFilesCommand : public ::testing::Test {
 protected:
  // The wrapped answer is an object whose key, "ok", "err" or "rejected", tells the outcome, so
  // tests can check for failures too.
  json call(const json& args) {
    CommandAnswer a = dispatch(ctx_, "largest_files", args);
    return json::parse(a.wrapped());
  }
  void install(const EntryShape& shape) { state_.replace_tree(std::make_unique<ScanTree>(build_tree("/home", shape))); }

  ScanState state_;
  testing::EmptySystem system_;
  CommandContext ctx_{state_, system_, nullptr};
};

TEST_F(LargestFilesCommand, AnswersPathsNamesSizesAndTimes) {
  install(kHome);
  CommandAnswer a = dispatch(ctx_, "largest_files", json{{"pathList", {"media"}}, {"limit", 1}});
  ASSERT_EQ(a.outcome, CommandAnswer::Outcome::Ok) << a.body;
  // The body is the bare answer without the "ok" around it. The tree was built without times,
  // which show as zero.
  EXPECT_EQ(a.body,
            R"([{"path":"/home/media/movie.mkv","name":"movie.mkv","size":900,)"
            R"("modified":{"secs_since_epoch":0,"nanos_since_epoch":0}}])");
}

TEST_F(LargestFilesCommand, LimitIsHeldToItsRangeAndDefaultsTo50) {
  std::vector<EntryShape> many;
  // Sizes rise with the number, so f1199 is the largest and must come first under any limit. With
  // 1200 files there are enough to reach the cap.
  for (int i = 0; i < 1200; ++i) many.push_back(file("f" + std::to_string(i), i));
  install(dir("home", many));
  // A limit left out and a null both mean 50. Numbers out of range are moved to the nearest end: 0
  // and -5 become 1, and 1000000 becomes the cap.
  const std::pair<json, size_t> cases[] = {
      {json{{"pathList", json::array()}}, 50},
      {json{{"pathList", json::array()}, {"limit", nullptr}}, 50},
      {json{{"pathList", json::array()}, {"limit", 0}}, 1},
      {json{{"pathList", json::array()}, {"limit", -5}}, 1},
      {json{{"pathList", json::array()}, {"limit", 7}}, 7},
      {json{{"pathList", json::array()}, {"limit", 1000000}}, kLargestFilesCap},
  };
  for (const auto& [args, count] : cases) {
    json a = call(args);
    ASSERT_TRUE(a.contains("ok")) << args << a;
    EXPECT_EQ(a["ok"].size(), count) << args;
    EXPECT_EQ(a["ok"][0]["name"], "f1199") << args;
  }
  // A limit of the wrong type is not corrected but rejected.
  EXPECT_TRUE(call({{"pathList", json::array()}, {"limit", "ten"}}).contains("rejected"));
}

TEST_F(LargestFilesCommand, ErrorsAreThoseOfTheDirectoryQuery) {
  auto message = [](const json& a) { return a["err"].value("user_error_string_desc", ""); };
  // Asked before install, while the state has no tree yet.
  EXPECT_EQ(message(call({{"pathList", json::array()}})), "There is no root Dir object in backend memory state");
  install(kHome);
  EXPECT_EQ(message(call({{"pathList", {"media", "nope"}}})),
            "Requested query path has word nope which was not found in that directory");
  // A file is not a folder to look in.
  EXPECT_EQ(message(call({{"pathList", {"z.log"}}})),
            "Requested query path has word z.log which was not found in that directory");
}

}  // namespace
}  // namespace ovelle
