/*
 * Checks the paged listing of a folder: the order of its records, the filter for changed ones and
 * the list_page command. The first tests build listings by hand and look at the order and the
 * filter alone. The others scan a real or a fake folder into a state and ask for pages through the
 * dispatcher, so they also cover totals, places, argument errors and what happens to a kept order
 * when the tree, the comparison or the filter changes.
 */
#include "core/query/listing_page.h"

#include <gtest/gtest.h>

#include <variant>

#include <nlohmann/json.hpp>

#include "core/commands/dispatcher.h"
#include "core/commands/tree_commands.h"
#include "core/snapshot/snapshot_folder.h"
#include "core/snapshot/snapshot_stem.h"
#include "core/snapshot/snapshot_writer.h"
#include "fake_system.h"
#include "platform/host_removal.h"
#include "platform/host_system.h"
#include "test_support.h"

namespace ovelle {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Records as the listing holds them: largest first, so the listing's own order is the tiebreak.
DirListing sample() {
  // The values are chosen so that each sort has something to separate and something to tie: Docs
  // and bin share a size, src and bin a file count, A.txt and a.txt a size and a modified time.
  DirListing l;
  l.subdirviews.push_back(DirView{.name = "src", .size = 900, .num_files = 3, .num_subdir = 1, .created = 30, .modified = 10});
  l.subdirviews.push_back(DirView{.name = "Docs", .size = 50, .num_files = 9, .num_subdir = 0, .created = 10, .modified = 30});
  l.subdirviews.push_back(DirView{.name = "bin", .size = 50, .num_files = 3, .num_subdir = 2, .created = -5, .modified = 20});
  l.files.push_back(FileView{.name = "b.txt", .size = 700, .created = 20, .modified = 5});
  l.files.push_back(FileView{.name = "A.txt", .size = 7, .created = 20, .modified = 50});
  l.files.push_back(FileView{.name = "a.txt", .size = 7, .created = 10, .modified = 50});
  return l;
}

// Turns positions into names. A position below the number of folders is a folder; the others are
// files, shifted by that number. With 3 folders, position 4 is files[1].
std::vector<std::string> ordered(const DirListing& l, const std::vector<uint32_t>& order) {
  std::vector<std::string> out;
  for (uint32_t at : order)
    out.push_back(at < l.subdirviews.size() ? l.subdirviews[at].name : l.files[at - l.subdirviews.size()].name);
  return out;
}

TEST(PageOrder, FoldersBeforeFilesEachByTheKeyWithTiesInListingOrderEitherWay) {
  struct Case {
    const char* sort;
    bool descending;
    std::vector<std::string> names;
  };
  // Files have no counts of their own, so under "files" and "folders" they keep the listing's
  // order. Under "files", Docs leads with 9, and src stays before bin because both have 3. Under
  // "modified" ascending the folders go 10, 20, 30: src, bin, Docs.
  const std::vector<Case> cases = {
      {"size", true, {"src", "Docs", "bin", "b.txt", "A.txt", "a.txt"}},
      // Equal sizes keep the listing's order in both directions.
      {"size", false, {"Docs", "bin", "src", "A.txt", "a.txt", "b.txt"}},
      // Letter case aside first ("bin" before "Docs"), then byte for byte ("A.txt" before "a.txt").
      {"name", false, {"bin", "Docs", "src", "A.txt", "a.txt", "b.txt"}},
      {"name", true, {"src", "Docs", "bin", "b.txt", "a.txt", "A.txt"}},
      {"files", true, {"Docs", "src", "bin", "b.txt", "A.txt", "a.txt"}},
      {"folders", true, {"bin", "src", "Docs", "b.txt", "A.txt", "a.txt"}},
      {"modified", false, {"src", "bin", "Docs", "b.txt", "A.txt", "a.txt"}},
      // A time before 1970 sorts first.
      {"created", false, {"bin", "Docs", "src", "a.txt", "b.txt", "A.txt"}},
      {"created", true, {"src", "Docs", "bin", "b.txt", "A.txt", "a.txt"}},
      // Without a comparison nothing changed: the listing's order.
      {"change", true, {"src", "Docs", "bin", "b.txt", "A.txt", "a.txt"}},
  };
  const DirListing l = sample();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sort) + (c.descending ? " descending" : " ascending"));
    // The result of page_sort_named is used without a check, so the table must hold known sort
    // names only.
    EXPECT_EQ(ordered(l, page_order(l, *page_sort_named(c.sort), c.descending)), c.names);
  }
}

// The change counts by its amount, whichever way it went: shrank 290, new 5, same 0 among the
// files; gone 80 and grew 60 among the folders. Folders still come before files, so gone leads
// although shrank changed more.
TEST(PageOrder, ChangeRanksGrowthAndShrinkageTogetherDeletedByTheirVanishedSize) {
  DirListing l;
  l.subdirviews.push_back(DirView{.name = "grew", .size = 100, .diff = DirDiff{.previous_size = 40}});
  l.subdirviews.push_back(DirView{.name = "gone", .size = 80, .diff = DirDiff{.deleted_dir_flag = true}});
  l.files.push_back(FileView{.name = "same", .size = 500, .diff = FileDiff{.previous_size = 500}});
  l.files.push_back(FileView{.name = "shrank", .size = 10, .diff = FileDiff{.previous_size = 300}});
  l.files.push_back(FileView{.name = "new", .size = 5, .diff = FileDiff{.new_file_flag = true}});
  EXPECT_EQ(ordered(l, page_order(l, PageSort::Change, true)),
            (std::vector<std::string>{"gone", "grew", "shrank", "new", "same"}));
  // This sort goes by previous_size alone. It is 40 for grew and not set for gone, so gone falls
  // behind here although it leads by change.
  EXPECT_EQ(ordered(l, page_order(l, PageSort::Previous, true)),
            (std::vector<std::string>{"grew", "gone", "same", "shrank", "new"}));
}

TEST(ChangedRecord, KeepsWhatThePagesChangedOnlyFilterKeeps) {
  // A folder of size 10 with 2 folders and 3 files of its own, against what it was.
  auto folder = [](DirDiff d) { return DirView{.size = 10, .num_files = 3, .num_subdir = 2, .diff = d}; };
  auto file = [](uint64_t size, FileDiff d) { return FileView{.size = size, .diff = d}; };
  struct Case {
    const char* what;
    std::variant<DirView, FileView> record;
    bool changed;
  };
  // Without a comparison a record counts as changed. The new and deleted flags are enough by
  // themselves, which the cases with equal numbers show. For a folder a different count of files
  // or folders is enough too, even at the same size.
  const std::vector<Case> cases = {
      {"a folder without comparison", DirView{.size = 10}, true},
      {"a file without comparison", FileView{.size = 10}, true},
      {"an unchanged file", file(10, {.previous_size = 10}), false},
      {"a grown file", file(10, {.previous_size = 4}), true},
      {"a shrunk file", file(4, {.previous_size = 10}), true},
      {"a new empty file", file(0, {.new_file_flag = true}), true},
      {"a deleted file", file(10, {.deleted_file_flag = true, .previous_size = 10}), true},
      {"an unchanged folder", folder({.previous_size = 10, .prev_num_files = 3, .prev_num_subdir = 2}), false},
      {"a grown folder", folder({.previous_size = 6, .prev_num_files = 3, .prev_num_subdir = 2}), true},
      {"a shrunk folder", folder({.previous_size = 16, .prev_num_files = 3, .prev_num_subdir = 2}), true},
      {"a new folder", folder({.new_dir_flag = true, .previous_size = 10, .prev_num_files = 3, .prev_num_subdir = 2}), true},
      {"a deleted folder", folder({.deleted_dir_flag = true, .previous_size = 10, .prev_num_files = 3, .prev_num_subdir = 2}), true},
      {"a folder of the same size with a file more", folder({.previous_size = 10, .prev_num_files = 2, .prev_num_subdir = 2}), true},
      {"a folder of the same size with a folder less", folder({.previous_size = 10, .prev_num_files = 3, .prev_num_subdir = 3}), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The variant holds either kind of record, and visit picks the is_changed_record that fits it.
    EXPECT_EQ(std::visit([](const auto& v) { return is_changed_record(v); }, c.record), c.changed);
  }
}

/// A real folder of files, scanned and asked for through the dispatcher as the page asks.
class ListPage : public ::testing::Test {
 protected:
  void SetUp() override {
    // The data folder lies beside the scanned tree, not in it, so nothing stored there can enter
    // the counts.
    state_.app_data_dir = tmp_.path() / "data";
    root_ = (tmp_.path() / "tree").string();
    // f00..f11 of 12 sizes in reverse of their names, and one folder.
    for (int i = 0; i < 12; ++i) {
      char name[8];
      std::snprintf(name, sizeof name, "f%02d", i);
      // From 100 bytes for f00 down to 89 for f11: order by size is the reverse of order by name,
      // so a page sorted by the wrong key shows at once.
      testing::write_file(root_ + "/" + name, std::string(static_cast<size_t>(100 - i), 'x'));
    }
    testing::write_file(root_ + "/sub/inner", "1");
    scan();
  }

  // Scans the real folder anew and installs the tree in place of the last one. The callback
  // returns true to let the scan go on. ASSERT_TRUE needs a function that returns void.
  void scan() { ASSERT_TRUE(scan_and_install(state_, host_system(), root_, "", false, [](uint64_t) { return true; })); }

  json call(const std::string& name, const json& args) {
    // The removal service is passed here because one test deletes a file through the dispatcher.
    CommandContext ctx{state_, host_system(), nullptr, &host_removal()};
    return json::parse(dispatch(ctx, name, args).wrapped());
  }

  json page(const std::string& sort, bool descending, int64_t offset, int64_t limit, json more = json::object()) {
    json args = {{"pathList", json::array()}, {"sortBy", sort}, {"descending", descending}, {"offset", offset}, {"limit", limit}};
    // update replaces keys that are already there, so "more" can add an argument or override one.
    args.update(more);
    return call("list_page", args);
  }

  // Collects the names, folders first and then files, which is the order a page counts its places
  // in. The name is the first field of a row.
  static std::vector<std::string> names(const json& answer) {
    std::vector<std::string> out;
    for (const json& row : answer["ok"]["rows"]["subdirviews"]) out.push_back(row[0]);
    for (const json& row : answer["ok"]["rows"]["files"]) out.push_back(row[0]);
    return out;
  }

  testing::TempDir tmp_;
  std::string root_;
  ScanState state_;
};

TEST_F(ListPage, PagesFollowTheOrderAndCarryTheTotalsAndTheListingsRows) {
  // Folders come before files in descending order too, so sub leads and the file names run
  // backwards after it.
  json first = page("name", true, 0, 3);
  ASSERT_TRUE(first.contains("ok")) << first.dump();
  EXPECT_EQ(first["ok"]["folders"], 1);
  EXPECT_EQ(first["ok"]["files"], 12);
  // The sizes 100 down to 89 make 6 pairs of 189, and sub adds 1: 1135 bytes. The totals cover the
  // whole folder, not the 3 rows of this page.
  EXPECT_EQ(first["ok"]["size"], 1 + (100 + 89) * 6);
  EXPECT_EQ(first["ok"]["offset"], 0);
  // The key "found" is there only when a name was asked for.
  EXPECT_FALSE(first["ok"].contains("found"));
  EXPECT_EQ(names(first), (std::vector<std::string>{"sub", "f11", "f10"}));
  // The rows are those of the compact listing, field for field.
  CommandContext ctx{state_, host_system(), nullptr};
  json whole = json::parse(dispatch(ctx, "query_new_dir_object",
                                    json{{"pathList", json::array()}, {"snapshotFlag", false},
                                         {"prevSnapshotFilePath", ""}, {"compact", true}})
                               .wrapped());
  EXPECT_EQ(first["ok"]["rows"]["subdirviews"][0], whole["ok"]["subdirviews"][0]);
  // The whole listing is sorted largest first, so f11, the smallest file, is the last of its 12.
  EXPECT_EQ(first["ok"]["rows"]["files"][0], whole["ok"]["files"][11]);

  // There are 13 records, so from place 11 only 2 remain and the page is shorter than its limit.
  EXPECT_EQ(names(page("name", true, 11, 5)), (std::vector<std::string>{"f01", "f00"}));
  EXPECT_EQ(names(page("size", false, 1, 2)), (std::vector<std::string>{"f11", "f10"}));
  EXPECT_TRUE(names(page("size", true, 13, 5)).empty());
  // An offset of 2^62 must give an empty page just as 13 does, without the sum of offset and limit
  // going astray.
  EXPECT_TRUE(names(page("size", true, int64_t{1} << 62, 5)).empty());

  // A limit of 0 asks for the place without rows. Sub is at 0 and f00 at 1, so f07 is at 8.
  json found = page("name", false, 0, 0, {{"find", "f07"}});
  EXPECT_EQ(found["ok"]["found"], 8);
  EXPECT_TRUE(names(found).empty());
  // A name that is not in the folder gives null and no error.
  EXPECT_TRUE(page("name", false, 0, 0, {{"find", "nothing"}})["ok"]["found"].is_null());
}

TEST_F(ListPage, ARemovalOrARescanIsSeenByTheNextPage) {
  // Place 0 is the folder sub, so place 1 is the largest file. This page also comes before the
  // removal, so an order kept from it would still name f00.
  ASSERT_EQ(names(page("size", true, 1, 1)), std::vector<std::string>{"f00"});
  json removed = call("delete_permanently", {{"paths", {root_ + "/f00"}}});
  ASSERT_TRUE(removed["ok"]["entries"][0]["done"]) << removed.dump();
  // The removal changes the installed tree without a new scan, and the next page has to follow it.
  EXPECT_EQ(names(page("size", true, 1, 1)), std::vector<std::string>{"f01"});
  EXPECT_EQ(page("size", true, 0, 0)["ok"]["files"], 11);

  // Written behind the program's back, so it takes the scan below to bring it in. With 1000 bytes
  // it passes f01 with 99.
  testing::write_file(root_ + "/big", std::string(1000, 'b'));
  scan();
  EXPECT_EQ(names(page("size", true, 1, 1)), std::vector<std::string>{"big"});
  EXPECT_EQ(page("size", true, 0, 0)["ok"]["files"], 12);
}

// Each case spoils one argument of a call that is otherwise valid. Values out of range and unknown
// names are told apart from values of the wrong type, which the message describes with the type
// expected. The number 18446744073709551615 is 2^64 - 1 and too large for a signed 64-bit value.
TEST_F(ListPage, BadArgumentsAreClearErrors) {
  struct Case {
    json args;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{{"sortBy", "colour"}}, "Cannot sort by colour: the sorts are name, size, change, previous, files, folders, modified, created"},
      {{{"offset", -1}}, "The offset -1 is below 0"},
      {{{"limit", -5}}, "The limit -5 is not between 0 and 10000"},
      {{{"limit", 10001}}, "The limit 10001 is not between 0 and 10000"},
      {{{"limit", 1.5}}, "invalid args `limit` for command `list_page`: invalid type: floating point `1.5`, expected i64"},
      {{{"offset", "3"}}, "invalid args `offset` for command `list_page`: invalid type: string \"3\", expected i64"},
      {{{"offset", 18446744073709551615u}},
       "invalid args `offset` for command `list_page`: invalid type: integer `18446744073709551615`, expected i64"},
      {{{"descending", 1}}, "invalid args `descending` for command `list_page`: invalid type: integer `1`, expected a boolean"},
      {{{"pathList", {"nope"}}}, "Requested query path has word nope which was not found in that directory"},
      {{{"snapshot", "../x"}}, ""},
      {{{"changedOnly", 1}}, "invalid args `changedOnly` for command `list_page`: invalid type: integer `1`, expected a boolean"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    json args = {{"pathList", json::array()}, {"sortBy", "size"}, {"descending", true}, {"offset", 0}, {"limit", 10}};
    args.update(c.args);
    const json answer = call("list_page", args);
    ASSERT_FALSE(answer.contains("ok")) << answer.dump();
    // An empty text means that the call must fail, whatever the message says.
    if (c.error.empty()) continue;
    // Wrong types and failed queries may come back under different keys, so the text is taken from
    // whichever is present.
    const std::string text = answer.contains("rejected") ? answer["rejected"].get<std::string>() : answer["err"].dump();
    EXPECT_NE(text.find(c.error), std::string::npos) << text;
  }
}

// The command may order records straight from the tree, while page_order works on a finished
// listing. Both must agree for the eight sorts in both directions, ties included.
TEST(ListPagePlain, EveryOrderMadeFromTheTreeIsTheOrderOfItsListing) {
  // Ties of size, name case and counts, folders and files.
  testing::TempDir tmp;
  const std::string root = (tmp.path() / "tree").string();
  // The folders d1 and D2 tie at 3 bytes and one file; d3 has 2 bytes in two files. The names b,
  // B, A and a differ in letter case alone, and c.txt is empty.
  const std::vector<std::pair<std::string, size_t>> files = {
      {"b", 5}, {"A", 5}, {"a", 5}, {"B", 9}, {"c.txt", 0}, {"Zed", 9}, {"d1/x", 3}, {"D2/y", 3}, {"d3/z", 1}, {"d3/w", 1}};
  for (const auto& [name, length] : files) testing::write_file(root + "/" + name, std::string(length, 'x'));
  ScanState state;
  state.app_data_dir = tmp.path() / "data";
  ASSERT_TRUE(scan_and_install(state, host_system(), root, "", false, [](uint64_t) { return true; }));
  // The plain listing without comparison is the reference for all the orders below.
  Result<DirListing> listing = list_directory(state, {}, false, "");
  ASSERT_TRUE(listing);
  CommandContext ctx{state, host_system(), nullptr};
  for (const std::string sort : {"name", "size", "change", "previous", "files", "folders", "modified", "created"})
    for (const bool descending : {false, true}) {
      SCOPED_TRACE(sort + (descending ? " descending" : " ascending"));
      // The limit of 100 is above the 9 records of the folder, so one page holds them all.
      const json answer = json::parse(dispatch(ctx, "list_page",
                                               json{{"pathList", json::array()}, {"sortBy", sort}, {"descending", descending},
                                                    {"offset", 0}, {"limit", 100}})
                                          .wrapped());
      std::vector<std::string> paged;
      for (const json& row : answer["ok"]["rows"]["subdirviews"]) paged.push_back(row[0]);
      for (const json& row : answer["ok"]["rows"]["files"]) paged.push_back(row[0]);
      EXPECT_EQ(paged, ordered(*listing, page_order(*listing, *page_sort_named(sort), descending)));
    }
}

TEST(ListPageCompared, DeletedEntriesArePagedWithTheRestAndAnotherComparisonIsListedAgain) {
#ifdef _WIN32
  // Skipped before anything is set up, as the expected paths would not be found there.
  GTEST_SKIP() << "the fake system joins paths with \"/\", which the Windows walk does not";
#endif
  testing::TempDir data;
  ScanState state;
  state.app_data_dir = data.path();
  fs::create_directories(snapshot_folder(data.path()));
  const std::string stem = "R_202501051507_1861";
  testing::FakeSystem before;
  before.dir("/r");
  before.file("/r/kept", 50);
  before.file("/r/gone", 300);
  before.file("/r/grew", 10);
  ASSERT_TRUE(scan_and_install(state, before, "/r", "", false, nullptr));
  // Saved under the stem that the page call names later. This has to happen before the second
  // scan, which replaces the current tree.
  ASSERT_TRUE(save_tree(*state.current_tree, snapshot_file_path(snapshot_folder(data.path()), stem), "/r"));
  // Against the saved state gone is missing, grew has 200 bytes more, new is added and kept is the
  // same.
  testing::FakeSystem after;
  after.dir("/r");
  after.file("/r/kept", 50);
  after.file("/r/grew", 210);
  after.file("/r/new", 1);
  ASSERT_TRUE(scan_and_install(state, after, "/r", "", false, nullptr));

  CommandContext ctx{state, after, nullptr};
  // Sorts by change, largest first, so the rows can be checked by their index.
  auto page = [&](const json& more) {
    json args = {{"pathList", json::array()}, {"sortBy", "change"}, {"descending", true}, {"offset", 0}, {"limit", 10}};
    args.update(more);
    return json::parse(dispatch(ctx, "list_page", args).wrapped());
  };
  const json compared = page({{"snapshot", stem}});
  ASSERT_TRUE(compared.contains("ok")) << compared.dump();
  // Three files are in the tree now, and the deleted one is taken from the snapshot.
  EXPECT_EQ(compared["ok"]["files"], 4);
  const json& rows = compared["ok"]["rows"]["files"];
  ASSERT_EQ(rows.size(), 4u);
  // [name, ..., links, new, deleted, previous]
  EXPECT_EQ(rows[0][0], "gone");
  EXPECT_EQ(rows[0][9], true);
  EXPECT_EQ(rows[1][0], "grew");
  EXPECT_EQ(rows[1][10], 10);
  EXPECT_EQ(rows[2][0], "new");
  EXPECT_EQ(rows[2][8], true);
  EXPECT_EQ(rows[3][0], "kept");
  // Asked without the comparison, the same folder is the tree's alone.
  const json plain = page(json::object());
  EXPECT_EQ(plain["ok"]["files"], 3);
  // Rows without a comparison end before the fields for new, deleted and previous.
  EXPECT_EQ(plain["ok"]["rows"]["files"][0].size(), 8u);
}

/// A compared folder with every kind of change beside records that stayed.
class ListPageChangedOnly : public ::testing::Test {
 protected:
  // Saves one state of the folder as a snapshot, then installs a later one, so that the pages can
  // compare the two. A skip in SetUp also keeps the test body from running.
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "the fake system joins paths with \"/\", which the Windows walk does not";
#endif
    state_.app_data_dir = data_.path();
    fs::create_directories(snapshot_folder(data_.path()));
    testing::FakeSystem before;
    before.dir("/r");
    // The folder old exists only in this first state and young only in the second, one deleted and
    // one new folder.
    for (const char* folder : {"/r/same", "/r/inner", "/r/fuller", "/r/old"}) before.dir(folder);
    before.file("/r/kept", 50);
    before.file("/r/gone", 300);
    before.file("/r/grew", 10);
    before.file("/r/shrank", 400);
    before.file("/r/same/x", 5);
    before.file("/r/inner/a", 7);
    before.file("/r/fuller/x", 6);
    before.file("/r/old/f", 20);
    ASSERT_TRUE(scan_and_install(state_, before, "/r", "", false, nullptr));
    // The snapshot must be written while the first tree is still the current one.
    ASSERT_TRUE(save_tree(*state_.current_tree, snapshot_file_path(snapshot_folder(data_.path()), kStem), "/r"));
    // The second system is a member, unlike the first, because the page calls hand it to the
    // dispatcher after SetUp has ended.
    after_.dir("/r");
    for (const char* folder : {"/r/same", "/r/inner", "/r/fuller", "/r/young"}) after_.dir(folder);
    after_.file("/r/kept", 50);
    after_.file("/r/grew", 210);
    after_.file("/r/shrank", 100);
    after_.file("/r/new", 1);
    after_.file("/r/same/x", 5);
    // Renamed inside: the folder's size and counts stay, so the filter passes it over.
    after_.file("/r/inner/b", 7);
    // An empty file more: the same size, another count.
    after_.file("/r/fuller/x", 6);
    after_.file("/r/fuller/e", 0);
    after_.file("/r/young/g", 3);
    ASSERT_TRUE(scan_and_install(state_, after_, "/r", "", false, nullptr));
  }

  // Asks in ascending order; the caller's extra arguments switch on the snapshot and the filter.
  json page(const std::string& sort, int64_t offset, int64_t limit, const json& more) {
    CommandContext ctx{state_, after_, nullptr};
    json args = {{"pathList", json::array()}, {"sortBy", sort}, {"descending", false}, {"offset", offset}, {"limit", limit}};
    args.update(more);
    return json::parse(dispatch(ctx, "list_page", args).wrapped());
  }

  static std::vector<std::string> names(const json& answer) {
    std::vector<std::string> out;
    for (const json& row : answer["ok"]["rows"]["subdirviews"]) out.push_back(row[0]);
    for (const json& row : answer["ok"]["rows"]["files"]) out.push_back(row[0]);
    return out;
  }

  // Adds up the size field of the rows, so the total in an answer can be checked against what it
  // lists. That holds only when the page contains every record.
  static uint64_t summed(const json& answer) {
    uint64_t size = 0;
    for (const char* list : {"subdirviews", "files"})
      for (const json& row : answer["ok"]["rows"][list]) size += row[2].get<uint64_t>();
    return size;
  }

  static constexpr const char* kStem = "R_202501051507_1861";
  testing::TempDir data_;
  ScanState state_;
  testing::FakeSystem after_;
};

TEST_F(ListPageChangedOnly, CountsPlacesAndFindsAmongTheChangedRecordsOnly) {
  const json changed = {{"snapshot", kStem}, {"changedOnly", true}};
  const json whole = page("name", 0, 100, changed);
  ASSERT_TRUE(whole.contains("ok")) << whole.dump();
  // Left out are same and kept, which did not change, and inner, where the change leaves size and
  // counts alone. Seven records remain, folders first and each group by name.
  EXPECT_EQ(names(whole), (std::vector<std::string>{"fuller", "old", "young", "gone", "grew", "new", "shrank"}));
  EXPECT_EQ(whole["ok"]["folders"], 3);
  EXPECT_EQ(whole["ok"]["files"], 4);
  EXPECT_EQ(whole["ok"]["size"], summed(whole));

  const json middle = page("name", 2, 3, changed);
  EXPECT_EQ(middle["ok"]["offset"], 2);
  // The page crosses from the folders into the files: places 2, 3 and 4 of the kept records.
  EXPECT_EQ(names(middle), (std::vector<std::string>{"young", "gone", "grew"}));
  // Place 7 is the first one after the seven records.
  EXPECT_TRUE(names(page("name", 7, 3, changed)).empty());
  // Places in the kept records' order; a record left out is not found.
  EXPECT_EQ(page("name", 0, 0, {{"snapshot", kStem}, {"changedOnly", true}, {"find", "grew"}})["ok"]["found"], 4);
  EXPECT_TRUE(page("name", 0, 0, {{"snapshot", kStem}, {"changedOnly", true}, {"find", "kept"}})["ok"]["found"].is_null());
}

TEST_F(ListPageChangedOnly, TheFilterIsPartOfWhatIsKeptBetweenPages) {
  // Asked in turns on the same folder and order: an answer from memory of the other kind would
  // carry the other counts.
  const json compared = {{"snapshot", kStem}};
  const json changed = {{"snapshot", kStem}, {"changedOnly", true}};
  // Each kind is asked again after the other, so a mix-up would show in either direction.
  for (const json& more : {compared, changed, compared, changed}) {
    SCOPED_TRACE(more.dump());
    const json answer = page("size", 0, 100, more);
    const bool filtered = more.contains("changedOnly");
    // Unfiltered there are four folders and four files in the tree, plus old and gone from the
    // snapshot: 5 and 5. The filter drops same and inner, and the file kept.
    EXPECT_EQ(answer["ok"]["folders"], filtered ? 3 : 5);
    EXPECT_EQ(answer["ok"]["files"], filtered ? 4 : 5);
    EXPECT_EQ(answer["ok"]["size"], summed(answer));
  }
  // Without a comparison every record counts as changed: the tree's whole folder.
  const json plain = page("size", 0, 100, {{"changedOnly", true}});
  // The deleted old and gone are known only from the snapshot, so they are missing here.
  EXPECT_EQ(plain["ok"]["folders"], 4);
  EXPECT_EQ(plain["ok"]["files"], 4);
}

}  // namespace
}  // namespace ovelle
