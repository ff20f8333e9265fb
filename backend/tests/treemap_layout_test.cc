/*
 * Lays out treemaps of small built trees and checks the tiles, first by calling lay_out_treemap
 * directly and then through the treemap_layout and treemap_names commands. The tiles come as
 * parallel arrays, one entry per tile, in which a parent is an index into the same arrays and -1
 * stands for the mapped folder itself. One shared check holds maps to the geometric rules, while
 * the tests look up tiles by path to compare flags, kinds, sizes and changes. The command tests
 * read the JSON answers: they rebuild the full form from the lean one, and compare a long-lived
 * session with a new one at each step.
 */
#include "core/query/treemap_layout.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/commands/dispatcher.h"
#include "core/commands/tree_commands.h"
#include "core/snapshot/snapshot_folder.h"
#include "core/snapshot/snapshot_writer.h"
#include "empty_system.h"
#include "scan_tree_builder.h"
#include "test_support.h"

namespace ovelle {
namespace {

using testing::build_tree;
using testing::dir;
using testing::EntryShape;
using testing::file;
using testing::TempDir;

/// The full path of tile `i` below the map's folder, from the names up its parents.
std::string path_of(const TreemapTiles& t, int32_t i) {
  std::string out;
  // Names are put in front while climbing, so a.pdf inside docs grows from "/a.pdf" to
  // "/docs/a.pdf". The mapped folder's own name is not part of the path, and a negative index
  // gives an empty string.
  for (; i >= 0; i = t.parents[i]) out = "/" + std::string(t.names[i]) + out;
  return out;
}

/// What every map must hold, whatever the tree: each folder's children tile the area inside
/// its frame exactly (no gap, no overlap), each tile's area is its share of its siblings' sizes
/// within a pixel's rounding on each edge, and parents come before their children.
void expect_tiles_the_map(const TreemapTiles& t) {
  const int32_t w = t.width, h = t.height;
  const PixelRect whole{0, 0, w, h};
  // Top tiles share the whole map, with no frame around them; deeper tiles share what their
  // parent's frame leaves.
  auto container = [&](int32_t parent) { return parent < 0 ? whole : children_area(t.rects[parent]); };
  std::vector<int64_t> covered(t.count() + 1, 0);  // area of the children of each tile; [count] for the top
  std::vector<double> weights(t.count() + 1, 0);
  // A parent of -1 cannot index a vector, so the top level's totals go to the extra last slot.
  auto slot = [&](int32_t parent) { return parent < 0 ? t.count() : static_cast<size_t>(parent); };
  for (size_t i = 0; i < t.count(); ++i) {
    const int32_t parent = t.parents[i];
    // Checked before the parent is used as an index. It also means path_of must end, since each
    // step up goes to a smaller index. A failed ASSERT leaves only this helper; the calling test
    // goes on.
    ASSERT_LT(parent, static_cast<int32_t>(i)) << "a parent comes first";
    if (parent >= 0) {
      ASSERT_TRUE(t.flags[parent] & kTileFolder);
      ASSERT_EQ(t.depths[i], t.depths[parent] + 1);
    }
    const PixelRect r = t.rects[i], c = container(parent);
    ASSERT_GT(r.area(), 0) << path_of(t, i);
    ASSERT_TRUE(r.x0 >= c.x0 && r.y0 >= c.y0 && r.x1 <= c.x1 && r.y1 <= c.y1) << path_of(t, i);
    covered[slot(parent)] += r.area();
    // Shares are measured against the sum of the sibling tiles, not against the parent's own size.
    // The two differ in a compared map: a folder of 9000 bytes whose tiles include a deleted file
    // of 2000 has tiles weighing 11,000 together.
    weights[slot(parent)] += static_cast<double>(t.sizes[i]);
  }
  // No two tiles of one depth share a pixel: siblings do not, and folders of one depth are apart.
  std::vector<std::vector<int32_t>> owner;
  for (size_t i = 0; i < t.count(); ++i) {
    // One layer of w * h pixels per depth, -1 meaning free. A child lies on top of its parent, so
    // a single layer for all depths would report every nested tile as an overlap. The cast widens
    // the product before it is multiplied.
    if (owner.size() <= t.depths[i]) owner.resize(t.depths[i] + 1, std::vector<int32_t>(static_cast<size_t>(w) * h, -1));
    std::vector<int32_t>& layer = owner[t.depths[i]];
    const PixelRect r = t.rects[i];
    for (int32_t y = r.y0; y < r.y1; ++y)
      for (int32_t x = r.x0; x < r.x1; ++x) {
        // Indexing by pixel relies on the first loop having passed: a rectangle reaching outside
        // the map would land in another row or past the layer.
        int32_t& o = layer[static_cast<size_t>(y) * w + x];
        ASSERT_EQ(o, -1) << path_of(t, i) << " overlaps " << path_of(t, o) << " at " << x << "," << y;
        o = static_cast<int32_t>(i);
      }
  }
  // A separate pass, because the totals are complete only once all tiles have been added up.
  for (size_t i = 0; i < t.count(); ++i) {
    const int32_t parent = t.parents[i];
    const PixelRect r = t.rects[i], c = container(parent);
    // Tiles that stay inside their container, do not overlap and add up to its area leave no gap.
    EXPECT_EQ(covered[slot(parent)], c.area()) << "the children of " << (parent < 0 ? "/" : path_of(t, parent));
    const double expected = static_cast<double>(t.sizes[i]) / weights[slot(parent)] * static_cast<double>(c.area());
    // Moving each edge by half a pixel turns w * h into at most (w + 1) * (h + 1), which is w + h
    // + 1 more. A tile of 20 by 5 may thus be 26 pixels off its exact share.
    EXPECT_LE(std::abs(static_cast<double>(r.area()) - expected), (r.x1 - r.x0) + (r.y1 - r.y0) + 1.0) << path_of(t, i);
  }
}

// Answers -1 when no tile has the path, which a test can also expect, as for a folder that takes
// no room.
int32_t tile_named(const TreemapTiles& t, const std::string& path) {
  for (size_t i = 0; i < t.count(); ++i)
    if (path_of(t, static_cast<int32_t>(i)) == path) return static_cast<int32_t>(i);
  return -1;
}

// The 40 small files hold 68,860 bytes together against 8,000,000,000 in the huge one, so on 640
// by 400 pixels their joint share is about two pixels. The huge file sits below five nested
// folders.
EntryShape deep_with_one_huge_file() {
  std::vector<EntryShape> top;
  for (int i = 0; i < 40; ++i) top.push_back(file("small" + std::to_string(i) + ".txt", 1000 + i * 37));
  top.push_back(dir("a", {dir("b", {dir("c", {file("note.md", 300), dir("d", {dir("e", {file("huge.iso", 8'000'000'000)})})})})}));
  top.push_back(dir("empty"));
  return dir("r", std::move(top));
}

// The files lie in a folder of their own, so a test can map the root, where "flat" has a frame, or
// map "flat" itself and give the files all the pixels.
EntryShape equal_files(int count) {
  std::vector<EntryShape> files;
  files.reserve(count);
  for (int i = 0; i < count; ++i) files.push_back(file("f" + std::to_string(i) + ".bin", 4096));
  return dir("r", {dir("flat", std::move(files))});
}

TEST(TreemapLayout, TilesEveryFolderOfATableOfTrees) {
  struct Case {
    const char* what;
    EntryShape root;
    int32_t width, height;
  };
  // The empty folder has nothing to tile, so that case mainly shows that the layout succeeds. On
  // the map of one pixel at most one tile per depth can pass, as each needs an area above zero and
  // none may share a pixel.
  const Case cases[] = {
      {"one huge file deep down", deep_with_one_huge_file(), 640, 400},
      {"100,000 equal files", equal_files(100'000), 640, 480},
      {"an empty folder", dir("r"), 300, 200},
      {"a map too small for anything", deep_with_one_huge_file(), 1, 1},
  };
  for (const Case& c : cases) {
    // The shared check reports tile paths but not which tree they came from; the trace adds that.
    SCOPED_TRACE(c.what);
    const ScanTree tree = build_tree("/r", c.root);
    Result<TreemapTiles> t = lay_out_treemap(tree, {}, {.width = c.width, .height = c.height});
    ASSERT_TRUE(t) << t.error().text;
    expect_tiles_the_map(*t);
  }
}

TEST(TreemapLayout, AHugeFileDeepDownHasItsOwnTileInsideItsFolders) {
  const ScanTree tree = build_tree("/r", deep_with_one_huge_file());
  Result<TreemapTiles> t = lay_out_treemap(tree, {}, {.width = 640, .height = 400});
  ASSERT_TRUE(t);
  const int32_t huge = tile_named(*t, "/a/b/c/d/e/huge.iso");
  ASSERT_GE(huge, 0);
  // Depth counts from 0 at the top: a is 0, b 1, c 2, d 3, e 4 and the file 5.
  EXPECT_EQ(t->depths[huge], 5);
  EXPECT_EQ(t->kinds[huge], TileKind::Archive);
  EXPECT_EQ(t->flags[huge], 0);
  // Alone in its folder, it fills the area inside its folder's frame and name band; five
  // folders around it and the small files beside still leave it most of the map.
  const PixelRect inside = children_area(t->rects[t->parents[huge]]);
  EXPECT_EQ(std::tie(t->rects[huge].x0, t->rects[huge].y0, t->rects[huge].x1, t->rects[huge].y1),
            std::tie(inside.x0, inside.y0, inside.x1, inside.y1));
  // Three quarters of the 256,000 pixels, so at least 192,000 must remain after five frames.
  EXPECT_GT(t->rects[huge].area(), 640 * 400 * 3 / 4);
  EXPECT_EQ(t->flags[tile_named(*t, "/a")], kTileFolder);
  EXPECT_EQ(tile_named(*t, "/empty"), -1) << "an empty folder takes no room";
}

TEST(TreemapLayout, EntriesBelowAPixelShareOneTilePerFolder) {
  // 100,000 files on 10,000 pixels: a tenth of a pixel each, all merged; the large file stays.
  std::vector<EntryShape> files{file("big.mkv", 100'000)};
  // Together the tiny files weigh 100,000, as much as the large one, so the merged tile and the
  // large file each get about half the map.
  for (int i = 0; i < 100'000; ++i) files.push_back(file("tiny" + std::to_string(i), 1));
  const ScanTree tree = build_tree("/r", dir("r", std::move(files)));
  Result<TreemapTiles> t = lay_out_treemap(tree, {}, {.width = 100, .height = 100});
  ASSERT_TRUE(t);
  expect_tiles_the_map(*t);
  ASSERT_EQ(t->count(), 2u);
  EXPECT_EQ(t->names[0], "big.mkv");
  EXPECT_EQ(t->kinds[0], TileKind::Video);
  EXPECT_EQ(t->flags[1], kTileRest);
  // A merged tile carries the number of entries it stands for, and its size is their sum. Both are
  // 100,000 here because each file is one byte.
  EXPECT_EQ(t->merged[1], 100'000u);
  EXPECT_EQ(t->sizes[1], 100'000u);

  // Of equal files on three pixels each, every one has a tile of its own.
  const ScanTree flat = build_tree("/r", equal_files(100'000));
  // Mapping "flat" itself leaves no frame to pay for: 307,200 pixels for 100,000 files, a little
  // over three each.
  Result<TreemapTiles> f = lay_out_treemap(flat, {"flat"}, {.width = 640, .height = 480});
  ASSERT_TRUE(f);
  EXPECT_EQ(f->count(), 100'000u);
  // A count of 0 marks a tile that stands for a single entry.
  EXPECT_EQ(std::count(f->merged.begin(), f->merged.end(), 0u), 100'000);
}

TEST(TreemapLayout, FilesWithoutExtensionInABinFolderArePrograms) {
  const ScanTree tree = build_tree("/r", dir("r", {dir("bin", {file("bash", 1000)}), file("README", 1000),
                                                   dir("lib", {file("libc.so.6", 1000)})}));
  Result<TreemapTiles> t = lay_out_treemap(tree, {}, {.width = 300, .height = 300});
  ASSERT_TRUE(t);
  // Neither bash nor README has an extension, so the folder is what tells them apart. The library
  // is recognised outside bin, by the ".so" before its version number.
  EXPECT_EQ(t->kinds[tile_named(*t, "/bin/bash")], TileKind::Binary);
  EXPECT_EQ(t->kinds[tile_named(*t, "/lib/libc.so.6")], TileKind::Binary);
  EXPECT_EQ(t->kinds[tile_named(*t, "/README")], TileKind::Other);
}

TEST(TreemapLayout, AskedForATypeFlagsItsFilesAndTheMergedTilesHoldingOne) {
  std::vector<EntryShape> many;
  // Only n7 is a picture, with its extension in capitals. The 2000 files share some 44 of the
  // 30,000 pixels and are merged, so this shows that one match among many flags the whole merged
  // tile, whatever the case of its letters.
  for (int i = 0; i < 2000; ++i) many.push_back(file("n" + std::to_string(i) + (i == 7 ? ".JPG" : ".txt"), 10));
  std::vector<EntryShape> other;
  // The counterpart without a match: its merged tile must stay unflagged in all the cases.
  for (int i = 0; i < 2000; ++i) other.push_back(file("m" + std::to_string(i) + ".txt", 10));
  const ScanTree tree = build_tree(
      "/r", dir("r", {dir("photos", {file("a.jpg", 5'000'000), file("b.Jpg", 4'000'000), file("c.png", 4'000'000)}),
                      dir("bin", {file("tool", 300'000)}), dir("many", std::move(many)), dir("other", std::move(other)),
                      file("libz.so.1.3", 300'000)}));
  struct Case {
    const char* type;
    std::vector<std::string> flagged;  // every tile flagged, by path; "/folder/*" for its merged tile
  };
  const Case cases[] = {
      {".jpg", {"/many/*", "/photos/a.jpg", "/photos/b.Jpg"}},
      {"no extension", {"/bin/tool"}},
      {".so", {"/libz.so.1.3"}},
      {".gif", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Result<TreemapTiles> t = lay_out_treemap(tree, {}, {.width = 200, .height = 150, .highlight_type = c.type});
    ASSERT_TRUE(t);
    std::vector<std::string> flagged;
    for (size_t i = 0; i < t->count(); ++i) {
      if (!(t->flags[i] & kTileOfType)) continue;
      const auto at = static_cast<int32_t>(i);
      flagged.push_back(t->merged[i] ? path_of(*t, t->parents[at]) + "/*" : path_of(*t, at));
    }
    // Tiles come in layout order, so they are sorted to match; the expected lists must therefore
    // be written in byte order.
    std::sort(flagged.begin(), flagged.end());
    EXPECT_EQ(flagged, c.flagged);
  }
  // Without a type the flags are as ever: none has the bit.
  Result<TreemapTiles> plain = lay_out_treemap(tree, {}, {.width = 200, .height = 150});
  ASSERT_TRUE(plain);
  for (uint8_t flags : plain->flags) EXPECT_FALSE(flags & kTileOfType);
}

TEST(TreemapLayout, AComparedShowsNewAndDeletedFoldersWithWhatWasInThem) {
  TempDir tmp;
  const std::filesystem::path file_path = tmp.path() / "R_202401010000_5.db";
  const ScanTree before = build_tree("/r", dir("r", {dir("kept", {file("a.txt", 4000), file("gone.txt", 2000)}),
                                                     dir("old", {file("x.jpg", 5000), dir("inner", {file("y.pdf", 3000)})}),
                                                     file("same.bin", 6000)}));
  // The earlier state reaches the layout through the snapshot file, not through the tree in
  // memory, so the file must be written before the first compared map.
  ASSERT_TRUE(save_tree(before, file_path, "/r"));
  const ScanTree now = build_tree("/r", dir("r", {dir("kept", {file("a.txt", 9000)}),
                                                  dir("fresh", {file("n.mp3", 7000), dir("sub", {file("m.c", 1000)})}),
                                                  file("same.bin", 6000)}));
  SnapshotChildrenCache cache;
  const TreemapComparison compare{.file = file_path, .named = true, .cache = &cache};
  Result<TreemapTiles> t = lay_out_treemap(now, {}, {.width = 400, .height = 300}, &compare);
  ASSERT_TRUE(t) << t.error().text;
  expect_tiles_the_map(*t);
  ASSERT_TRUE(t->compared);
  struct ExpectedTile {
    const char* path;
    uint8_t flags;
    uint64_t size;
    int64_t change;
  };
  // The size is the present one, or the snapshot's for a deleted entry, and the change is now
  // minus then: /kept went from 4000 + 2000 to 9000, so 3000. New and deleted mark everything
  // inside such a folder as well. Flags are compared whole, so an extra bit fails too.
  const ExpectedTile expected[] = {
      {"/kept", kTileFolder, 9000, 3000},
      {"/kept/a.txt", 0, 9000, 5000},
      {"/kept/gone.txt", kTileDeleted, 2000, -2000},
      {"/fresh", kTileFolder | kTileNew, 8000, 8000},
      {"/fresh/sub/m.c", kTileNew, 1000, 1000},
      {"/old", kTileFolder | kTileDeleted, 8000, -8000},
      {"/old/x.jpg", kTileDeleted, 5000, -5000},
      {"/old/inner/y.pdf", kTileDeleted, 3000, -3000},
      {"/same.bin", 0, 6000, 0},
  };
  for (const ExpectedTile& e : expected) {
    SCOPED_TRACE(e.path);
    const int32_t i = tile_named(*t, e.path);
    ASSERT_GE(i, 0);
    EXPECT_EQ(t->flags[i], e.flags);
    EXPECT_EQ(t->sizes[i], e.size);
    EXPECT_EQ(t->changes[i], e.change);
  }

  // The map of a folder only the snapshot has is what the snapshot had there.
  Result<TreemapTiles> old = lay_out_treemap(now, {"old"}, {.width = 200, .height = 100}, &compare);
  ASSERT_TRUE(old) << old.error().text;
  expect_tiles_the_map(*old);
  // Siblings come largest first, x.jpg with 5000 before inner with 3000, and the contents of inner
  // follow after both.
  EXPECT_EQ(old->names, (std::vector<std::string_view>{"x.jpg", "inner", "y.pdf"}));
  for (uint8_t flags : old->flags) EXPECT_TRUE(flags & kTileDeleted);
  // Neither the tree nor the snapshot has this folder. The next call asks for one that the
  // snapshot has, but without the comparison, so it is refused as well.
  EXPECT_FALSE(lay_out_treemap(now, {"old", "nope"}, {.width = 200, .height = 100}, &compare));
  EXPECT_FALSE(lay_out_treemap(now, {"old"}, {.width = 200, .height = 100}));
}

TEST(TreemapLayout, TheCommandAnswersFlatArraysAndRefusesWhatNamesNoFolder) {
  TempDir tmp;
  ScanState state;
  state.app_data_dir = tmp.path();
  state.replace_tree(std::make_unique<ScanTree>(
      build_tree("/r", dir("r", {dir("docs", {file("a.pdf", 3000), file("b.png", 1000)}), file("c", 4000)}))));
  testing::EmptySystem system;
  CommandContext ctx{state, system, nullptr};
  const nlohmann::json answer =
      nlohmann::json::parse(dispatch(ctx, "treemap_layout", {{"pathList", nlohmann::json::array()}, {"width", 80}, {"height", 50}}).wrapped());
  const nlohmann::json& ok = answer.at("ok");
  ASSERT_EQ(ok.at("count"), 4);
  // Four numbers per tile, for four tiles.
  EXPECT_EQ(ok.at("rects").size(), 16u);
  // Of equal sizes the folder comes first.
  EXPECT_EQ(ok.at("names"), nlohmann::json({"docs", "c", "a.pdf", "b.png"}));
  // The last two tiles point to index 0, which is docs.
  EXPECT_EQ(ok.at("parents"), nlohmann::json({-1, -1, 0, 0}));
  // Each tile's kind is an index into the table of kind names; tile 2 is a.pdf.
  EXPECT_EQ(ok.at("kinds")[ok.at("kind")[2].get<size_t>()], "document");
  EXPECT_FALSE(ok.contains("changes"));

  const nlohmann::json refused = nlohmann::json::parse(
      dispatch(ctx, "treemap_layout", {{"pathList", {"nope"}}, {"width", 80}, {"height", 50}}).wrapped());
  EXPECT_EQ(refused.at("err").at("err_code"), 1);
  const nlohmann::json unsafe = nlohmann::json::parse(
      dispatch(ctx, "treemap_layout", {{"pathList", nlohmann::json::array()}, {"width", 80}, {"height", 50}, {"snapshot", "../x"}})
          .wrapped());
  // A snapshot name that would lead out of its folder gets an error answer instead of a map.
  EXPECT_EQ(unsafe.at("err").at("err_code"), 1);
}

TEST(TreemapLayout, TheLeanAnswerCarriesTheSameTilesAndTreemapNamesTheRest) {
  TempDir tmp;
  ScanState state;
  state.app_data_dir = tmp.path();
  // Files large enough for a label, many too small for one, and some merged away.
  std::vector<EntryShape> docs{file("big.pdf", 400'000), file("mid.png", 90'000)};
  // About 15 bytes fall on a pixel, so these files of 200 to 499 bytes get roughly 13 to 33
  // pixels: enough for a tile, far too few for a label of 44 by 14.
  for (int i = 0; i < 300; ++i) docs.push_back(file("small" + std::to_string(i) + ".txt", 200 + i));
  for (int i = 0; i < 50; ++i) docs.push_back(file("tiny" + std::to_string(i), 1));
  state.replace_tree(std::make_unique<ScanTree>(
      build_tree("/r", dir("r", {dir("docs", std::move(docs)), dir("empty", {}), file("c.bin", 300'000)}))));
  testing::EmptySystem system;
  CommandContext ctx{state, system, nullptr};
  const nlohmann::json args{{"pathList", nlohmann::json::array()}, {"width", 300}, {"height", 200}};
  nlohmann::json lean_args = args;
  lean_args["lean"] = true;
  const auto ask = [&](const char* name, const nlohmann::json& a) {
    // The ordered type keeps the keys as they were sent; the plain json type sorts them, and the
    // check of key order below would mean nothing.
    return nlohmann::ordered_json::parse(dispatch(ctx, name, a).wrapped()).at("ok");
  };
  const nlohmann::ordered_json full = ask("treemap_layout", args);
  const nlohmann::ordered_json lean = ask("treemap_layout", lean_args);
  const nlohmann::ordered_json names = ask("treemap_names", args);

  // Without the argument the answer is as it always was, key for key.
  std::vector<std::string> keys;
  for (const auto& [key, value] : full.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"width", "height", "count", "compared", "kinds", "rects", "parents", "depths", "kind",
                                            "flags", "sizes", "names", "merged"}));
  EXPECT_FALSE(lean.contains("rects") || lean.contains("parents") || lean.contains("depths"));

  const size_t n = full.at("count").get<size_t>();
  ASSERT_EQ(lean.at("count"), n);
  std::vector<int64_t> rects;
  const auto& boxes = lean.at("boxes");
  // A box is x, y, width and height, a rectangle its two corners: the box 10, 20, 30, 5 becomes
  // 10, 20, 40, 25.
  for (size_t at = 0; at + 3 < boxes.size(); at += 4) {
    const int64_t x = boxes[at], y = boxes[at + 1];
    rects.insert(rects.end(), {x, y, x + boxes[at + 2].get<int64_t>(), y + boxes[at + 3].get<int64_t>()});
  }
  EXPECT_EQ(nlohmann::ordered_json(rects), full.at("rects"));
  std::vector<int64_t> parents;
  const auto& runs = lean.at("runs");
  // Runs are pairs of a parent and how many tiles in a row have it: -1, 2, 0, 2 unfolds to -1, -1,
  // 0, 0. The count is the second of the pair but the first argument of insert.
  for (size_t at = 0; at + 1 < runs.size(); at += 2) parents.insert(parents.end(), runs[at + 1].get<size_t>(), runs[at].get<int64_t>());
  EXPECT_EQ(nlohmann::ordered_json(parents), full.at("parents"));
  for (const char* same : {"kinds", "kind", "flags", "merged"}) EXPECT_EQ(lean.at(same), full.at(same)) << same;

  // Named: folders with a name band, files and merged tiles with room for a label, with the
  // full answer's names.
  const auto& named = lean.at("named");
  ASSERT_EQ(lean.at("names").size(), named.size());
  ASSERT_EQ(lean.at("sizes").size(), named.size());
  size_t k = 0, labelled_files = 0;
  // Walks all tiles with k as the position in the named list, so the list must hold exactly the
  // tiles with room, in tile order; the check of k after the loop catches entries too many.
  for (size_t i = 0; i < n; ++i) {
    const int64_t w = rects[4 * i + 2] - rects[4 * i], h = rects[4 * i + 3] - rects[4 * i + 1];
    const int flags = full.at("flags")[i].get<int>();
    const bool file_tile = (flags & (kTileFolder | kTileRest)) == 0;
    // A folder needs 48 by 40 pixels to keep its name, a file or merged tile 44 by 14.
    const bool keeps = (flags & kTileFolder) ? w >= 48 && h >= 40 : w >= 44 && h >= 14;
    if (!keeps) continue;
    labelled_files += file_tile;
    ASSERT_LT(k, named.size());
    EXPECT_EQ(named[k], i);
    EXPECT_EQ(lean.at("names")[k], full.at("names")[i]);
    EXPECT_EQ(lean.at("sizes")[k], full.at("sizes")[i]);
    ++k;
  }
  EXPECT_EQ(k, named.size());
  // Makes sure the loop really met files with labels and did not pass on folders alone.
  EXPECT_GE(labelled_files, 2u);
  EXPECT_LT(named.size() + 100, n) << "the small files' names are left out";
  EXPECT_EQ(names.at("count"), n);
  EXPECT_EQ(names.at("names"), full.at("names"));
  EXPECT_EQ(names.at("sizes"), full.at("sizes"));
}

// The session keeps its last map for the next call with the same arguments. After each step
// the kept session must answer exactly what a session asked for the first time answers.
TEST(TreemapLayout, AKeptMapIsOnlyReusedForTheSameArgumentsOnTheSameTree) {
  TempDir tmp;
  // Trees from this differ in the size of d.iso alone, so a map kept from an earlier tree shows up
  // as wrong sizes and areas.
  const auto tree_of = [](uint64_t extra) {
    return build_tree("/r", dir("r", {dir("docs", {file("a.pdf", 3000), file("B.PNG", 1000), file("libx.so.1", 700)}),
                                      file("c", 4000), file("d.iso", extra)}));
  };
  ScanState kept;
  kept.app_data_dir = tmp.path();
  kept.replace_tree(std::make_unique<ScanTree>(tree_of(2000)));
  testing::EmptySystem system;
  CommandContext ctx{kept, system, nullptr};
  // A named snapshot of a tree with a folder that is gone now, for a compared map.
  const std::string stem = "R_202401010000_5";
  std::filesystem::create_directories(snapshot_folder(tmp.path()));
  ASSERT_TRUE(save_tree(build_tree("/r", dir("r", {dir("gone", {file("x.jpg", 9000)}), file("c", 100)})),
                        snapshot_folder(tmp.path()) / (stem + ".db"), "/r"));

  const nlohmann::json root{{"pathList", nlohmann::json::array()}, {"width", 120}, {"height", 80}};
  // Changes or adds one argument on a copy of the root request, so a step tells whether that
  // argument is part of the match.
  const auto with = [&](const char* key, const nlohmann::json& value) {
    nlohmann::json a = root;
    a[key] = value;
    return a;
  };
  struct Step {
    const char* what;
    const char* cmd;
    nlohmann::json args;
    uint64_t tree = 0;  // a new tree with d.iso of this size first, when not 0
  };
  // The order matters: each step finds what the ones before left in the kept session. Plain names
  // follow compared ones, full answers follow lean ones, and a good request follows a refused one.
  const Step steps[] = {
      {"the first map", "treemap_layout", with("lean", true)},
      {"its names", "treemap_names", with("lean", true)},
      {"the same map in full", "treemap_layout", root},
      {"the same map again", "treemap_layout", root},
      {"another width", "treemap_layout", with("width", 121)},
      {"another height", "treemap_layout", with("height", 81)},
      {"a type asked for", "treemap_layout", with("highlightType", ".png")},
      {"a smallest area", "treemap_layout", with("minArea", 400)},
      {"another folder", "treemap_names", with("pathList", {"docs"})},
      {"compared", "treemap_layout", with("snapshot", stem)},
      {"compared names", "treemap_names", with("snapshot", stem)},
      {"plain after compared", "treemap_names", root},
      {"after a rescan", "treemap_layout", root, 90'000},
      {"names after a rescan", "treemap_names", root, 5},
      {"a folder that is not there", "treemap_layout", with("pathList", {"nope"})},
      {"the map after a refusal", "treemap_layout", root},
  };
  uint64_t size = 2000;
  for (const Step& step : steps) {
    if (step.tree) {
      // The size stays for later steps, so new sessions keep building the tree the kept one holds:
      // after the step with 5, the last two steps still use 5.
      size = step.tree;
      kept.replace_tree(std::make_unique<ScanTree>(tree_of(size)));
    }
    // Built anew in each step, so it has no earlier map to reuse and its answer can serve as the
    // reference.
    ScanState fresh;
    fresh.app_data_dir = tmp.path();
    fresh.replace_tree(std::make_unique<ScanTree>(tree_of(size)));
    CommandContext fresh_ctx{fresh, system, nullptr};
    const std::string expected = dispatch(fresh_ctx, step.cmd, step.args).wrapped();
    // Whole answers are compared as text, which covers key order and the wording of refusals too.
    EXPECT_EQ(dispatch(ctx, step.cmd, step.args).wrapped(), expected) << step.what;
  }
}

}  // namespace
}  // namespace ovelle
