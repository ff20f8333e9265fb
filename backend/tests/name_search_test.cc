/*
 * Tests name search at three levels: one pattern against one name, the find_entries command
 * against a scanned folder, and search_names on a built tree. The command tests send JSON through
 * the dispatcher and read the JSON answer, so argument checking and error texts are covered too.
 * Matches come largest first with ties in path order, and a limit shortens the list without
 * changing the count of matches. The last test compares limited searches with an independently
 * sorted full result.
 */
#include "core/query/name_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/commands/dispatcher.h"
#include "core/commands/tree_commands.h"
#include "empty_system.h"
#include "platform/host_system.h"
#include "scan_tree_builder.h"
#include "test_support.h"

namespace ovelle {
namespace {

using nlohmann::json;
using testing::build_tree;
using testing::dir;
using testing::EntryShape;
using testing::file;
using testing::TempDir;
using testing::write_file;

TEST(NamePattern, GlobsAndPiecesOfText) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
    // Rows that leave this out ignore case, so "*.iso" matches "Ubuntu.ISO"; the row that sets it
    // to true expects no match.
    bool case_sensitive = false;
  };
  // Several rows need a star to grow after a first attempt fails. For "*.tar.gz" on
  // "a.tar.tar.gz", letting the star take "a" leaves ".tar.tar.gz", which does not fit, so it has
  // to take "a.tar" instead.
  const Case cases[] = {
      // A glob is matched against the whole name.
      {"*.iso", "ubuntu.iso", true},
      {"*.iso", "Ubuntu.ISO", true},
      {"*.iso", "ubuntu.iso.part", false},
      {"*.iso", "iso", false},
      {"*.iso", ".iso", true},
      {"*.ISO", "disk.iso", true},
      {"*.iso", "Ubuntu.ISO", false, true},
      {"*.tar.gz", "a.tar.tar.gz", true},
      {"*a*b*c", "xaxbxbxc", true},
      {"*a*b*c", "xaxbxbxcx", false},
      {"*", "", true},
      {"**", "anything", true},
      {"?.txt", "a.txt", true},
      {"?.txt", "ab.txt", false},
      {"?.txt", ".txt", false},
      {"?.txt", "é.txt", true},  // one character, two bytes
      {"??.txt", "é.txt", false},
      {"[ab]*", "beta", true},
      {"[ab]*", "Alpha", true},
      {"[ab]*", "gamma", false},
      {"[!ab]*", "gamma", true},
      {"[!ab]*", "alpha", false},
      {"[a-c]x", "bx", true},
      {"[a-c]x", "dx", false},
      {"[]]", "]", true},
      {"[abc", "[abc", true},  // never closed: an ordinary "["
      {"[abc", "a", false},
      {"\\*", "*", true},
      {"\\*", "a", false},
      {"file?", "file", false},
      // Without * ? [ the pattern is a piece of text found anywhere in the name.
      {"node_modules", "node_modules", true},
      {"node_modules", "old_node_modules_2", true},
      {"NODE", "node_modules", true},
      {"NODE", "node_modules", false, true},
      {"node_modules", "node_module", false},
      {".iso", "movie.iso.part", true},
      {"É", "É.txt", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NamePattern(c.pattern, c.case_sensitive).matches(c.name), c.matches)
        << c.pattern << " on " << c.name << (c.case_sensitive ? " (case sensitive)" : "");
}

// A name that is not UTF-8 must neither stop the match nor run past the name.
TEST(NamePattern, NamesThatAreNotUtf8) {
  const std::string bad = std::string("a\xff\xfe") + ".iso";
  EXPECT_TRUE(NamePattern("*.iso").matches(bad));
  EXPECT_TRUE(NamePattern("a??.iso").matches(bad));
  EXPECT_FALSE(NamePattern("a?.iso").matches(bad));
  EXPECT_TRUE(NamePattern("*").matches(std::string("\xe2\x82", 2)));  // cut short
  EXPECT_FALSE(NamePattern("??").matches(std::string("\xe2\x82", 2)));
}

/// Paths below `root`, with "/" on every system.
std::vector<std::string> below(const json& answer, const std::string& root) {
  // The answer must contain "ok", since indexing a const json with an absent key is undefined.
  // Folders get a trailing "/", so the expected lists also check is_dir.
  std::vector<std::string> out;
  for (const json& e : answer["ok"]["entries"]) {
    std::string p = e["path"];
    // The prefix is compared before separators are changed, because root is still in the system's
    // own form.
    if (p.rfind(root, 0) == 0) p = p.substr(root.size());
    std::replace(p.begin(), p.end(), '\\', '/');
    out.push_back(p + (e["is_dir"] ? "/" : ""));
  }
  return out;
}

// Builds a small folder on disk, scans it into state_ and runs commands on that state. ctx_ is
// initialised from state_ and system_, so it has to stay declared after both.
class FindEntries : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = (tmp_ / "fx").string();
    // Sizes decide the expected order. This file gives /a, /a/b and /a/b/c 500 bytes each, a tie
    // that only the path can settle.
    write_file(root_ + "/a/b/c/disk.iso", std::string(500, 'x'));
    write_file(root_ + "/Photos/OLD.ISO", std::string(300, 'x'));
    write_file(root_ + "/iso-notes.txt", std::string(20, 'x'));
    // Together with .bin/run this makes web/node_modules weigh 40 + 10 = 50 bytes, behind the 100
    // of api/node_modules.
    write_file(root_ + "/web/node_modules/left-pad/index.js", std::string(40, 'x'));
    write_file(root_ + "/web/node_modules/.bin/run", std::string(10, 'x'));
    write_file(root_ + "/api/node_modules/x.js", std::string(100, 'x'));
    write_file(root_ + "/api/node_modules.txt", std::string(5, 'x'));
    write_file(root_ + "/a/readme", "");
    // The scan reads the real disk through host_system(), while the commands run with the empty
    // system. A fatal failure here keeps the test body from running.
    ASSERT_TRUE(scan_and_install(state_, host_system(), root_, "", false, nullptr));
  }

  // The wrapped answer is parsed back from text, so tests see "ok", "err" or "rejected" as
  // top-level keys.
  json call(const json& args) { return json::parse(dispatch(ctx_, "find_entries", args).wrapped()); }

  TempDir tmp_;
  std::string root_;
  ScanState state_;
  testing::EmptySystem system_;
  CommandContext ctx_{state_, system_, nullptr};
};

TEST_F(FindEntries, PatternsOnARealFolder) {
  struct Case {
    json args;
    std::vector<std::string> found;  // largest first
  };
  // An empty pathList searches from the root, and words in it start the search lower down. The
  // starting folder is not a match itself: "*" under "a" lists /a/b/ but not /a/. The empty list
  // is spelled json::array() because plain empty braces would not give an array.
  const Case cases[] = {
      {{{"pathList", json::array()}, {"pattern", "*.iso"}}, {"/a/b/c/disk.iso", "/Photos/OLD.ISO"}},
      {{{"pathList", json::array()}, {"pattern", "*.iso"}, {"caseSensitive", true}}, {"/a/b/c/disk.iso"}},
      // Text: folders and files alike; a folder weighs what it holds.
      {{{"pathList", json::array()}, {"pattern", "node_modules"}},
       {"/api/node_modules/", "/web/node_modules/", "/api/node_modules.txt"}},
      {{{"pathList", json::array()}, {"pattern", "node_modules"}, {"limit", 2}},
       {"/api/node_modules/", "/web/node_modules/"}},
      {{{"pathList", {"web"}}, {"pattern", "node_modules"}}, {"/web/node_modules/"}},
      {{{"pathList", json::array()}, {"pattern", "ISO"}}, {"/a/b/c/disk.iso", "/Photos/OLD.ISO", "/iso-notes.txt"}},
      {{{"pathList", {"a"}}, {"pattern", "*"}}, {"/a/b/", "/a/b/c/", "/a/b/c/disk.iso", "/a/readme"}},
      {{{"pathList", json::array()}, {"pattern", "?"}}, {"/a/", "/a/b/", "/a/b/c/"}},
      {{{"pathList", json::array()}, {"pattern", "[.]*"}}, {"/web/node_modules/.bin/"}},
      {{{"pathList", json::array()}, {"pattern", "*.mkv"}}, {}},
  };
  for (const Case& c : cases) {
    json a = call(c.args);
    // Has to be fatal, since below() reads the entries under "ok" without checking.
    ASSERT_TRUE(a.contains("ok")) << c.args << a;
    EXPECT_EQ(below(a, root_), c.found) << c.args;
  }
}

TEST_F(FindEntries, SaysWhenTheListIsCut) {
  json all = call({{"pathList", json::array()}, {"pattern", "node_modules"}});
  EXPECT_EQ(all["ok"]["matched"], 3);
  EXPECT_EQ(all["ok"]["capped"], false);
  // With limit 1 only the heaviest match is listed, yet matched stays 3 and capped turns true.
  json cut = call({{"pathList", json::array()}, {"pattern", "node_modules"}, {"limit", 1}});
  EXPECT_EQ(cut["ok"]["entries"].size(), 1u);
  EXPECT_EQ(cut["ok"]["matched"], 3);
  EXPECT_EQ(cut["ok"]["capped"], true);
  const json& e = cut["ok"]["entries"][0];
  EXPECT_EQ(e["name"], "node_modules");
  // Only x.js counts here; node_modules.txt lies beside the folder, not in it.
  EXPECT_EQ(e["size"], 100);
  EXPECT_EQ(e["is_dir"], true);
  EXPECT_TRUE(e["modified"].contains("secs_since_epoch"));
}

TEST_F(FindEntries, Errors) {
  auto message = [](const json& a) { return a["err"].value("user_error_string_desc", ""); };
  EXPECT_EQ(message(call({{"pathList", json::array()}, {"pattern", ""}})), "The search pattern is empty");
  EXPECT_EQ(message(call({{"pathList", {"iso-notes.txt"}}, {"pattern", "x"}})),
            "Requested query path has word iso-notes.txt which was not found in that directory");
  // Arguments of the wrong shape, such as a missing pattern or a limit given as text, answer under
  // "rejected". Well-formed requests that cannot be met answer under "err".
  EXPECT_TRUE(call({{"pathList", json::array()}}).contains("rejected"));
  EXPECT_TRUE(call({{"pathList", json::array()}, {"pattern", "x"}, {"limit", "ten"}}).contains("rejected"));
  ScanState empty;
  CommandContext none{empty, system_, nullptr};
  EXPECT_EQ(message(json::parse(dispatch(none, "find_entries", {{"pathList", json::array()}, {"pattern", "x"}}).wrapped())),
            "There is no root Dir object in backend memory state");
}

// Ties are ordered by path, also where the cut falls inside a tie; against a full sort. Enough
// matches that the search trims what it holds on the way, mostly ties.
TEST(NameSearch, CutInsideATieKeepsTheLowestPaths) {
  std::vector<EntryShape> top;
  // Folders are added from d19 down to d0, so the order of insertion cannot pass for path order.
  for (int d = 19; d >= 0; --d) {
    std::vector<EntryShape> inner;
    // The sizes cycle through 0 to 4, which gives 120 files of each size per folder and ties of
    // 2400 across the 20 folders.
    for (int f = 0; f < 600; ++f) inner.push_back(file("f" + std::to_string(f) + ".log", (f * 7 + d) % 5));
    // Larger than every log file, so it would head the list if the pattern let it in.
    inner.push_back(file("other.txt", 9));
    top.push_back(dir("d" + std::to_string(d), inner));
  }
  ScanTree t = build_tree("/r", dir("r", top));
  const NamePattern logs("*.log");
  NameSearch all = search_names(t, t.root(), "/r", logs, 100000);
  ASSERT_EQ(all.entries.size(), 12000u);
  EXPECT_FALSE(all.capped);
  std::vector<NameMatch> sorted = all.entries;
  // Paths are unique, so this order leaves no two entries equal and std::sort need not be stable.
  std::sort(sorted.begin(), sorted.end(), [](const NameMatch& a, const NameMatch& b) {
    return a.size != b.size ? a.size > b.size : a.path < b.path;
  });
  // The cuts fall inside the first tie (1, 50, 1000), exactly at its end (2400), one entry into
  // the second (2401), inside the third (5000) and one short of everything (11999).
  for (size_t limit : {1u, 50u, 1000u, 2400u, 2401u, 5000u, 11999u}) {
    NameSearch some = search_names(t, t.root(), "/r", logs, limit);
    ASSERT_EQ(some.entries.size(), limit);
    EXPECT_EQ(some.matched, 12000u);
    EXPECT_TRUE(some.capped);
    for (size_t i = 0; i < limit; ++i) EXPECT_EQ(some.entries[i].path, sorted[i].path) << limit << " #" << i;
  }
}

}  // namespace
}  // namespace ovelle
